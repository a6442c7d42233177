// The insert editor from "0" or Ins: the confirmation, the input window, the return question,
// the update notice and MENU.DAT byte for byte after the restart; cancelling; a full table.
#include "menu/data/insert_entry.h"

#include <sys/stat.h>

#include <optional>

#include "menu/core/fatal_error.h"
#include "tests/scenario/editor_fixture.h"

namespace menu {
namespace {

using namespace editor_scenario;
using platform::Key;

// Ins reaches the program as an extended key, so it can't be part of a Type() string the way "0"
// can. Tests that cover both openers press it with Press().
const Key INS = platform::key::Extended(platform::key::INS);

// Both prompts are 31 characters long, blanks included, so from column 25 either one ends at
// column 55 and leaves a single column of the instruction box's first row showing at 56. A change
// in length moves that boundary in ExpectConfirmation.
const std::string AFTER_PROMPT = " Insert Menu Entry just after: ";
const std::string INITIAL_PROMPT = "  Insert Initial Menu Entry?   ";
// The trailing blank is part of each label and sets where typing starts: from column 26 the 7
// characters of the title label put the answer at column 33, and the 14 of the command label put
// it at column 40.
const std::string TITLE_TEXT = "TITLE: ";
const std::string COMMAND_TEXT = "NEXT COMMAND: ";
const std::string QUESTION_TEXT = "Return to Quorra after? <Y/n> ";
// The two lines differ in length, 27 and 26 characters, so from column 28 they end at columns 54
// and 53. The notice test relies on both ends.
const std::string BUSY_TEXT_1 = "Updating your Menu.dat file";
const std::string BUSY_TEXT_2 = "    One moment please..   ";

// Single-run tests use the drive and program this fixture provides. Tests that loop over cases
// make an EditorRun per case instead, so files and screen contents can't carry over from one case
// to the next.
class InsertEditor : public MenuScenario {};

// The whole key script is queued before Run(). Y or y confirms without Enter, then each answer
// ends with Enter: "Ynew\rcmd\r\r\r" confirms, gives the title "new" and the command "cmd", ends
// the commands with an empty answer and accepts the return question, which adds X.
TEST_F(InsertEditor, TheNewEntryGoesRightAfterTheHighlightedOne) {
  struct Case {
    const char* name;
    std::optional<std::string> menu;  // MENU.DAT before; nullopt: no file
    int highlight;
    Key opener;
    std::string typed;     // from the confirming key on
    std::string expected;  // MENU.DAT afterwards
    // Counted in the menu as reloaded, which can differ from highlight + 1: when an empty-titled
    // entry is dropped on writing, a new entry made after entry 3 is again number 3.
    int newEntry;          // where the new entry is shown after the restart
    std::string shown;     // its title there
  };
  const std::string home = "HOME,CD \\\r\n";
  // An insertion rewrites the other entries too, so HOME comes back filled to 12 characters
  // although the test never edits it.
  const std::string homeWritten = "HOME        ,CD \\\r\n";
  // An entry holds at most nine commands, X included. After eight, the empty answer still brings
  // the question and X becomes the ninth; after nine, the last Enter goes straight to writing. Of
  // the answers tried, just a lone N or n leaves X out. An empty-titled entry survives only if it
  // is the highlighted one, as 12 blanks, since the new entry needs it as its predecessor.
  const std::vector<Case> cases = {
      {"empty menu", "", 1, "0", "Yfirst\r\r\r", "FIRST       ,X\r\n", 1, "FIRST       "},
      {"no menu file", std::nullopt, 1, INS, "Yfirst\r\r\r", "FIRST       ,X\r\n", 1, "FIRST       "},
      {"entry 5 of 7", NumberedMenu(7), 5, "0", "Ynew\rcmd\r\r\r",
       WrittenMenu({1, 2, 3, 4, 5}) + "NEW         ,cmd,X\r\n" + WrittenMenu({6, 7}), 6, "NEW         "},
      {"entry 12 of 20: the new one opens page 2", NumberedMenu(20), 12, INS, "Ynew\rcmd\r\r\r",
       WrittenMenu(Numbers(1, 12)) + "NEW         ,cmd,X\r\n" + WrittenMenu(Numbers(13, 20)), 13, "NEW         "},
      {"59 entries: the 60th place is still free", NumberedMenu(59), 59, "0", "Ynew\r\rn\r",
       WrittenMenu(Numbers(1, 59)) + "NEW         \r\n", 60, "NEW         "},
      {"last entry", NumberedMenu(2), 2, "0", "Ynew\r\rn\r", WrittenMenu({1, 2}) + "NEW         \r\n", 3,
       "NEW         "},
      {"5 letters in lower case: the title in upper case, the commands as typed", home, 1, "0",
       "Ygames\rcd \\games\rplay\r\r\r", homeWritten + "GAMES       ,cd \\games,play,X\r\n", 2, "GAMES       "},
      {"mixed case: host commands keep their case", home, 1, "0",
       "YHost Tools\rls /etc/hostname\rgrep Foo notes.txt\rECHO Hello\r\r\r",
       homeWritten + "HOST TOOLS  ,ls /etc/hostname,grep Foo notes.txt,ECHO Hello,X\r\n", 2, "HOST TOOLS  "},
      {"a return command typed in lower case is kept", home, 1, "0", "Yt\rrun\rx\r\rn\r",
       homeWritten + "T           ,run,x\r\n", 2, "T           "},
      {"15 letters are cut to 12", home, 1, "0", "Yabcdefghijklmno\r\r\r", homeWritten + "ABCDEFGHIJKL,X\r\n", 2,
       "ABCDEFGHIJKL"},
      {"leading blanks of the title are dropped", home, 1, "0", "Y   pad\r\r\r", homeWritten + "PAD         ,X\r\n", 2,
       "PAD         "},
      {"return question: Enter", home, 1, "0", "Yt\r\r\r", homeWritten + "T           ,X\r\n", 2, "T           "},
      {"return question: N", home, 1, "0", "Yt\r\rN\r", homeWritten + "T           \r\n", 2, "T           "},
      {"return question: n", home, 1, "0", "Yt\r\rn\r", homeWritten + "T           \r\n", 2, "T           "},
      {"return question: no counts as yes", home, 1, "0", "Yt\r\rno\r", homeWritten + "T           ,X\r\n", 2,
       "T           "},
      {"return question: Y", home, 1, "0", "Yt\r\rY\r", homeWritten + "T           ,X\r\n", 2, "T           "},
      {"nine commands: no question, no X", home, 1, "0", "Yt\r1\r2\r3\r4\r5\r6\r7\r8\r9\r",
       homeWritten + "T           ,1,2,3,4,5,6,7,8,9\r\n", 2, "T           "},
      {"eight commands and the return command", home, 1, "0", "Yt\r1\r2\r3\r4\r5\r6\r7\r8\r\r\r",
       homeWritten + "T           ,1,2,3,4,5,6,7,8,X\r\n", 2, "T           "},
      {"an answer with a comma ends at the comma", home, 1, "0", "Yt\rcd \\games,x\r\r\r",
       homeWritten + "T           ,cd \\games,X\r\n", 2, "T           "},
      {"a quoted answer keeps its comma", home, 1, "0", "Yt\r\"a,b\"\r\r\r", homeWritten + "T           ,a,b,X\r\n", 2,
       "T           "},
      {"a command is not cut", home, 1, "0", "Yt\r" + std::string(60, 'a') + "\r\r\r",
       homeWritten + "T           ," + std::string(60, 'a') + ",X\r\n", 2, "T           "},
      {"blanks only count as an empty answer", home, 1, "0", "Yt\r   \r\r", homeWritten + "T           ,X\r\n", 2,
       "T           "},
      {"confirmed with y", home, 1, "0", "yt\r\r\r", homeWritten + "T           ,X\r\n", 2, "T           "},
      {"an empty-titled entry elsewhere is left out", "A\r\n\r\nC\r\n", 3, "0", "Ynew\r\rn\r",
       "A           \r\nC           \r\nNEW         \r\n", 3, "NEW         "},
      {"after an empty-titled entry: it is written as 12 blanks", "A\r\n\r\nC\r\n", 2, INS, "Yb\r\rn\r",
       "A           \r\n            \r\nB           \r\nC           \r\n", 3, "B           "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run;
    // The file is written only when the case has one, which keeps an empty MENU.DAT apart from a
    // missing one. The EditorRun constructor that takes a menu would create the file in both
    // cases.
    if (c.menu) run.drive.Write("MENU.DAT", *c.menu);
    HighlightEntry(run.P().device, c.highlight);
    run.P().device.Press(c.opener);
    run.P().device.Type(c.typed);
    // STOPPED_BY_SCRIPT means the program asked for a key after the script had run out. A launch
    // or a fatal error would return another status, so this also shows that no queued key was left
    // over to start an entry.
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the program waits in its main loop again";
    // MenuFileIn finds the file whatever the case of its name and fails if there are two. That
    // matters where the program has to create the file itself.
    EXPECT_EQ(MenuFileIn(run.drive), c.expected);
    EXPECT_EQ(FileNames(run.drive), (std::vector<std::string>{"ALARMX.DAT", "MENU.DAT"})) << "nothing left over";
    // When the new entry is number 1 it carries the highlight, and ExpectRestarted then skips its
    // check for an ordinary button.
    ExpectRestarted(run.P(), true, c.newEntry);
    EXPECT_EQ(run.Row(PlaceRow(c.newEntry), PlaceCol(c.newEntry), PlaceCol(c.newEntry) + 11), c.shown);
  }
}

// The whole path of a host command: typed in the editor, stored, loaded again and launched.
TEST_F(InsertEditor, ACommandTypedInLowerCaseIsStoredAndLaunchedAsTyped) {
  drive.Write("MENU.DAT", "HOME,CD \\\r\n");
  // The opening "0" can be typed as text here. After the title and two commands, the empty answer
  // and the Enter at the return question complete the entry.
  P().device.Type("0Ynotes\rgrep Foo notes.txt\rcat /etc/hostname\r\r\r");
  // These keys are read after the restart, which puts the highlight back on entry 1. One Down
  // therefore reaches the new entry 2, and Enter launches it.
  P().device.PressExtended(platform::key::DOWN);
  P().device.Type("\r");
  EXPECT_EQ(Run(), 0) << "the launch ends the program";
  EXPECT_EQ(drive.Read("MENU.DAT"), "HOME        ,CD \\\r\nNOTES       ,grep Foo notes.txt,cat /etc/hostname,X\r\n");
  // Each stored command becomes a line of its own between the fixed opening and closing lines. The
  // X line is the entry's last command, added by the return question.
  EXPECT_EQ(drive.Read("AUTOEXE.BAT"),
            "@ECHO OFF\r\nCLS\r\ngrep Foo notes.txt\r\ncat /etc/hostname\r\nX\r\necho Type X to Return to Main Menu\r\n");
}

TEST_F(InsertEditor, AfterTheRestartEntry1IsHighlightedAndTheOthersHaveMovedDown) {
  drive.Write("MENU.DAT", NumberedMenu(20));
  HighlightEntry(P().device, 12);
  P().device.Type("0Ynew\r\r\r");
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(3, 3, 14), "ENTRY 1     ");
  EXPECT_EQ(P().AttrAt(3, 3), HIGHLIGHTED);
  EXPECT_EQ(Row(14, 3, 14), "ENTRY 12    ");
  EXPECT_EQ(P().AttrAt(14, 3), BUTTON) << "the highlight has left entry 12";
  // The new entry is number 13, which opens the second page: row 3 + 12 % 12 = 3 and column 3 + 16
  // * 1 = 19. Former entry 20 becomes 21 and lands at row 3 + 20 % 12 = 11.
  EXPECT_EQ(Row(3, 19, 30), "NEW         ");
  EXPECT_EQ(P().AttrAt(3, 19), BUTTON);
  EXPECT_EQ(Row(4, 19, 30), "ENTRY 13    ") << "former entry 13 is now entry 14";
  EXPECT_EQ(Row(10, 19, 30), "ENTRY 19    ");
  EXPECT_EQ(Row(11, 19, 30), "ENTRY 20    ") << "page 2 now holds nine entries";
}

TEST_F(InsertEditor, TheConfirmationShowsTheHighlightedTitleInARedField) {
  struct Case {
    const char* name;
    std::string menu;
    int highlight;
    std::string prompt;
    std::string field;
  };
  // The field is 29 columns wide, 10 blanks, 12 for the title and 7 blanks, and so covers columns
  // 26 to 54. Cutting "A VERY LONG TITLE" to 12 leaves "A VERY LONG " with its final blank. With
  // an empty title the field looks just like that of an empty menu, so the prompt alone tells the
  // two apart.
  const std::vector<Case> cases = {
      {"a long title shows its first 12", "EDIT,EDIT\r\nA VERY LONG TITLE,X\r\n", 2, AFTER_PROMPT,
       std::string(10, ' ') + "A VERY LONG " + std::string(7, ' ')},
      {"a short title is filled to 12", "EDIT,EDIT\r\n", 1, AFTER_PROMPT,
       std::string(10, ' ') + "EDIT        " + std::string(7, ' ')},
      {"an empty-titled entry counts as 12 blanks", "A\r\n\r\nC\r\n", 2, AFTER_PROMPT, std::string(29, ' ')},
      {"an empty menu asks for the initial entry over 29 blanks", "", 1, INITIAL_PROMPT, std::string(29, ' ')},
  };
  for (const Case& c : cases) {
    for (const Key& opener : {Key("0"), INS}) {
      SCOPED_TRACE(std::string(c.name) + (opener == INS ? " (Ins)" : " (0)"));
      EditorRun run(c.menu);
      HighlightEntry(run.P().device, c.highlight);
      // No key follows the opener, so the run stops with the confirmation still on the screen.
      run.P().device.Press(opener);
      EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the editor waits for the answer";
      ExpectConfirmation(run.P(), 25, c.prompt, c.field);
      EXPECT_EQ(run.drive.Read("MENU.DAT"), c.menu) << "nothing is written before the answer";
    }
  }
}

TEST_F(InsertEditor, AnyKeyButYOrAnEmptyTitleCancelsAndRestarts) {
  struct Case {
    const char* name;
    std::string menu;
    int highlight;
    std::vector<Key> keys;  // after the opener
  };
  // Titles are left unfilled and one is in lower case on purpose: a rewrite would turn "beta" into
  // "BETA" and 8 blanks, so comparing the bytes shows even a rewrite that changes no entry.
  const std::string menu = "ALPHA,RUN A\r\nbeta\r\n";
  // The cases cancel at two stages: at the confirmation, with a single key other than Y or y, and
  // at the title, with an answer that is empty or blank. Esc while typing the title only clears
  // what was typed, so an Enter is still needed to give the empty answer.
  const std::vector<Case> cases = {
      {"N", menu, 2, {"N"}},
      {"n", menu, 2, {"n"}},
      {"Enter", menu, 2, {"\r"}},
      {"Esc", menu, 2, {"\x1b"}},
      {"blank", menu, 2, {" "}},
      {"the opener again", menu, 2, {"0"}},
      {"an extended key", menu, 2, {platform::key::Extended(platform::key::DOWN)}},
      {"empty title", menu, 2, {"Y", "\r"}},
      {"title of blanks", menu, 2, {"y", " ", " ", " ", "\r"}},
      {"title wiped with Esc", menu, 2, {"Y", "a", "b", "\x1b", "\r"}},
      {"on an empty-titled entry", "A\r\n\r\nC\r\n", 2, {"N"}},
      {"empty title on an empty-titled entry", "A\r\n\r\nC\r\n", 2, {"Y", "\r"}},
  };
  for (const Case& c : cases) {
    for (const Key& opener : {Key("0"), INS}) {
      SCOPED_TRACE(std::string(c.name) + (opener == INS ? " (Ins)" : " (0)"));
      EditorRun run(c.menu);
      HighlightEntry(run.P().device, c.highlight);
      run.P().device.Press(opener);
      for (const Key& k : c.keys) run.P().device.Press(k);
      EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT);
      EXPECT_EQ(run.drive.Read("MENU.DAT"), c.menu) << "the file is not touched";
      EXPECT_EQ(FileNames(run.drive), (std::vector<std::string>{"ALARMX.DAT", "MENU.DAT"}));
      // The highlighted entry is checked as a plain button just for the common menu. The menus
      // with an empty title pass 0, which skips that check.
      ExpectRestarted(run.P(), true, c.menu == menu ? c.highlight : 0);
      EXPECT_NE(run.Row(7, 26, 32), TITLE_TEXT) << "no input window is left on the screen";
    }
  }
}

TEST_F(InsertEditor, TheInputWindowIsABlackOnGreyBoxWithTheTitleLabel) {
  drive.Write("MENU.DAT", "ALPHA,RUN A\r\n");
  // No Enter follows "ab", so the title is still being edited and the window stays up for the
  // checks.
  P().device.Type("0Yab");
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "the script ends while the title is typed";
  const platform::HeadlessPlatform& hp = P();
  // The frame, double lines in 0 on 7.
  EXPECT_EQ(hp.CharAt(5, 21), 201);
  EXPECT_EQ(hp.CharAt(5, 59), 187);
  EXPECT_EQ(hp.CharAt(19, 21), 200);
  EXPECT_EQ(hp.CharAt(19, 59), 188);
  for (int c = 22; c <= 58; ++c) {
    EXPECT_EQ(hp.CharAt(5, c), 205) << "column " << c;
    EXPECT_EQ(hp.CharAt(19, c), 205) << "column " << c;
  }
  for (int r = 6; r <= 18; ++r) {
    EXPECT_EQ(hp.CharAt(r, 21), 186) << "row " << r;
    EXPECT_EQ(hp.CharAt(r, 59), 186) << "row " << r;
  }
  for (int r = 5; r <= 19; ++r) {
    for (const int c : {21, 59}) EXPECT_EQ(hp.AttrAt(r, c), Attribute(0, 7)) << "row " << r << " column " << c;
  }
  EXPECT_EQ(hp.AttrAt(5, 40), Attribute(0, 7));
  EXPECT_EQ(hp.AttrAt(19, 40), Attribute(0, 7));
  // Inside: blanks in 14 on 0, but for the label in 3 on 0 and the typed text in 15 on 0.
  for (int r = 6; r <= 18; ++r) {
    for (int c = 22; c <= 58; ++c) {
      // Columns 26 to 34 of row 7 are the 7 label characters and the 2 typed ones, which are
      // checked on their own below.
      if (r == 7 && c >= 26 && c <= 34) continue;
      EXPECT_EQ(hp.CharAt(r, c), ' ') << "row " << r << " column " << c;
      EXPECT_EQ(hp.AttrAt(r, c), Attribute(14, 0)) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(hp.RowText(7, 26, 32), TITLE_TEXT);
  for (int c = 26; c <= 32; ++c) EXPECT_EQ(hp.AttrAt(7, c), Attribute(3, 0)) << "column " << c;
  EXPECT_EQ(hp.RowText(7, 33, 34), "ab") << "echoed as typed";
  EXPECT_EQ(hp.AttrAt(7, 33), Attribute(15, 0));
  EXPECT_EQ(hp.AttrAt(7, 34), Attribute(15, 0));
  // The shadow keeps the characters and only the foreground's intensity bit.
  for (int r = 6; r <= 20; ++r) {
    // The shadow covers column 60 in rows 6 to 20 and row 20 from column 22, one step right of and
    // below the frame. Its attribute is the old foreground & 8 with background 0: 15 and 14 become
    // 8, while 7 becomes 0.
    EXPECT_EQ(hp.CharAt(r, 60), 178) << "row " << r;
    EXPECT_EQ(hp.AttrAt(r, 60), 8) << "row " << r;
  }
  EXPECT_EQ(hp.AttrAt(5, 60), Attribute(15, 0)) << "the shadow starts a row below the top";
  EXPECT_EQ(hp.AttrAt(21, 60), Attribute(15, 0));
  // The confirmation's last row lies just below the window, so its text is still there to show
  // that the shadow changes attributes and not characters.
  EXPECT_EQ(hp.RowText(20, 26, 31), CONFIRM_TEXT) << "row 20 keeps its characters";
  EXPECT_EQ(hp.AttrAt(20, 26), 8) << "14 on 0 becomes 8 on 0";
  EXPECT_EQ(hp.AttrAt(20, 27), 8);
  EXPECT_EQ(hp.CharAt(20, 23), 219);
  EXPECT_EQ(hp.AttrAt(20, 23), 0) << "7 on 0 becomes 0 on 0";
  EXPECT_EQ(hp.AttrAt(20, 22), 8);
  EXPECT_EQ(hp.AttrAt(20, 59), 8);
  EXPECT_EQ(hp.AttrAt(20, 21), Attribute(15, 0)) << "the bottom shadow starts a column right of the frame";
  // The cursor is shown where typing goes on.
  EXPECT_TRUE(hp.console.Screen().cursorVisible);
  EXPECT_TRUE(hp.device.Shown().cursorVisible);
  EXPECT_EQ(hp.console.Screen().cursorRow, 7);
  // The label ends at column 32 and the two letters fill 33 and 34, which leaves the cursor at 35.
  EXPECT_EQ(hp.console.Screen().cursorCol, 35);
}

TEST_F(InsertEditor, CommandLabelsFollowRowByRowAndTheReturnQuestionStandsBelowTheEmptyAnswer) {
  // No commands, some, and the most that still lead to the question. With 8 the question stands at
  // row 17, still inside the frame, whose bottom line is row 19.
  for (const int given : {0, 3, 8}) {
    SCOPED_TRACE(std::to_string(given) + " commands before the empty one");
    EditorRun run("ALPHA\r\n");
    run.P().device.Type("0Ytitle\r");
    for (int i = 1; i <= given; ++i) run.P().device.Type("cmd" + std::to_string(i) + "\r");
    run.P().device.Type("\r");
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the script ends at the return question";
    const platform::HeadlessPlatform& hp = run.P();
    EXPECT_EQ(hp.RowText(7, 33, 37), "title");
    // The loop runs one past the given commands because the empty answer has a label row too. That
    // row has no text to compare, hence the inner check.
    for (int i = 0; i <= given; ++i) {
      const int row = 8 + i;
      EXPECT_EQ(hp.RowText(row, 26, 39), COMMAND_TEXT) << "row " << row;
      EXPECT_EQ(hp.AttrAt(row, 26), Attribute(3, 0)) << "row " << row;
      EXPECT_EQ(hp.AttrAt(row, 39), Attribute(3, 0)) << "row " << row;
      if (i < given) {
        EXPECT_EQ(hp.RowText(row, 40, 43), "cmd" + std::to_string(i + 1));
        EXPECT_EQ(hp.AttrAt(row, 40), Attribute(15, 0)) << "row " << row;
      }
    }
    // Labels start at row 8 and the empty answer takes row 8 + given, so the question comes one
    // row lower. With 3 commands the empty answer is at row 11 and the question at row 12.
    const int questionRow = 9 + given;
    EXPECT_EQ(hp.RowText(questionRow, 24, 53), QUESTION_TEXT);
    EXPECT_EQ(hp.RowText(questionRow, 22, 23), "  ");
    EXPECT_EQ(hp.AttrAt(questionRow, 24), Attribute(15, 0));
    EXPECT_TRUE(hp.console.Screen().cursorVisible);
    EXPECT_EQ(hp.console.Screen().cursorRow, questionRow);
    EXPECT_EQ(hp.console.Screen().cursorCol, 54);
  }
}

TEST_F(InsertEditor, NineCommandsFillRows8To16) {
  drive.Write("MENU.DAT", "ALPHA\r\n");
  // The ninth command is left without its Enter. Ending it would start the update at once and draw
  // the notice over these rows.
  P().device.Type("0Yt\r1\r2\r3\r4\r5\r6\r7\r8\r9");
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  for (int row = 8; row <= 16; ++row) {
    EXPECT_EQ(Row(row, 26, 40), COMMAND_TEXT + std::to_string(row - 7)) << "row " << row;
  }
  // Row 17 would hold the next label or the question. It must be blank across the 37 columns
  // inside the frame.
  EXPECT_EQ(Row(17, 22, 58), std::string(37, ' '));
  EXPECT_EQ(P().console.Screen().cursorRow, 16);
  EXPECT_EQ(P().console.Screen().cursorCol, 41);
}

TEST_F(InsertEditor, TheUpdateNoticeShowsWhileTheFileIsWritten) {
  drive.Write("MENU.DAT", "ALPHA\r\n");
  P().device.Type("0Ynew\r\r\r");
  // The program may run on for one second after the last key. That is enough to write the file and
  // draw the notice but shorter than the two-second wait, so the run ends with the notice showing.
  P().device.SetGraceAfterScript(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "stopped in the wait before the restart";
  EXPECT_EQ(drive.Read("MENU.DAT"), "ALPHA       \r\nNEW         ,X\r\n") << "written before the wait";
  const platform::HeadlessPlatform& hp = P();
  EXPECT_EQ(hp.CharAt(10, 21), 201);
  EXPECT_EQ(hp.CharAt(10, 59), 187);
  EXPECT_EQ(hp.CharAt(15, 21), 200);
  EXPECT_EQ(hp.CharAt(15, 59), 188);
  for (int c = 22; c <= 58; ++c) {
    EXPECT_EQ(hp.CharAt(10, c), 205) << "column " << c;
    EXPECT_EQ(hp.CharAt(15, c), 205) << "column " << c;
    EXPECT_EQ(hp.AttrAt(10, c), Attribute(0, 3)) << "column " << c;
  }
  for (int r = 10; r <= 15; ++r) {
    EXPECT_EQ(hp.AttrAt(r, 21), Attribute(0, 3)) << "row " << r;
    EXPECT_EQ(hp.AttrAt(r, 59), Attribute(0, 3)) << "row " << r;
  }
  EXPECT_EQ(hp.CharAt(12, 21), 186);
  // Inside: blanks in 0 on 0 around the two busy lines in 15 on 0.
  EXPECT_EQ(hp.RowText(12, 28, 54), BUSY_TEXT_1);
  EXPECT_EQ(hp.RowText(13, 28, 53), BUSY_TEXT_2);
  for (int r = 11; r <= 14; ++r) {
    for (int c = 22; c <= 58; ++c) {
      const bool busy = (r == 12 && c >= 28 && c <= 54) || (r == 13 && c >= 28 && c <= 53);
      EXPECT_EQ(hp.AttrAt(r, c), busy ? Attribute(15, 0) : Attribute(0, 0)) << "row " << r << " column " << c;
      if (!busy) {
        EXPECT_EQ(hp.CharAt(r, c), ' ') << "row " << r << " column " << c;
      }
    }
  }
  // The shadow falls on the input window below and on the already shadowed column 60.
  for (int r = 11; r <= 16; ++r) EXPECT_EQ(hp.AttrAt(r, 60), 8) << "row " << r;
  EXPECT_EQ(hp.AttrAt(16, 30), 8) << "the input window's 14 on 0";
  EXPECT_EQ(hp.CharAt(16, 59), 186);
  EXPECT_EQ(hp.AttrAt(16, 59), 0) << "the input window's frame in 0 on 7";
  EXPECT_EQ(hp.AttrAt(17, 30), Attribute(14, 0)) << "below the shadow the input window is as it was";
  // With no commands given the question stands at row 9, directly above the notice's top line at
  // row 10.
  EXPECT_EQ(hp.RowText(9, 24, 53), QUESTION_TEXT) << "the input window above the notice stays";
  EXPECT_FALSE(hp.console.Screen().cursorVisible);
  EXPECT_FALSE(hp.device.Shown().cursorVisible);
}

TEST_F(InsertEditor, TheProgramRestartsTwoSecondsAfterTheFileIsWritten) {
  // The two values bracket the wait from either side, so one that is clearly too short or too long
  // fails one of them.
  for (const double grace : {1.9, 2.1}) {
    SCOPED_TRACE(grace);
    EditorRun run("ALPHA\r\n");
    run.P().device.Type("0Ynew\r\r\r");
    run.P().device.SetGraceAfterScript(grace);
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    if (grace < 2) {
      EXPECT_EQ(run.Row(12, 28, 54), BUSY_TEXT_1) << "still waiting";
    } else {
      ExpectRestarted(run.P(), true, 0);
    }
  }
}

TEST_F(InsertEditor, AFullTableIsRefusedAndTheNextKeyRestarts) {
  // 70 lines load as 60 entries; the ten after them stay in the file as well.
  for (const int lines : {60, 70}) {
    for (const Key& opener : {Key("0"), INS}) {
      SCOPED_TRACE(std::to_string(lines) + (opener == INS ? " lines, Ins" : " lines, 0"));
      {
        EditorRun run(NumberedMenu(lines));
        HighlightEntry(run.P().device, 2);
        run.P().device.Press(opener);
        EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT) << "the notice waits for a key";
        for (int i = 0; i < 3; ++i) {
          const std::string line = MENU_FULL_LINES[i];
          EXPECT_EQ(run.Row(18 + i, 25, 25 + static_cast<int>(line.size()) - 1), line) << "row " << 18 + i;
        }
        EXPECT_NE(run.Row(7, 26, 32), TITLE_TEXT) << "no input window";
        EXPECT_EQ(run.drive.Read("MENU.DAT"), NumberedMenu(lines));
      }
      {
        EditorRun run(NumberedMenu(lines));
        HighlightEntry(run.P().device, 2);
        run.P().device.Press(opener);
        // Y would confirm an insertion if the editor were asking. Here it must count as any other
        // key and just dismiss the notice.
        run.P().device.Type("Y");
        EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT);
        EXPECT_EQ(run.drive.Read("MENU.DAT"), NumberedMenu(lines)) << "byte for byte as it was";
        EXPECT_EQ(FileNames(run.drive), (std::vector<std::string>{"ALARMX.DAT", "MENU.DAT"}));
        ExpectRestarted(run.P(), true, 2);
        // Entry 60 stands at row 3 + 59 % 12 = 14 and column 3 + 16 * 4 = 67, the last place of
        // the fifth page. It shows that the table is still full after the restart.
        EXPECT_EQ(run.Row(14, 67, 78), "ENTRY 60    ");
      }
    }
  }
}

TEST_F(InsertEditor, AReadOnlyMenuFileGivesTheFatalNoticeAndStaysAsItWas) {
  const std::string menu = "alpha,run a\r\n";
  drive.Write("MENU.DAT", menu);
  // An ASSERT, because without the read-only mode the insertion would succeed and the checks below
  // would say nothing about the failure.
  ASSERT_EQ(chmod((std::filesystem::path(drive.Path()) / "MENU.DAT").c_str(), 0444), 0);
  // The dialogue is answered to its end, since the file's mode matters only once the new menu is
  // written.
  P().device.Type("0Ynew\r\r\r");
  EXPECT_EQ(Run(), FATAL_EXIT_STATUS);
  EXPECT_EQ(Row(1, 1, 72), FATAL_TEXT);
  EXPECT_EQ(Row(2, 1, 21), " Error occurred:  75 ");
  // The title is still in lower case and unfilled, so the failed update has not even partly
  // rewritten the file.
  EXPECT_EQ(drive.Read("MENU.DAT"), menu);
  EXPECT_EQ(FileNames(drive), (std::vector<std::string>{"ALARMX.DAT", "MENU.DAT"})) << "nothing left over";
}

}  // namespace
}  // namespace menu
