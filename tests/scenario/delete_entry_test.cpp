// The delete editor from "." or Del: the prompt over the instruction box, the blinking busy
// lines, MENU.DAT byte for byte after the restart, cancelling, and which file is rewritten.
#include <sys/stat.h>

#include <optional>

#include "menu/core/fatal_error.h"
#include "tests/scenario/editor_fixture.h"

namespace menu {
namespace {

using namespace editor_scenario;
using platform::Key;

// A press of the left button at a cell.
Key ClickAt(int row, int col) { return platform::MouseKey(platform::MouseEvent{platform::MouseButton::LEFT, true, row, col}); }

// Del arrives as an extended key, unlike "." which is a plain character; both open the editor.
const Key DEL = platform::key::Extended(platform::key::DEL);
const std::uint8_t BUSY = Attribute(14, 0, true);

const std::string DELETE_TEXT = "      Delete Menu Entry:     ";
// 28 characters, columns 26 to 53, one fewer than the 29 of DELETE_TEXT. The prompt's last column,
// 54, is therefore not overwritten and keeps its own colour.
const std::string BUSY_TEXT_1 = " Updating your Menu.dat file";
const std::string BUSY_TEXT_2 = "      One moment please   ";

class DeleteEditor : public MenuScenario {};

// Each case runs the program from start to restart on a drive of its own and then compares the
// file, the directory and the redrawn menu. The expected texts also show what rewriting does to
// the remaining lines: titles become upper case and are padded to 12 but not cut, and commands are
// kept as typed.
TEST_F(DeleteEditor, TheHighlightedEntryIsRemovedAndTheOthersMoveUp) {
  struct Case {
    const char* name;
    std::optional<std::string> menu;  // MENU.DAT before; nullopt: no file
    int highlight;
    Key opener;
    Key confirm;
    std::string expected;      // MENU.DAT afterwards
    std::string shownAtPlace;  // the title now at the deleted entry's place; "": none
  };
  // An entry without a title is dropped when it moves up into the deleted place, but deleting such
  // an entry itself leaves its neighbours alone. At most 60 lines are loaded, so deleting one of
  // 70 writes back 59 and the last ten are lost. With an empty or absent menu the confirmation
  // still leaves an empty MENU.DAT behind.
  const std::vector<Case> cases = {
      {"entry 3 of 5", NumberedMenu(5), 3, ".", "Y", WrittenMenu({1, 2, 4, 5}), "ENTRY 4     "},
      {"a press on the Y of <Y/N>", NumberedMenu(5), 3, ".", ClickAt(20, 28), WrittenMenu({1, 2, 4, 5}), "ENTRY 4     "},
      {"the first entry", NumberedMenu(3), 1, DEL, "Y", WrittenMenu({2, 3}), "ENTRY 2     "},
      {"the only entry", "ALPHA,RUN A,X\r\n", 1, ".", "Y", "", ""},
      {"the last entry", NumberedMenu(5), 5, DEL, "Y", WrittenMenu({1, 2, 3, 4}), ""},
      {"an empty-titled entry", "A,RUN A\r\n\r\nc,run c\r\n", 2, ".", "Y",
       "A           ,RUN A\r\nC           ,run c\r\n", "C           "},
      {"before an empty-titled entry: that one is left out", "A\r\n\r\nC\r\n", 1, ".", "Y", "C           \r\n", ""},
      {"entry 12 of 14: entry 13 moves back to page 1", NumberedMenu(14), 12, DEL, "Y",
       WrittenMenu({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}), "ENTRY 13    "},
      {"70 lines: the 60 loaded ones less the deleted one remain", NumberedMenu(70), 1, ".", "Y",
       WrittenMenu(Numbers(2, 60)), "ENTRY 2     "},
      {"confirmed with y", NumberedMenu(2), 1, ".", "y", WrittenMenu({2}), "ENTRY 2     "},
      {"commands, long titles and lower case", "a very long title,cd \\x,run\r\ngames,cd \\games\r\nDEL ME\r\n", 3, ".",
       "Y", "A VERY LONG TITLE,cd \\x,run\r\nGAMES       ,cd \\games\r\n", ""},
      {"an empty menu", "", 1, DEL, "Y", "", ""},
      {"no menu file", std::nullopt, 1, ".", "Y", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run;
    if (c.menu) run.drive.Write("MENU.DAT", *c.menu);
    // The script is queued in the order a user would act: move the highlight, open the editor,
    // answer. The program does not run until Run() is called.
    HighlightEntry(run.P().device, c.highlight);
    run.P().device.Press(c.opener);
    run.P().device.Press(c.confirm);
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the program waits in its main loop again";
    EXPECT_EQ(MenuFileIn(run.drive), c.expected);
    // The list must match exactly, so a temporary file remaining from the rewrite would fail the
    // case.
    EXPECT_EQ(FileNames(run.drive), (std::vector<std::string>{"ALARMX.DAT", "MENU.DAT"})) << "nothing left over";
    // 0 stands for no place to check, used where the case names no title; the title comparison
    // below is then skipped.
    const int place = c.shownAtPlace.empty() ? 0 : c.highlight;
    ExpectRestarted(run.P(), !c.expected.empty(), place);
    if (place > 0) {
      EXPECT_EQ(run.Row(PlaceRow(place), PlaceCol(place), PlaceCol(place) + 11), c.shownAtPlace);
    }
  }
}

TEST_F(DeleteEditor, AfterTheRestartEntry1IsHighlightedAndTheLastPlaceIsEmpty) {
  // Twelve entries fill page 1, so the thirteenth is alone on page 2. Deleting the fifth moves it
  // to place 12, row 14, and empties page 2.
  drive.Write("MENU.DAT", NumberedMenu(13));
  HighlightEntry(P().device, 5);
  P().device.Type(".Y");
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(3, 3, 14), "ENTRY 1     ");
  EXPECT_EQ(P().AttrAt(3, 3), HIGHLIGHTED);
  EXPECT_EQ(Row(7, 3, 14), "ENTRY 6     ");
  EXPECT_EQ(P().AttrAt(7, 3), BUTTON);
  EXPECT_EQ(Row(14, 3, 14), "ENTRY 13    ") << "entry 13 has moved to the bottom of page 1";
  EXPECT_EQ(Row(3, 19, 30), "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF") << "page 2 is empty again";
}

TEST_F(DeleteEditor, ThePromptShowsTheHighlightedTitleInARedField) {
  struct Case {
    const char* name;
    std::string menu;
    int highlight;
    std::string field;
  };
  // The field is 29 columns wide, as 10 blanks, 12 for the title and 7 blanks. Without a title the
  // 12 are missing altogether, which leaves 10 + 7 = 17 blanks.
  const std::vector<Case> cases = {
      {"a long title shows its first 12", "EDIT,EDIT\r\nA VERY LONG TITLE,X\r\n", 2,
       std::string(10, ' ') + "A VERY LONG " + std::string(7, ' ')},
      {"a short title is filled to 12", "EDIT,EDIT\r\n", 1,
       std::string(10, ' ') + "EDIT        " + std::string(7, ' ')},
      {"an empty menu: 17 blanks", "", 1, std::string(17, ' ')},
      {"an empty-titled entry: 17 blanks", "A\r\n\r\nC\r\n", 2, std::string(17, ' ')},
  };
  for (const Case& c : cases) {
    for (const Key& opener : {Key("."), DEL}) {
      SCOPED_TRACE(std::string(c.name) + (opener == DEL ? " (Del)" : " (.)"));
      EditorRun run(c.menu);
      HighlightEntry(run.P().device, c.highlight);
      run.P().device.Press(opener);
      // The script holds no answer, so the run ends with the prompt still on the screen, where it
      // can be examined.
      EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the editor waits for the answer";
      ExpectConfirmation(run.P(), 26, DELETE_TEXT, c.field);
      EXPECT_EQ(run.drive.Read("MENU.DAT"), c.menu) << "nothing is written before the answer";
    }
  }
}

TEST_F(DeleteEditor, TheBusyLinesBlinkAroundTheRedFieldWhileTheFileIsWritten) {
  drive.Write("MENU.DAT", NumberedMenu(3));
  HighlightEntry(P().device, 2);
  P().device.Type(".Y");
  // Shorter than the two-second wait before the restart, so the run stops while the busy lines are
  // still displayed.
  P().device.SetGraceAfterScript(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "stopped in the wait before the restart";
  EXPECT_EQ(drive.Read("MENU.DAT"), WrittenMenu({1, 3})) << "written before the wait";
  const platform::HeadlessPlatform& hp = P();
  EXPECT_EQ(hp.RowText(18, 26, 53), BUSY_TEXT_1);
  EXPECT_EQ(hp.RowText(20, 26, 51), BUSY_TEXT_2);
  for (int c = 26; c <= 53; ++c) EXPECT_EQ(hp.AttrAt(18, c), BUSY) << "row 18 column " << c;
  for (int c = 26; c <= 51; ++c) EXPECT_EQ(hp.AttrAt(20, c), BUSY) << "row 20 column " << c;
  EXPECT_EQ(hp.AttrAt(18, 54), PROMPT) << "the prompt's last column does not blink";
  EXPECT_EQ(hp.AttrAt(20, 52), PROMPT);
  EXPECT_EQ(hp.AttrAt(18, 25), INSTRUCTION);
  EXPECT_EQ(hp.AttrAt(20, 25), INSTRUCTION);
  // The busy lines replace rows 18 and 20 of the prompt; row 19 between them must keep the title
  // and its colour across the full 29 columns.
  EXPECT_EQ(hp.RowText(19, 26, 54), std::string(10, ' ') + "ENTRY 2     " + std::string(7, ' '));
  for (int c = 26; c <= 54; ++c) EXPECT_EQ(hp.AttrAt(19, c), RED_FIELD) << "row 19 column " << c;
  EXPECT_FALSE(hp.console.Screen().cursorVisible);
  EXPECT_FALSE(hp.device.Shown().cursorVisible);
  EXPECT_EQ(hp.AttrAt(PlaceRow(2), PlaceCol(2)), HIGHLIGHTED) << "the menu pages are not redrawn yet";
}

TEST_F(DeleteEditor, TheProgramRestartsTwoSecondsAfterTheFileIsWritten) {
  // The two values bracket the wait of two seconds: at 1.9 the busy text must still be there, at
  // 2.1 the restart must have happened.
  for (const double grace : {1.9, 2.1}) {
    SCOPED_TRACE(grace);
    EditorRun run(NumberedMenu(3));
    run.P().device.Type(".Y");
    run.P().device.SetGraceAfterScript(grace);
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    if (grace < 2) {
      EXPECT_EQ(run.Row(18, 26, 53), BUSY_TEXT_1) << "still waiting";
    } else {
      ExpectRestarted(run.P(), true, 0);
    }
  }
}

TEST_F(DeleteEditor, AnyKeyButYCancelsAndRestarts) {
  // Lower-case and unpadded titles are deliberate. A rewrite would turn them into padded capitals,
  // so even one that deleted nothing would change the bytes.
  const std::string menu = "alpha,run a\r\nBETA\r\ngamma\r\n";
  // The Y of <Y/N> is at row 20, column 28. The presses listed hit the N at column 30, the slash
  // at column 29 and the cell right above the Y, and each must cancel.
  for (const Key& key : {Key("N"), Key("n"), Key("\r"), Key("\x1b"), Key(" "), Key("."), Key("0"), DEL,
                         platform::key::Extended(platform::key::DOWN), ClickAt(20, 30), ClickAt(20, 29),
                         ClickAt(19, 28)}) {
    for (const Key& opener : {Key("."), DEL}) {
      SCOPED_TRACE("key " + std::to_string(static_cast<unsigned char>(key.back())) +
                   (opener == DEL ? " after Del" : " after ."));
      EditorRun run(menu);
      HighlightEntry(run.P().device, 2);
      run.P().device.Press(opener);
      run.P().device.Press(key);
      EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT);
      EXPECT_EQ(run.drive.Read("MENU.DAT"), menu) << "the file is not touched";
      ExpectRestarted(run.P(), true, 2);
      EXPECT_EQ(run.Row(PlaceRow(2), 3, 14), "BETA        ");
    }
  }
}

TEST_F(DeleteEditor, TheFileThatWasReadIsTheOneRewritten) {
  // The first line names the home directory, where the menu is looked for when the current
  // directory has none.
  drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
  const std::string home = drive.Write("UM/MENU.DAT", NumberedMenu(3));
  // An unusual mode, so that a file created anew with default permissions would be noticed.
  ASSERT_EQ(chmod(home.c_str(), 0640), 0);
  {
    SCOPED_TRACE("only in the home directory");
    GoTo("WORK");
    // No highlight is moved, so the entry deleted is the first, the one highlighted at the start.
    P().device.Type(".Y");
    EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(drive.Read("UM/MENU.DAT"), WrittenMenu({2, 3}));
    EXPECT_EQ(FileNames(drive, "WORK"), std::vector<std::string>{}) << "nothing is written in the current directory";
    struct stat info {};
    ASSERT_EQ(stat(home.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the rewritten file keeps its permissions";
  }
  {
    SCOPED_TRACE("in the current directory as well");
    // Builds on the block above, which left entries 2 and 3 in the home directory. The current
    // directory's file now takes precedence, although its name is in lower case.
    drive.Write("WORK/menu.dat", NumberedMenu(2));
    P().device.Type(".Y");
    EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(MenuFileIn(drive, "WORK"), WrittenMenu({2}));
    EXPECT_EQ(drive.Read("UM/MENU.DAT"), WrittenMenu({2, 3})) << "the home directory's file stays";
  }
}

TEST_F(DeleteEditor, AReadOnlyMenuFileGivesTheFatalNoticeAndStaysAsItWas) {
  const std::string menu = NumberedMenu(2);
  drive.Write("MENU.DAT", menu);
  // On POSIX systems, replacing a file by renaming another over it depends on the directory's
  // permissions and not on the file's own. The test therefore pins down that a read-only menu is
  // refused however the writing is done.
  ASSERT_EQ(chmod((std::filesystem::path(drive.Path()) / "MENU.DAT").c_str(), 0444), 0);
  P().device.Type(".Y");
  // The run ends with the program's own exit status here and not because the script ran out, so
  // there is no restart after the notice.
  EXPECT_EQ(Run(), FATAL_EXIT_STATUS);
  EXPECT_EQ(Row(1, 1, 72), FATAL_TEXT);
  EXPECT_EQ(Row(2, 1, 21), " Error occurred:  75 ");
  EXPECT_EQ(drive.Read("MENU.DAT"), menu);
  EXPECT_EQ(FileNames(drive), (std::vector<std::string>{"ALARMX.DAT", "MENU.DAT"})) << "nothing left over";
}

}  // namespace
}  // namespace menu
