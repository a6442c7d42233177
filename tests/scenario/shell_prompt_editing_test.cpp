// The prompt on a terminal, through the real interpreter on a pseudo-terminal: the keys as an
// xterm sends them, the line editor's cursor keys, insert and overtype, DOSKEY's history, DOS's
// template keys and Tab completion, each case checked by the line that runs; and the history
// kept in the user's data folder between runs.
#include <sys/stat.h>

#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

// Drives the real interpreter through a pseudo-terminal and judges it by what comes out. The
// parameterized test starts a fresh shell for each case, runs the history lines, sends the keys
// and Enter, and looks for the one line the edited command should print. The tests after it cover
// the cursor shape, the saved history file, recall across a menu session, and piped input. They
// share a rhythm: note the output length, wait until the terminal is in key mode, send, then wait
// for text beyond the noted length. Sending before key mode would leave the keys to the terminal's
// own line editing.
constexpr const char* LEFT = "\x1b[D";
constexpr const char* RIGHT = "\x1b[C";
constexpr const char* UP = "\x1b[A";
constexpr const char* DOWN = "\x1b[B";
constexpr const char* HOME = "\x1b[H";
constexpr const char* END = "\x1b[F";
constexpr const char* INS = "\x1b[2~";
constexpr const char* DEL = "\x1b[3~";
constexpr const char* PGUP = "\x1b[5~";
// xterm adds 1 to the modifier bits, and Ctrl is bit 4, so the second parameter is 5.
constexpr const char* CTRL_LEFT = "\x1b[1;5D";
constexpr const char* CTRL_RIGHT = "\x1b[1;5C";
constexpr const char* F1 = "\x1bOP";
constexpr const char* F3 = "\x1bOR";
// Backspace arrives as the single byte 0x7f, while the Del key arrives as the longer DEL sequence
// above; the two erase on opposite sides of the cursor.
constexpr const char* BACKSPACE = "\x7f";
constexpr const char* TAB = "\t";
constexpr const char* SHIFT_TAB = "\x1b[Z";
constexpr const char* PAUSE = "";  // between keys: longer than the Escape delay

struct EditingCase {
  const char* name;
  std::vector<std::string> history;  // lines typed and run first
  // Each element goes out in one write, so several keys joined by Keys reach the editor as one
  // burst that it has to split itself.
  std::vector<std::string> keys;     // sent in turn, a pause where PAUSE stands; Enter follows
  // The whole line without its line end; a part of a longer line does not count as a match.
  const char* output;                // what the line that runs prints
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of the bytes of the struct.
void PrintTo(const EditingCase& c, std::ostream* out) { *out << c.name; }

std::string Keys(std::initializer_list<const char*> keys) {
  std::string text;
  for (const char* k : keys) text += k;
  return text;
}

// The prompt's editor reads keys: the terminal is out of line mode.
bool Editing(PtyShell& shell) {
  // ICANON is the terminal's line mode. It is polled because the prompt can appear before the
  // editor has switched the mode.
  return shell.WaitForModes([](const termios& modes) { return (modes.c_lflag & ICANON) == 0; });
}

// What was written after `from`, without carriage returns.
std::string Printed(const PtyShell& shell, std::size_t from) {
  // The terminal ends lines with a carriage return and a line feed; with the first removed, a
  // printed line can be sought between two plain line feeds.
  std::string output = shell.Output().substr(from);
  std::erase(output, '\r');
  return output;
}

class ShellPromptEditing : public testing::TestWithParam<EditingCase> {};

TEST_P(ShellPromptEditing, RunsTheLineAsEdited) {
  const EditingCase& c = GetParam();
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  drives.Write("C/readme.txt", "the readme\r\n");
  drives.Write("C/report.doc", "");
  drives.Write("C/Reports/inside.txt", "");
  drives.Write("C/my notes.txt", "");
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  for (const std::string& line : c.history) {
    // Taken before the line is sent, so that the wait below finds the prompt that follows the
    // command and not the one already on the screen.
    const std::size_t from = shell.Output().size();
    ASSERT_TRUE(Editing(shell));
    shell.Send(line + "\r");
    ASSERT_TRUE(shell.WaitFor("C:\\>", from)) << shell.Output();
  }
  const std::size_t from = shell.Output().size();
  ASSERT_TRUE(Editing(shell));
  for (const std::string& keys : c.keys) {
    // An empty element sends nothing and only waits. After a lone Escape byte, this lets the
    // editor take it as the Escape key before more text arrives.
    if (keys.empty()) {
      std::this_thread::sleep_for(300ms);
      continue;
    }
    shell.Send(keys);
    std::this_thread::sleep_for(30ms);
  }
  shell.Send("\r");
  ASSERT_TRUE(shell.WaitFor("C:\\>", from)) << shell.Output();
  const std::string output = Printed(shell, from);
  // The echoed command stands after the prompt on its own line, so "echo aXbc" cannot match; only
  // a line holding just "aXbc" does.
  EXPECT_NE(output.find(std::string("\n") + c.output + "\n"), std::string::npos) << output;
  // The first and the last match are the same, so the line was printed once. Two absent matches
  // would also be equal, which is why the check above is needed too.
  EXPECT_EQ(output.find(std::string("\n") + c.output + "\n"), output.rfind(std::string("\n") + c.output + "\n"));
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
}

// History is listed oldest first and doubles as the template. With "echo first" and "echo second",
// three Ups stop at the first and Down gives the second. F3 after the six characters of "echo X"
// copies "echo template" from its seventh character on, giving "Xemplate"; seven F1s copy "echo
// ab". For "rep" the matches are report.doc, then Reports: one Tab gives the first, two the
// second, three the first again, and Shift+Tab starts from the last.
const EditingCase EDITING_CASES[] = {
    {"LeftThenTypingInserts", {}, {Keys({"echo abc", LEFT, LEFT, "X"})}, "aXbc"},
    {"HomeAndEnd", {}, {Keys({"cho x", HOME, "e", END, "y"})}, "xy"},
    {"BackspaceAndDel", {}, {Keys({"echo abcd", LEFT, LEFT, BACKSPACE, DEL})}, "ad"},
    {"InsSwitchesToOvertype", {}, {Keys({"echo abcd", HOME, CTRL_RIGHT, INS, "XY"})}, "XYcd"},
    {"InsTwiceInsertsAgain", {}, {Keys({"echo abcd", HOME, CTRL_RIGHT, INS, INS, "XY"})}, "XYabcd"},
    {"CtrlLeftGoesByWord", {}, {Keys({"echo one two", CTRL_LEFT, "X", CTRL_LEFT, CTRL_LEFT, "Y"})}, "Yone Xtwo"},
    {"EscapeClearsTheLine", {}, {"garbage here", "\x1b", PAUSE, "echo clean"}, "clean"},
    {"UpBringsTheLastLineBack", {"echo first", "echo second"}, {UP}, "second"},
    {"UpAndDownWalkTheHistory", {"echo first", "echo second"}, {Keys({UP, UP, UP, DOWN})}, "second"},
    {"UpThenEditing", {"echo first"}, {Keys({UP, LEFT, LEFT, "X"})}, "firXst"},
    {"DownPastTheNewestGivesTheLineBeingTyped", {"echo first"}, {Keys({"echo draft", UP, DOWN})}, "draft"},
    {"PgUpGivesTheOldest", {"echo first", "echo second", "echo third"}, {PGUP}, "first"},
    {"F3RepeatsTheRestOfTheLastLine", {"echo template"}, {Keys({"echo X", F3})}, "Xemplate"},
    {"F1CopiesOneCharacter", {"echo abc"}, {Keys({F1, F1, F1, F1, F1, F1, F1})}, "ab"},
    {"RightAtTheEndCopiesTheTemplate", {"echo abc"}, {Keys({RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT})}, "a"},
    {"TabCompletesAFileName", {}, {Keys({"type rea", TAB})}, "the readme"},
    {"ASecondTabCyclesInNameOrder", {}, {Keys({"echo rep", TAB, TAB})}, "Reports"},
    {"TabAfterTheLastComesBackToTheFirst", {}, {Keys({"echo rep", TAB, TAB, TAB})}, "report.doc"},
    {"ShiftTabCyclesBackwards", {}, {Keys({"echo rep", SHIFT_TAB})}, "Reports"},
    {"TabInAFolder", {}, {Keys({"echo reports\\i", TAB})}, "reports\\inside.txt"},
    {"TabQuotesANameWithABlank", {}, {Keys({"echo my", TAB})}, "\"my notes.txt\""},
    {"TabWithNoMatchLeavesTheWord", {}, {Keys({"echo zzz", TAB})}, "zzz"},
    {"KeysWithoutAMeaningLeaveNoEscapeInTheLine", {},
     {Keys({"echo k", "\x1b[15~", "\x1b[24~", "\x1bOQ", "\x1b[1;3A", "\x0c", "\x01"})}, "k"},
    {"AccentedCharactersStayWhole", {}, {Keys({"echo café", LEFT, "X", END, "ü"})}, "cafXéü"},
};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Keys, ShellPromptEditing, testing::ValuesIn(EDITING_CASES),
                         [](const testing::TestParamInfo<EditingCase>& info) { return info.param.name; });

// Overtype shows DOS's underline cursor (terminfo's Ss, xterm's here); insert, and the end of
// the line, give the terminal its own cursor back (Se).
TEST(ShellPromptEditingCursor, IsAnUnderlineWhileOvertyping) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  ASSERT_TRUE(Editing(shell));
  std::size_t from = shell.Output().size();
  shell.Send(Keys({"echo ab", INS}));
  ASSERT_TRUE(shell.WaitFor("\x1b[3 q", from)) << shell.Output().substr(from);
  // Moved forward so that the next wait cannot be met by bytes from the first Ins.
  from = shell.Output().size();
  shell.Send(Keys({INS, "c"}));
  ASSERT_TRUE(shell.WaitFor("\x1b[2 q", from)) << shell.Output().substr(from);
  from = shell.Output().size();
  // Overtype is switched on again so that Enter comes while the underline shows; the editor must
  // then restore the cursor itself, before the command prints.
  shell.Send(Keys({INS, "\r"}));
  ASSERT_TRUE(shell.WaitFor("abc", from));
  ASSERT_TRUE(shell.WaitFor("C:\\>", from));
  const std::string output = shell.Output().substr(from);
  EXPECT_LT(output.find("\x1b[3 q"), output.find("\x1b[2 q")) << output;
  EXPECT_LT(output.find("\x1b[2 q"), output.find("abc")) << "back before the command runs: " << output;
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
}

TEST(ShellPromptHistory, IsKeptInTheDataFolderBetweenRunsUpToItsCap) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  {
    // The inner scope ends this interpreter before the history file is replaced for the second
    // run.
    PtyShell shell(drives);
    ASSERT_TRUE(shell.WaitFor("C:\\>"));
    // Four lines are entered, but the empty one and the second "echo two" add nothing to the file.
    for (const char* line : {"echo one", "", "echo two", "echo two"}) {
      const std::size_t from = shell.Output().size();
      ASSERT_TRUE(Editing(shell));
      shell.Send(std::string(line) + "\r");
      ASSERT_TRUE(shell.WaitFor("C:\\>", from));
    }
    shell.Send("EXIT\r");
    EXPECT_EQ(shell.WaitExit(), 0);
  }
  // Blank lines and repeats are not kept; EXIT is.
  EXPECT_EQ(drives.Read("data/quorra/history").value_or(""), "echo one\necho two\nEXIT\n");
  struct stat info {};
  ASSERT_EQ(stat(drives.Host("data/quorra/history").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "private to the user";

  // The next run walks it; a long history keeps its newest 500 lines, in memory and in the file.
  std::string many;
  for (int i = 1; i <= 600; ++i) many += "echo line " + std::to_string(i) + "\n";
  drives.Write("data/quorra/history", many);
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  std::size_t from = shell.Output().size();
  ASSERT_TRUE(Editing(shell));
  // The newest line is 600, so the second Up reaches 599. Running it appends it again, as it does
  // not repeat the line just before it.
  shell.Send(Keys({UP, UP, "\r"}));
  ASSERT_TRUE(shell.WaitFor("line 599\r", from)) << shell.Output();
  ASSERT_TRUE(shell.WaitFor("C:\\>", from)) << shell.Output();
  from = shell.Output().size();
  ASSERT_TRUE(Editing(shell));
  shell.Send(Keys({PGUP, "\r"}));
  // Loading 600 lines keeps 101 to 600; the 599 just run pushed out 101, so the oldest is now 102.
  ASSERT_TRUE(shell.WaitFor("line 102\r", from)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
  const std::string kept = drives.Read("data/quorra/history").value_or("");
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 500);
  EXPECT_TRUE(kept.starts_with("echo line 104\n")) << kept.substr(0, 40);
  EXPECT_TRUE(kept.ends_with("echo line 599\necho line 102\nEXIT\n"));
}

// The interpreter that boots the drive keeps the history while the menu comes and goes.
TEST(ShellPromptHistory, LastsThroughTheMenusCycles) {
  ShellDrives drives;
  // X.BAT is the whole cycle: it goes to the menu's folder, runs the menu program, then calls the
  // batch file AUTOEXE for the chosen entry.
  drives.WriteLines("C/X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drives.WriteLines("C/AUTOEXEC.BAT", {"@ECHO OFF"});
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.WriteLines("C/UM/MENU.DAT", {"FIRST ENTRY,ECHO HELLO,X"});
  drives.Write("C/UM/QUORRAX.HLP", "Help\r\n");
  std::filesystem::copy_file(QUORRAX_BINARY, drives.Host("C/UM/QUORRAX.EXE"));
  chmod(drives.Host("C/UM/QUORRAX.EXE").c_str(), 0755);
  drives.extra["QUORRA_UPDATE"] = "off";
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  ASSERT_TRUE(Editing(shell));
  std::size_t from = shell.Output().size();
  shell.Send("echo before the menu\r");
  ASSERT_TRUE(shell.WaitFor("\nbefore the menu\r", from));
  ASSERT_TRUE(shell.WaitFor("C:\\>", from));
  ASSERT_TRUE(Editing(shell));
  from = shell.Output().size();
  shell.Send("X\r");
  ASSERT_TRUE(shell.WaitFor("FIRST ENTRY", from)) << shell.Output();
  // The title on the screen does not show that the menu is already reading keys, hence the short
  // wait before Enter.
  std::this_thread::sleep_for(300ms);
  // Enter runs the entry, whose X brings the menu back; Esc leaves it for the prompt.
  from = shell.Output().size();
  shell.Send("\r");
  ASSERT_TRUE(shell.WaitFor("HELLO\r", from)) << shell.Output();
  // The search starts at HELLO, so only a menu drawn after the entry ran can satisfy it.
  ASSERT_TRUE(shell.WaitFor("FIRST ENTRY", shell.Output().find("HELLO\r", from))) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b");
  // X.BAT changed the folder, so the prompt is now that of C:\UM and a wait for the root prompt
  // would not fit.
  ASSERT_TRUE(shell.WaitFor("C:\\UM>", from)) << shell.Output();
  // Only the memory holds it now.
  std::filesystem::remove(drives.Host("data/quorra/history"));
  ASSERT_TRUE(Editing(shell));
  from = shell.Output().size();
  // The first Up gives X and the second the echo typed before it: the commands run from batch
  // files took no place in the history.
  shell.Send(Keys({UP, UP, "\r"}));
  ASSERT_TRUE(shell.WaitFor("before the menu\r", from)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
}

TEST(ShellPromptHistory, PipedInputIsNeitherEditedNorKept) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  // The input holds the bytes of the Left key. An editor would act on them and print "ba"; here
  // they must come out unchanged between a and b.
  const ShellRun run = drives.Boot("echo a\x1b[Db\r\nEXIT\r\n");
  EXPECT_NE(run.output.find("a\x1b[Db\n"), std::string::npos) << run.output;
  EXPECT_FALSE(drives.Exists("data/quorra/history"));
}

}  // namespace
}  // namespace shell_test
