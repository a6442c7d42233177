// Enter and Esc: the AUTOEXE.BAT variants byte for byte, the parameter prompt, and the screen
// the program leaves behind.
#include <sys/stat.h>

#include <algorithm>

#include "menu/autoexe.h"
#include "menu/core/launch.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;

// Every line ends in CR LF, the last one too, so the result can be compared byte for byte with a
// whole batch file; an empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class Launch : public MenuScenario {
 protected:
  // Highlights entry n (Down n-1 times), then presses Enter and types the answer, if any.
  int LaunchEntryNumber(int n, const std::string& answer = "") {
    // Entry 1 is highlighted at the start, so n = 1 needs no Down. All the keys are queued before
    // Run(), which then consumes them.
    for (int i = 1; i < n; ++i) P().device.PressExtended(platform::key::DOWN);
    P().device.Type("\r");
    if (!answer.empty()) P().device.Type(answer + "\r");
    return Run();
  }
};

TEST_F(Launch, EnterWritesTheEntrysCommandsBetweenTheFrameLines) {
  struct Case {
    const char* name;
    const char* menu;
    int entry;
    const char* answer;  // typed at the parameter prompt; nullptr: no prompt expected
    std::vector<std::string> commands;
  };
  // The answer goes, after a blank, to the last command before the first one that is just x in
  // either case. With EDIT,WP,X and A.DOC that is WP, giving "WP A.DOC", while X stays as it is.
  // Where no command stands before x, the title takes the answer and the file shows nothing of it.
  // With nine commands there is no prompt, although the title ends in a dash.
  for (const Case& c : {
           Case{"no dash", "EDITOR,CD \\DOCS,EDIT,X\r\n", 1, nullptr, {"CD \\DOCS", "EDIT", "X"}},
           Case{"dash then blanks", "EDIT -,EDIT,X\r\n", 1, "LETTER.TXT", {"EDIT LETTER.TXT", "X"}},
           Case{"letter after the dash", "X-WING,XWING\r\n", 1, nullptr, {"XWING"}},
           Case{"parameters go before X", "EDIT -,EDIT,WP,X\r\n", 1, "A.DOC", {"EDIT", "WP A.DOC", "X"}},
           Case{"no commands: the title takes them", "LIST -\r\n", 1, "ALL", {}},
           Case{"nine commands, none X", "LIST -,1,2,3,4,5,6,7,8,9\r\n", 1, nullptr,
                {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
           Case{"an empty answer leaves a blank", "EDIT -,EDIT,X\r\n", 1, "", {"EDIT ", "X"}},
           Case{"second entry", "A,ONE\r\nB,TWO,X\r\n", 2, nullptr, {"TWO", "X"}},
           Case{"a hand-written entry in lower case keeps its commands' case", "edit -,edit,x\r\n", 1, "f",
                {"edit f", "x"}},
           Case{"host commands in mixed case", "Tools,ls /etc/hostname,grep Foo notes.txt,ECHO Hello,X\r\n", 1,
                nullptr, {"ls /etc/hostname", "grep Foo notes.txt", "ECHO Hello", "X"}},
           Case{"parameters in lower case are appended as typed", "TYPE FILE -,type\r\n", 1, "notes.txt",
                {"type notes.txt"}},
           Case{"parameters in mixed case go before a lower-case x", "Edit -,Edit,wp,x\r\n", 1, "Letter.Txt",
                {"Edit", "wp Letter.Txt", "x"}},
           Case{"the first x ends the commands to complete", "RUN -,one,x,Three\r\n", 1, "p", {"one p", "x", "Three"}},
           Case{"a lower-case x first: the title takes the parameters", "list -,x\r\n", 1, "all", {"x"}},
           Case{"a command longer than x is no return command", "RUN -,xx,Yy\r\n", 1, "p", {"xx", "Yy p"}},
       }) {
    SCOPED_TRACE(c.name);
    platform::TempFolder folder;
    // The current directory and drive C must be the same folder, as the test writes MENU.DAT and
    // reads AUTOEXE.BAT there. Each case has its own folder and platform, so no file or sound
    // carries over.
    std::filesystem::current_path(folder.Path());
    platform::DriveMap drives;
    drives.Map('C', folder.Path());
    platform::HeadlessPlatform hp(std::move(drives));
    folder.Write("MENU.DAT", c.menu);
    for (int i = 1; i < c.entry; ++i) hp.device.PressExtended(platform::key::DOWN);
    hp.device.Type("\r");
    // This tests the pointer, not the text: an empty answer still sends the Enter that closes the
    // prompt, while nullptr sends nothing.
    if (c.answer) hp.device.Type(std::string(c.answer) + "\r");
    // This value stands if HeadlessStop cuts the run short, for instance at a prompt that the case
    // did not expect.
    int status = STOPPED_BY_SCRIPT;
    try {
      status = RunMenuProgram(hp.Get());
    } catch (const platform::HeadlessStop&) {
    }
    EXPECT_EQ(status, 0);
    // The case of the letters counts here: launching writes CLS and "Return", leaving with Esc
    // writes cls and "return".
    std::vector<std::string> expected = {"@ECHO OFF", "CLS"};
    expected.insert(expected.end(), c.commands.begin(), c.commands.end());
    expected.push_back("echo Type X to Return to Main Menu");
    EXPECT_EQ(folder.Read("AUTOEXE.BAT"), Lines(expected));
      EXPECT_EQ(folder.Read("MENU.DAT"), c.menu) << "the menu file is not rewritten";
    // The prompt tone sounds for every title that ends in a dash; the box and its chirps only
    // where there is a command to complete.
    const bool prompted = std::count(hp.soundLog.begin(), hp.soundLog.end(), "tone 300 1") == 2;
    // One prompt sounds "tone 300 1" exactly twice, once in each of its two runs of 300, 425 and
    // 550, so a count of 2 means that one box was shown.
    EXPECT_EQ(prompted, c.answer != nullptr);
    const platform::ScreenState& shown = hp.device.Shown();
    EXPECT_EQ(shown.border, 0);
    EXPECT_TRUE(shown.blinkEnabled);
    // This cell lies inside the prompt's box, which covers rows 10 to 16 and columns 16 to 66, so
    // a box left standing would show here by its colours.
    EXPECT_EQ(shown.Char(14, 30), ' ');
    EXPECT_EQ(shown.Attr(14, 30), Attribute(7, 0)) << "the screen is cleared in 7 on 0";
  }
}

TEST_F(Launch, ThePromptShowsTheCommandToCompleteInItsBox) {
  drive.Write("MENU.DAT", "EDIT -,EDIT,X\r\n");
  P().device.Type("\r");
  // The script ends while the prompt waits for the answer.
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  // In code page 437 C9 and BC are the upper left and lower right corners of a double frame, so
  // these two checks fix the box's place and size.
  EXPECT_EQ(Row(10, 16, 16), "\xC9");
  EXPECT_EQ(Row(16, 66, 66), "\xBC");
  EXPECT_EQ(P().AttrAt(10, 16), Attribute(0, 6));
  EXPECT_EQ(Row(12, 17, 65), PARAMETER_PROMPT);
  EXPECT_EQ(P().AttrAt(12, 17), Attribute(14, 0));
  EXPECT_EQ(Row(11, 17, 65), std::string(49, ' '));
  // The command stands between two blanks: six characters from column 25 fill columns 25 to 30,
  // which puts the cursor at column 31.
  EXPECT_EQ(Row(14, 25, 30), " EDIT ");
  EXPECT_EQ(P().AttrAt(14, 26), Attribute(15, 0));
  EXPECT_EQ(P().console.Screen().cursorRow, 14);
  EXPECT_EQ(P().console.Screen().cursorCol, 31) << "typing starts right after the command";
  const std::vector<std::string> chirps = {"tone 864 1", "tone 300 1", "tone 425 1", "tone 550 1",
                                           "tone 300 1", "tone 425 1", "tone 550 1"};
  // Start-up and the Enter key may sound first, so the comparison begins at the prompt's own first
  // tone. It runs to the end of the log, so a further sound after the chirps fails too.
  auto first = std::find(P().soundLog.begin(), P().soundLog.end(), "tone 864 1");
  ASSERT_NE(first, P().soundLog.end());
  EXPECT_EQ(std::vector<std::string>(first, P().soundLog.end()), chirps);
}

// Upper case is for the screen only: the typing echoes as typed and the command keeps its case.
TEST_F(Launch, ThePromptShowsTheCommandInUpperCaseAndTheTypingAsTyped) {
  struct Case {
    const char* name;
    const char* menu;
    std::string shown;  // row 14 from column 25
  };
  // The title is shown filled up to 12 characters, with the same blank on either side as a
  // command, which makes 14 in all.
  for (const Case& c : {
           Case{"a lower-case command", "edit -,edit letter,x\r\n", " EDIT LETTER "},
           Case{"a mixed-case command before X", "Grep -,cd Docs,grep Foo,X\r\n", " GREP FOO "},
           Case{"the title when the first command is x", "list -,x\r\n", " LIST -       "},
       }) {
    SCOPED_TRACE(c.name);
    MenuRun run;
    run.drive.Write("MENU.DAT", c.menu);
    // No Enter follows the name, so the run stops with the prompt still open and the typed text on
    // the screen.
    run.P().device.Type("\rnotes.Txt");
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the script ends while the answer is typed";
    // For " EDIT LETTER ", 13 characters, typing starts at column 38, and the nine characters of
    // the name leave the cursor at column 47.
    const int typingCol = 25 + static_cast<int>(c.shown.size());
    EXPECT_EQ(run.Row(14, 25, typingCol - 1), c.shown);
    EXPECT_EQ(run.Row(14, typingCol, typingCol + 8), "notes.Txt");
    EXPECT_EQ(run.P().console.Screen().cursorCol, typingCol + 9);
  }
}

TEST_F(Launch, EnterOnAnEmptyMenuWritesOnlyTheFrameLines) {
  EXPECT_EQ(LaunchEntryNumber(1), 0);
  EXPECT_EQ(drive.Read("AUTOEXE.BAT"), "@ECHO OFF\r\nCLS\r\necho Type X to Return to Main Menu\r\n");
}

TEST_F(Launch, EscWritesTheExitVariantBesideTheMenuFile) {
  drive.Write("MENU.DAT", "A,B\r\n");
  P().device.Type("\x1b");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(drive.Read("AUTOEXE.BAT"), "@ECHO OFF\r\ncls\r\necho Type X to return to Main Menu\r\n");
  EXPECT_EQ(P().soundLog.back(), "tone 550 1");
  EXPECT_EQ(P().device.Shown().border, 0);
}

TEST_F(Launch, EscWithoutAMenuFileHereGoesHomeAndWritesItThere) {
  // The first line names the home directory. WORK has no MENU.DAT, so the program must move to
  // C:\UM, read the menu there and write its batch file beside it; the last check shows that it
  // also stays there.
  drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
  drive.Write("UM/MENU.DAT", "A,B\r\n");
  GoTo("WORK");
  P().device.Type("\x1b");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(drive.Read("UM/AUTOEXE.BAT"), "@ECHO OFF\r\ncls\r\necho Type X to return to Main Menu\r\n");
  EXPECT_FALSE(drive.Exists("WORK/AUTOEXE.BAT"));
  EXPECT_EQ(P().dos.CurrentDirectory(), "C:\\UM");
}

TEST_F(Launch, AFailedWriteGoesToTheFatalHandlerAndLeavesTheOldFile) {
  drive.Write("MENU.DAT", "A,B\r\n");
  drive.Write("AUTOEXE.BAT", "OLD\r\n");
  // Read-only mode makes the program's write fail, which holds for an ordinary user, as root
  // passes over mode bits. Without this step the launch would succeed and the error path would not
  // run.
  ASSERT_EQ(chmod((std::filesystem::path(drive.Path()) / "AUTOEXE.BAT").c_str(), 0444), 0);
  P().device.Type("\r");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(drive.Read("AUTOEXE.BAT"), "OLD\r\n");
  EXPECT_EQ(Row(2, 1, 21), " Error occurred:  75 ");
}

TEST(EventVariant, CallsTheEventFileThenReturnsToTheMenu) {
  // CLS comes before @ECHO OFF here, the reverse of the launch and exit variants, and the closing
  // X is a command instead of an echoed hint.
  EXPECT_EQ(Lines(EventLines("C:\\EVENTS\\BACKUP.BAT")), "CLS\r\n@ECHO OFF\r\nCALL C:\\EVENTS\\BACKUP.BAT\r\nX\r\n");
}

class EventFile : public MenuScenario {};

TEST_F(EventFile, IsWrittenInTheHomeDirectory) {
  // The directory must exist before the write. homeDir ends in a backslash, and the event file's
  // name goes into the CALL line as it is, without the home directory before it.
  std::filesystem::create_directory(std::filesystem::path(drive.Path()) / "UM");
  MenuState state;
  state.homeDir = "C:\\UM\\";
  state.alarm.eventFile = "NIGHTLY.BAT";
  WriteEventAutoexe(state, P().Get());
  EXPECT_EQ(drive.Read("UM/AUTOEXE.BAT"), "CLS\r\n@ECHO OFF\r\nCALL NIGHTLY.BAT\r\nX\r\n");
  EXPECT_FALSE(P().dos.IsOpen(1));
}

}  // namespace
}  // namespace menu
