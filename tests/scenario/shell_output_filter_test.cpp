// What TYPE, ECHO and batch output send to a terminal, through the real quorra on a
// pseudo-terminal: ANSI.SYS's sequences pass, every other control sequence is dropped, also
// when a write splits it; redirected to a file, every byte stays.
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

struct FilterCase {
  const char* name;
  std::string written;   // the bytes in the file or the batch line
  std::string terminal;  // what reaches the terminal
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

const FilterCase FILTER_CASES[] = {
    // ANSI.SYS's sequences.
    {"ColoursKept", "\x1b[1;33;44mA\x1b[0m", "\x1b[1;33;44mA\x1b[0m"},
    {"CursorPositionsKept", "\x1b[10;20H\x1b[5;5f\x1b[H", "\x1b[10;20H\x1b[5;5f\x1b[H"},
    {"CursorMovesKept", "\x1b[2A\x1b[B\x1b[3C\x1b[4D", "\x1b[2A\x1b[B\x1b[3C\x1b[4D"},
    {"ErasesKept", "\x1b[2J\x1b[K", "\x1b[2J\x1b[K"},
    {"CursorSaveAndRestoreKept", "\x1b[s\x1b[u", "\x1b[s\x1b[u"},
    {"ScreenModesKept", "\x1b[7h\x1b[7l", "\x1b[7h\x1b[7l"},
    {"LoneBellKept", "ding\x07", "ding\x07"},
    {"TextAroundKept", "a\tb\bc", "a\tb\bc"},
    {"Utf8WithContinuationBytesLikeC1Kept", "\xe2\x82\xac \xc4\x9c \xc5\x9b \xc3\xa9", "\xe2\x82\xac \xc4\x9c \xc5\x9b \xc3\xa9"},
    // Everything else.
    {"DeviceStatusRequestDropped", "a\x1b[6nb\x1b[5nc", "abc"},
    {"WindowOperationsDropped", "a\x1b[21tb\x1b[8;50;100tc", "abc"},
    {"CursorStyleDropped", "a\x1b[2 qb", "ab"},
    {"PrivateModesDropped", "a\x1b[?1000hb\x1b[?2004hc\x1b[=7hd", "abcd"},
    {"KeyboardLockDropped", "a\x1b[2hb", "ab"},
    {"ColonParametersDropped", "a\x1b[38:5:1mb", "ab"},
    {"TooLongParametersDropped", "a\x1b[" + std::string(40, '1') + "mb", "ab"},
    {"TitleEndedByBellDropped", "a\x1b]0;owned\x07" "b", "ab"},
    {"TitleEndedByStDropped", "a\x1b]2;owned\x1b\\b", "ab"},
    {"DeviceControlStringDropped", "a\x1bP$q\"p\x1b\\b", "ab"},
    {"ApplicationProgramCommandDropped", "a\x1b_payload\x1b\\b", "ab"},
    {"PrivacyMessageAndStartOfStringDropped", "a\x1b^pm\x1b\\b\x1bXsos\x1b\\c", "abc"},
    {"StringEndedByANewSequence", "a\x1b]0;t\x1b[1mb", "a\x1b[1mb"},
    {"ResetAndCharsetDropped", "a\x1b" "cb\x1b(0c\x1b#8d", "abcd"},
    {"EightBitSequencesDropped", "a\x9b" "6nb\x9d" "0;t\x07" "c\x90q\x9c" "d", "abcd"},
    {"LoneC1ControlsDropped", "a\x85\x8d\x9a" "b", "ab"},
    {"AnswerbackAndCharsetShiftsDropped", "a\x05\x0e\x0f" "b", "ab"},
};

// The bytes between the markers that follow `name` in a terminal's output.
std::string Between(const std::string& output, const std::string& name) {
  const std::string open = "{" + name + "}";
  const std::size_t start = output.find(open);
  if (start == std::string::npos) return "(not shown)";
  const std::size_t end = output.find("{/}", start);
  return output.substr(start + open.size(), end - start - open.size());
}

class ShellOutputFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(ShellOutputFilter, PassesAnsiSysSequencesToTheTerminalAndDropsTheRest) {
  const FilterCase& c = GetParam();
  ShellDrives drives;
  const std::string marked = std::string("{") + c.name + "}" + c.written + "{/}";
  drives.Write("C/CASE.TXT", marked + "\r\n");
  drives.WriteLines("C/SHOW.BAT", {"@ECHO OFF", "ECHO " + marked});
  for (const std::string line : {"TYPE CASE.TXT", "SHOW"}) {
    PtyShell shell(drives, {"/C", line});
    ASSERT_EQ(shell.WaitExit(), 0) << line;
    EXPECT_EQ(Between(shell.Output(), c.name), c.terminal) << line;
  }
}

TEST_P(ShellOutputFilter, KeepsEveryByteInARedirectedFile) {
  const FilterCase& c = GetParam();
  ShellDrives drives;
  drives.Write("C/CASE.TXT", c.written + "\r\n");
  drives.WriteLines("C/SHOW.BAT", {"@ECHO OFF", "ECHO " + c.written});
  PtyShell type(drives, {"/C", "TYPE CASE.TXT > TYPED.TXT"});
  ASSERT_EQ(type.WaitExit(), 0);
  EXPECT_EQ(drives.Read("C/TYPED.TXT"), c.written + "\r\n");
  PtyShell echo(drives, {"/C", "SHOW > ECHOED.TXT"});
  ASSERT_EQ(echo.WaitExit(), 0);
  EXPECT_EQ(drives.Read("C/ECHOED.TXT"), c.written + "\r\n");
}

// Where the output goes is looked at again after every redirection and its end: the terminal
// before and after a redirected line gets the filtered text, the file every byte.
TEST(ShellOutputFilterAroundRedirections, TheTerminalAndTheFileEachGetTheirOwn) {
  ShellDrives drives;
  const std::string written = "{A}a\x1b[6nb{/}";
  drives.Write("C/CASE.TXT", written + "\r\n");
  drives.WriteLines("C/LINES.BAT", {"@ECHO OFF", "TYPE CASE.TXT", "TYPE CASE.TXT > TYPED.TXT", "TYPE CASE.TXT"});
  PtyShell shell(drives, {"/C", "LINES"});
  ASSERT_EQ(shell.WaitExit(), 0);
  EXPECT_EQ(drives.Read("C/TYPED.TXT"), written + "\r\n");
  const std::string& output = shell.Output();
  const std::size_t first = output.find("{A}ab{/}");
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_NE(output.find("{A}ab{/}", first + 1), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1b[6n"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Sequences, ShellOutputFilter, testing::ValuesIn(FILTER_CASES),
                         [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

TEST(ShellOutputFilterAcrossWrites, JudgesASequenceSplitBetweenTwoWritesWhole) {
  ShellDrives drives;
  // TYPE writes what it reads in 64 KB pieces: a title string and a colour sequence each
  // straddle the end of one.
  constexpr std::size_t PIECE = 64 * 1024;
  const std::string title = "\x1b]0;split title\x07";
  const std::string colour = "\x1b[1;31m";
  std::string file(PIECE - 5, 'x');
  file += title;
  file += std::string(2 * PIECE - file.size() - 3, 'y');
  file += colour + "z";
  drives.Write("C/SPLIT.TXT", file);
  PtyShell shell(drives, {"/C", "TYPE SPLIT.TXT"});
  ASSERT_EQ(shell.WaitExit(), 0);
  std::string expected = file;
  expected.erase(expected.find(title), title.size());
  EXPECT_TRUE(shell.Output() == expected) << "the output differs: " << shell.Output().size() << " bytes for "
                                          << expected.size() << " expected; title kept: "
                                          << (shell.Output().find("split title") != std::string::npos)
                                          << ", colour kept: " << (shell.Output().find(colour) != std::string::npos);
}

}  // namespace
}  // namespace shell_test
