// The interpreter's prompt and questions in a real terminal, booted through the real batch
// cycle: the line editor under tmux's TERM and under xterm-256color, Ctrl-C in an entry
// answered at a key (with and without FOR and CALL), and a failing entry's message held until
// a key before the menu comes back.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/character_properties.h"
#include "platform/text/text_encoding.h"
#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;

bool NoEscapeShown(const Screen& s) {
  for (int row = 1; row <= 25; ++row) {
    if (s.Text(row).find("^[") != std::string::npos) return false;
  }
  return true;
}

class PromptInTerminal : public testing::TestWithParam<const char*> {
 protected:
  // The interpreter booted on the drive in a terminal of the parameter's type, at its prompt.
  std::unique_ptr<TmuxSession> StartAtThePrompt(QuorraDrive& drive) {
    drive.WriteLines("C:\\X.BAT", {"@ECHO OFF"});
    SessionOptions options = drive.Quorrax("C:\\");
    options.command = {QUORRA_BINARY};
    options.environment["TERM"] = GetParam();
    auto session = TmuxSession::Start(options);
    if (!session) return nullptr;
    const testing::AssertionResult prompt =
        session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\>") > 0; });
    if (!prompt) {
      ADD_FAILURE() << prompt.message();
      return nullptr;
    }
    return session;
  }
};

TEST_P(PromptInTerminal, EditsTheLineWithTheKeysOfDosAndOfLinux) {
  QuorraDrive drive;
  drive.WriteLines("C:\\readme.txt", {"the readme"});
  auto session = StartAtThePrompt(drive);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SendText("echo hello"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("hello", [](const Screen& s) { return s.RowStartingWith("hello") > 0; }));
  // Up brings it back; Left, Backspace and Ins edit it.
  ASSERT_TRUE(session->SendKeys({"Up", "Left", "Left", "BSpace", "IC"}));
  ASSERT_TRUE(session->SendText("XY"));
  ASSERT_TRUE(session->SendKeys({"Home", "End", "Enter"}));
  ASSERT_TRUE(session->WaitFor("the edited line's output", [](const Screen& s) { return s.RowStartingWith("heXY") > 0; }));
  // F3 repeats the last line; Tab completes a name; unknown keys leave nothing in the line.
  ASSERT_TRUE(session->SendKeys({"F3", "Enter"}));
  ASSERT_TRUE(session->WaitFor("F3's line run", [](const Screen& s) {
    int lines = 0;
    for (int row = 1; row <= 25; ++row) lines += s.Text(row).starts_with("C:\\>echo heXY") ? 1 : 0;
    return lines == 2;
  }));
  ASSERT_TRUE(session->SendText("type rea"));
  ASSERT_TRUE(session->SendKeys({"Tab", "F12", "F5", "Enter"}));
  ASSERT_TRUE(session->WaitFor("the completed name's file", [](const Screen& s) {
    return s.RowHolding("C:\\>type readme.txt") > 0 && s.RowStartingWith("the readme") > s.RowHolding("C:\\>type readme.txt");
  }));
  EXPECT_TRUE(NoEscapeShown(session->Last())) << session->Report();
  // A line longer than a row wraps, and edits at its start redraw both rows in place.
  const std::string longText(90, 'a');
  ASSERT_TRUE(session->SendText("echo " + longText));
  ASSERT_TRUE(session->SendKeys({"Home", "Right", "Right", "Right", "Right", "Right"}));
  ASSERT_TRUE(session->SendText("ZZ"));
  ASSERT_TRUE(session->WaitFor("the wrapped line edited", [&](const Screen& s) {
    const int row = s.RowStartingWith("C:\\>echo ZZ");
    return row > 0 && s.Text(row) == "C:\\>echo ZZ" + std::string(69, 'a') &&
           s.Text(row + 1).starts_with(std::string(21, 'a') + " ") && s.cursor.row == row && s.cursor.col == 12;
  }));
  ASSERT_TRUE(session->SendKeys({"End", "BSpace", "Enter"}));
  ASSERT_TRUE(session->WaitFor("the wrapped line's output", [&](const Screen& s) {
    const int row = s.RowStartingWith("ZZ" + std::string(78, 'a'));
    return row > 0 && s.Text(row + 1).starts_with(std::string(11, 'a') + " ");
  }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 0) << session->Report();
}

// A row as the user reads it: a wide character once, without the cell it covers.
std::string ReadRow(const Screen& s, int row) {
  std::string text;
  for (int col = 1; col <= s.Width(); ++col) {
    const char32_t glyph = s.At(row, col).glyph;
    text += platform::EncodeUtf8(glyph);
    if (platform::TerminalCells(glyph) == 2) ++col;
  }
  return text;
}

int RowReading(const Screen& s, const std::string& start) {
  for (int row = 1; row <= s.Height(); ++row) {
    if (ReadRow(s, row).starts_with(start)) return row;
  }
  return 0;
}

TEST_P(PromptInTerminal, KeepsTheCursorOnWideCharactersAndFindsLinesWithF8) {
  QuorraDrive drive;
  auto session = StartAtThePrompt(drive);
  ASSERT_TRUE(session);
  // A character typed between wide ones lands where the cursor shows.
  ASSERT_TRUE(session->SendText("echo 日本語"));
  ASSERT_TRUE(session->SendKeys({"Left"}));
  ASSERT_TRUE(session->SendText("x"));
  ASSERT_TRUE(session->WaitFor("x before the last wide character", [](const Screen& s) {
    const int row = RowReading(s, "C:\\>echo 日本x語");
    return row > 0 && s.cursor.row == row && s.cursor.col == 15;
  }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the line's output", [](const Screen& s) { return RowReading(s, "日本x語") > 0; }));
  // A wide character that does not fit in a row's last cell starts the next row, and the
  // cursor follows it there and back.
  std::string wide;
  for (int i = 0; i < 36; ++i) wide += "日";
  ASSERT_TRUE(session->SendText("echo " + wide));
  ASSERT_TRUE(session->SendKeys({"Left"}));
  ASSERT_TRUE(session->WaitFor("the cursor on the wrapped character", [&](const Screen& s) {
    const int row = RowReading(s, "C:\\>echo 日日");
    return row > 0 && ReadRow(s, row + 1).starts_with("日 ") && s.cursor.row == row + 1 && s.cursor.col == 1;
  }));
  ASSERT_TRUE(session->SendKeys({"Left"}));
  ASSERT_TRUE(session->WaitFor("the cursor back on the first row", [&](const Screen& s) {
    const int row = RowReading(s, "C:\\>echo 日日");
    return row > 0 && s.cursor.row == row && s.cursor.col == 78;
  }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  // F8 finds the older line that starts as typed, in either case.
  ASSERT_TRUE(session->SendText("ECHO 日本"));
  ASSERT_TRUE(session->SendKeys({"F8", "Enter"}));
  ASSERT_TRUE(session->WaitFor("the found line run again", [](const Screen& s) {
    int outputs = 0;
    for (int row = 1; row <= s.Height(); ++row) outputs += ReadRow(s, row).starts_with("日本x語") ? 1 : 0;
    return outputs == 2;
  }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 0) << session->Report();
}

TEST_P(PromptInTerminal, KeepsWhatIsTypedAheadForTheNextLineAndForTheProgramItStarts) {
  QuorraDrive drive;
  auto session = StartAtThePrompt(drive);
  ASSERT_TRUE(session);
  // Two lines pasted at once: both run, in order.
  ASSERT_TRUE(session->SendText("echo one\recho two\r"));
  ASSERT_TRUE(session->WaitFor("both lines' output", [](const Screen& s) {
    const int one = s.RowStartingWith("one");
    return one > 0 && s.RowStartingWith("two") > one;
  }));
  // A line typed before the program that reads it has started is that program's.
  ASSERT_TRUE(session->SendText("head -n 1\rtyped ahead\r"));
  ASSERT_TRUE(session->WaitFor("the program's copy of the line", [](const Screen& s) {
    const int program = s.RowStartingWith("C:\\>head -n 1");
    const int copy = s.RowStartingWith("typed ahead");
    return program > 0 && copy == program + 1 && s.Text(copy + 2).starts_with("C:\\>");
  }));
  ASSERT_TRUE(session->SendText("EXIT\r"));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 0) << session->Report();
}

INSTANTIATE_TEST_SUITE_P(Terms, PromptInTerminal, testing::Values("tmux-256color", "xterm-256color"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// An installed drive with the real menu program and one entry.
struct MenuDrive {
  explicit MenuDrive(const std::string& entry) {
    drive.MakeDirectory("C:\\UM");
    drive.WriteLines("C:\\X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
    drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM\\", ""});
    drive.WriteLines("C:\\AUTOEXEC.BAT", {"CALL X"});
    drive.WriteLines("C:\\UM\\MENU.DAT", {entry});
    drive.WriteLines("C:\\UM\\QUORRAX.HLP", {"Help"});
    drive.WriteLines("C:\\UM\\SLOW.BAT", {"ECHO SLOW %1", "IF %1==1 SLEEP 60"});
    std::filesystem::copy_file(QUORRAX_BINARY, drive.Host("C:\\UM\\QUORRAX.EXE"));
    chmod(drive.Host("C:\\UM\\QUORRAX.EXE").c_str(), 0755);
  }
  std::unique_ptr<TmuxSession> Boot() const {
    SessionOptions options = drive.Quorrax("C:\\");
    options.command = {QUORRA_BINARY};
    options.environment["QUORRA_UPDATE"] = "off";
    return TmuxSession::Start(options);
  }
  QuorraDrive drive;
};

bool MenuShown(const Screen& s) { return MainScreenAt(s, 0, 0); }

struct CtrlCCase {
  const char* name;
  const char* entry;
  const char* answer;
  bool menuBack;          // N: the entry goes on to its X
  const char* neverShown; // Y: what the ended entry would have run next
};

void PrintTo(const CtrlCCase& c, std::ostream* out) { *out << c.name; }

class CtrlCInAnEntry : public testing::TestWithParam<CtrlCCase> {};

TEST_P(CtrlCInAnEntry, IsAnsweredAtTheKey) {
  const CtrlCCase& c = GetParam();
  MenuDrive menu(c.entry);
  auto session = menu.Boot();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the menu", MenuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the entry running", [](const Screen& s) { return !MainScreenAt(s, 0, 0); }));
  ASSERT_TRUE(session->WaitForQuiet(500ms));
  ASSERT_TRUE(session->SendKeys({"C-c"}));
  ASSERT_TRUE(session->WaitFor("the question", [](const Screen& s) { return s.RowStartingWith("Terminate batch job (Y/N)?") > 0; }));
  // The key alone answers: no Enter follows.
  ASSERT_TRUE(session->SendText(c.answer));
  if (c.menuBack) {
    ASSERT_TRUE(session->WaitFor("the menu back", MenuShown));
    ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
    ASSERT_TRUE(session->SendKeys({"Escape"}));
  }
  ASSERT_TRUE(session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\UM>") > 0; }));
  ASSERT_TRUE(session->WaitForQuiet(500ms));
  if (c.neverShown != nullptr) {
    EXPECT_EQ(session->Last().RowHolding(c.neverShown), 0) << session->Report();
  }
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
}

const CtrlCCase CTRL_C_CASES[] = {
    {"ProgramYes", "SLEEPER,SLEEP 60,ECHO NEXT COMMAND,X", "y", false, "NEXT COMMAND"},
    {"ProgramNo", "SLEEPER,SLEEP 60,ECHO NEXT COMMAND,X", "n", true, nullptr},
    {"CallYes", "CALLER,CALL SLOW 1,ECHO NEXT COMMAND,X", "Y", false, "NEXT COMMAND"},
    {"ForCallYes", "LOOP,FOR %%V IN (1 2 3) DO CALL SLOW %%V,X", "y", false, "SLOW 2"},
    {"ForCallNo", "LOOP,FOR %%V IN (1 2 3) DO CALL SLOW %%V,X", "n", true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Answers, CtrlCInAnEntry, testing::ValuesIn(CTRL_C_CASES),
                         [](const testing::TestParamInfo<CtrlCCase>& info) { return info.param.name; });

// A key that comes with the Enter that runs an entry, in the same burst, is the entry's: the
// menu takes no more than the Enter, the entry's PAUSE takes the key, and the menu comes back
// without another.
TEST(TypedAheadInTheMenu, AKeyThatComesWithTheEnterGoesToTheEntry) {
  MenuDrive menu("HELLO,ECHO HELLO THERE>HELLO.TXT,PAUSE,X");
  const std::filesystem::path ran = menu.drive.Host("C:\\UM\\HELLO.TXT");
  auto session = menu.Boot();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the menu", MenuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
  ASSERT_TRUE(session->SendText("\rx"));
  ASSERT_TRUE(session->WaitFor("the entry run", [&ran](const Screen&) { return std::filesystem::exists(ran); }));
  ASSERT_TRUE(session->WaitFor("the menu back, the PAUSE answered by the key", MenuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
  EXPECT_TRUE(MenuShown(session->Last())) << session->Report();
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\UM>") > 0; }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
}

TEST(FailingEntryInTerminal, KeepsItsMessageOnTheScreenUntilAKey) {
  MenuDrive menu("TYPO,HTPO,X");
  auto session = menu.Boot();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the menu", MenuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  auto messageShown = [](const Screen& s) {
    const int message = s.RowStartingWith("Bad command or file name");
    return message > 0 && s.RowStartingWith("Press any key to return to the menu") > message;
  };
  ASSERT_TRUE(session->WaitFor("the message and the question", messageShown));
  // It stays: the menu waits for the key.
  ASSERT_TRUE(session->WaitForQuiet(1500ms));
  EXPECT_TRUE(messageShown(session->Last())) << session->Report();
  ASSERT_TRUE(session->SendText(" "));
  ASSERT_TRUE(session->WaitFor("the menu back", MenuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\UM>") > 0; }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
}

}  // namespace
}  // namespace e2e
