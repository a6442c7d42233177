// The menu program and the real terminal: the terminal given back as it was after a signal or
// a normal end, the picture centred in a larger terminal with the border around it, and the
// notice in a terminal too small for it.
#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"
#include "tests/e2e/xterm_palette.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;   // the date and time display, which changes every second
constexpr int START_BORDER = 32;  // the overscan value start-up sets: dark red

// The words of `stty -a` output (modes such as "icanon" or "-echo", settings such as "intr").
std::set<std::string> SttyWords(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// A plain drive whose start-up shows the main screen without a banner.
void PrepareDrive(const QuorraDrive& drive) {
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
}

// quorrax started in an 80 x 25 terminal on a prepared drive, its screen once start-up is over.
testing::AssertionResult ReferenceScreen(const QuorraDrive& drive, Screen& screen) {
  auto session = TmuxSession::Start(drive.Quorrax("C:\\"));
  if (!session) return testing::AssertionFailure() << "no reference session";
  auto shown = session->WaitFor("the main screen", [](const Screen& s) { return MainScreenAt(s, 0, 0); });
  if (!shown) return shown;
  auto quiet = session->WaitForQuiet(400ms, {CLOCK_ROW});
  screen = session->Last();
  return quiet;
}

struct EndCase {
  const char* name;
  int signal;  // 0: the user presses Esc
};
const EndCase END_CASES[] = {{"Esc", 0}, {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}};

// A case reads as its name in test listings.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class TerminalRestored : public testing::TestWithParam<EndCase> {};

// The program runs under a shell that records the terminal's modes before and after it and then
// stays, so that the cursor tmux shows is the one the program left.
TEST_P(TerminalRestored, AfterTheProgramEnds) {
  const EndCase& c = GetParam();
  QuorraDrive drive;
  PrepareDrive(drive);
  SessionOptions options = drive.Quorrax("C:\\");
  const std::filesystem::path out = drive.Outside();
  options.command = {"/bin/sh", "-c",
                     "stty -a > \"$2/before\"; \"$1\"; echo $? > \"$2/status\"; "
                     "stty -a > \"$2/after.part\" && mv \"$2/after.part\" \"$2/after\"; exec sleep 600",
                     "sh", QUORRAX_BINARY, out.string()};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the main screen", [](const Screen& s) { return MainScreenAt(s, 0, 0); }));
  EXPECT_FALSE(session->Last().cursor.visible) << "start-up hides the cursor";
  const auto program = FindChild(session->ProgramPid(), "quorrax");
  ASSERT_TRUE(program.has_value()) << "quorrax is not the shell's child";

  if (c.signal == 0) {
    ASSERT_TRUE(session->SendKeys({"Escape"}));
  } else {
    ASSERT_EQ(kill(*program, c.signal), 0);
  }
  ASSERT_TRUE(WaitForFile(out / "after", DEFAULT_WAIT)) << session->Report();
  const Screen screen = session->Capture();
  SCOPED_TRACE(session->Report());

  const std::string before = ReadWholeFile(out / "before").value_or("");
  const std::string after = ReadWholeFile(out / "after").value_or("");
  const auto words = SttyWords(after);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr"}) {
    EXPECT_EQ(words.count(mode), 1u) << mode << " is off afterwards:\n" << after;
  }
  EXPECT_EQ(after, before) << "the terminal's modes are not those from before";
  EXPECT_TRUE(screen.cursor.visible) << "the cursor is still hidden";
  EXPECT_FALSE(session->LastState().alternateScreen);

  const std::string status = ReadWholeFile(out / "status").value_or("?");
  if (c.signal == 0) {
    EXPECT_EQ(status, "0\n") << "Esc is a normal end";
  } else {
    EXPECT_EQ(status, std::to_string(128 + c.signal) + "\n") << "the program should end by the signal itself";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalRestored, testing::ValuesIn(END_CASES),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// 100 x 31: the picture at row offset 3 and column offset 10, the margin in the border colour.
TEST(TerminalSize, CentresThePictureInALargerTerminalWithTheBorderAround) {
  QuorraDrive drive;
  PrepareDrive(drive);
  Screen reference;
  ASSERT_TRUE(ReferenceScreen(drive, reference));

  auto session = TmuxSession::Start(drive.Quorrax("C:\\", 100, 31));
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the centred main screen", [](const Screen& s) { return MainScreenAt(s, 3, 10); }));
  ASSERT_TRUE(session->WaitForQuiet(400ms, {3 + CLOCK_ROW}));
  const Screen& screen = session->Last();
  SCOPED_TRACE(session->Report());

  const auto difference = FirstDifference(screen, 4, 11, reference, 1, 1, 25, 80, {CLOCK_ROW});
  EXPECT_FALSE(difference.has_value()) << "the centred picture differs from the 80 x 25 one: " << *difference;

  const int border = NearestXterm256(VgaOverscanRgb(START_BORDER));
  int wrong = 0;
  for (int row = 1; row <= 31; ++row) {
    for (int col = 1; col <= 100; ++col) {
      const bool inPicture = row >= 4 && row <= 28 && col >= 11 && col <= 90;
      if (inPicture) continue;
      if (screen.BackIndex(row, col) != border || screen.At(row, col).glyph != U' ') {
        if (++wrong <= 5) {
          ADD_FAILURE() << "margin cell (" << row << ", " << col << ") has background index "
                        << screen.BackIndex(row, col) << " and glyph '" << Utf8(screen.At(row, col).glyph)
                        << "'; the border is index " << border;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "margin cells not in the border colour";
}

// 70 x 20: a one-line notice of the size needed; grown to 80 x 25, the picture.
TEST(TerminalSize, AsksForALargerTerminalAndDrawsThePictureOnceItGrows) {
  QuorraDrive drive;
  PrepareDrive(drive);
  Screen reference;
  ASSERT_TRUE(ReferenceScreen(drive, reference));

  auto session = TmuxSession::Start(drive.Quorrax("C:\\", 70, 20));
  ASSERT_TRUE(session);
  const std::regex needed(R"(80\s*[xX]\s*25)");
  ASSERT_TRUE(session->WaitFor("the notice of the size needed", [&](const Screen& s) {
    for (int row = 1; row <= s.Height(); ++row) {
      if (std::regex_search(s.Text(row), needed)) return true;
    }
    return false;
  }));
  ASSERT_TRUE(session->WaitForQuiet(300ms));
  {
    const Screen& screen = session->Last();
    SCOPED_TRACE(session->Report());
    int written = 0;
    for (int row = 1; row <= screen.Height(); ++row) {
      if (screen.Text(row).find_first_not_of(' ') != std::string::npos) ++written;
    }
    EXPECT_EQ(written, 1) << "the notice takes one line";
  }

  ASSERT_TRUE(session->Resize(80, 25));
  ASSERT_TRUE(session->WaitFor("the main screen", [](const Screen& s) { return MainScreenAt(s, 0, 0); }));
  ASSERT_TRUE(session->WaitForQuiet(400ms, {CLOCK_ROW}));
  const auto difference = FirstDifference(session->Last(), 1, 1, reference, 1, 1, 25, 80, {CLOCK_ROW});
  EXPECT_FALSE(difference.has_value()) << "the picture after the resize differs from the one drawn at the start: "
                           << *difference << "\n" << session->Report();
}

}  // namespace
}  // namespace e2e
