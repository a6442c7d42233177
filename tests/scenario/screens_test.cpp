// The help viewer and the screen blanker, run from the main screen.
#include <algorithm>
#include <sstream>

#include "menu/core/fatal_error.h"
#include "menu/screens/blanker.h"
#include "menu/screens/help_viewer.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
namespace key = platform::key;

// Scripts keys, clicks and idle time on a headless platform, runs the whole menu program against
// them, and then inspects the screen, border, cursor and sound log left behind. Files and script
// must be in place before Run, which returns either the program's exit status or STOPPED_BY_SCRIPT
// when the script runs out first. Tests use the latter to freeze a screen at a chosen moment. The
// help tests read numbered text generated here, so a row shows at once which line of the file it
// came from.
std::string HelpFile(int lines) {
  std::ostringstream text;
  for (int i = 1; i <= lines; ++i) text << (i % 10 == 1 ? "-HEADING " : "line ") << i << "\r\n";
  return text.str();
}

class Help : public MenuScenario {
 protected:
  // The configuration names C:\UM, so the menu data and the help file of these tests live in UM,
  // while the Blanker tests keep MENU.DAT in the root.
  void SetUp() override {
    drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
    drive.Write("UM/MENU.DAT", "EDITOR,EDIT\r\n");
  }
  // Row r of the screen as shown, without trailing blanks.
  std::string Shown(int r) {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(P().device.Shown().Char(r, c));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(Help, PagesThroughTheFileWithHeadingsInWhite) {
  struct Case {
    int lines;
    int pauses;  // keys the viewer waits for, the last one after the end
  };
  for (const Case& c : {Case{0, 1}, Case{5, 1}, Case{20, 1}, Case{21, 2}, Case{42, 2}, Case{43, 3}}) {
    SCOPED_TRACE(c.lines);
    drive.Write("UM/QUORRAX.HLP", HelpFile(c.lines));
    platform::HeadlessPlatform& hp = P();
    hp.device.PressExtended(key::F1);
    for (int i = 0; i < c.pauses; ++i) {
      hp.device.Pause(1);
      hp.device.Type("k");
    }
    hp.device.Pause(1);
    hp.device.Type("\x1b");  // back on the main screen after the restart: the exit
    // Status 0 also checks the number of pauses: with one more than expected, the escape would
    // only leave the viewer and the script would run out in the main loop.
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string>& log = hp.soundLog;
    EXPECT_NE(std::find(log.begin(), log.end(), "tone 300 1"), log.end()) << "the chirp";
  }
}

TEST_F(Help, ShowsLinesAfterThreeBlanksAndPausesBeforeLine21) {
  drive.Write("UM/QUORRAX.HLP", HelpFile(21));
  P().device.PressExtended(key::F1);
  P().device.Pause(1);
  // The script ends at the first pause: the first page is on the screen.
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  const platform::ScreenState& shown = P().device.Shown();
  EXPECT_EQ(Shown(1), "   -HEADING 1");
  EXPECT_EQ(shown.Attr(1, 4), Attribute(15, 7));
  EXPECT_EQ(Shown(2), "   line 2");
  EXPECT_EQ(shown.Attr(2, 4), Attribute(0, 7));
  EXPECT_EQ(Shown(20), "   line 20");
  EXPECT_EQ(Shown(21), "");
  // The shift drops the foreground and leaves the background colour of the last cell, far from any
  // text.
  EXPECT_EQ(shown.Attr(25, 80) >> 4, 7) << "the whole screen is light grey";
  EXPECT_EQ(shown.border, 4);
  EXPECT_EQ(shown.cursorRow, 22);
}

TEST_F(Help, TheNextPageStartsWithTwoEmptyLines) {
  drive.Write("UM/QUORRAX.HLP", HelpFile(21));
  P().device.PressExtended(key::F1);
  P().device.Pause(1);
  P().device.Type("k");
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Shown(1), "");
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(Shown(3), "   -HEADING 21");
  EXPECT_EQ(P().device.Shown().Attr(3, 4), Attribute(15, 7));
}

TEST_F(Help, APressOfTheMouseTurnsThePage) {
  drive.Write("UM/QUORRAX.HLP", HelpFile(21));
  P().device.PressExtended(key::F1);
  P().device.Pause(1);
  // Stands in for the "k" of the test above and must lead to the same page.
  P().device.Click(12, 40);
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Shown(3), "   -HEADING 21");
}

TEST_F(Help, EscapeAtAPauseLeavesAtOnce) {
  // 60 lines would need three keys to page through, so a single escape that reaches the main
  // screen shows that the remaining pages are skipped.
  drive.Write("UM/QUORRAX.HLP", HelpFile(60));
  P().device.PressExtended(key::F1);
  P().device.Pause(1);
  P().device.Type("\x1b");  // at the first pause
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "back in the main loop";
  EXPECT_EQ(P().device.Shown().border, 32) << "the restart drew the main screen again";
  EXPECT_EQ(P().RowText(3, 3, 14), "EDITOR      ");
}

TEST_F(Help, AMissingHelpFileIsAFatalError53) {
  // No help file is written in this test, and SetUp does not supply one.
  P().device.PressExtended(key::F1);
  EXPECT_EQ(Run(), FATAL_EXIT_STATUS);
  EXPECT_EQ(Row(1, 1, 72), FATAL_MESSAGE);
  EXPECT_EQ(Row(2, 1, 21), " Error occurred:  53 ");
}

class Blanker : public MenuScenario {
 protected:
  void SetUp() override { drive.Write("MENU.DAT", "EDITOR,EDIT\r\n"); }
};

TEST_F(Blanker, AfterFifteenIdleMinutesTheNoticeShowsThenTheScreenGoesBlack) {
  P().device.SetGraceAfterScript(0);
  // 905 seconds lie past the limit but still within the first notice; the tests of the black
  // screen wait 926.
  P().device.Pause(900 + 5);  // the notice after more than 900 seconds
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  // The script ended during the first notice.
  EXPECT_EQ(Row(13, 16, 65), BLANKER_LINES[1]);
  EXPECT_EQ(Row(14, 16, 65), BLANKER_LINES[2]);
  EXPECT_EQ(P().AttrAt(13, 20), Attribute(15, 4));
  // 0xC9 is the upper left corner of a double frame in the PC character set, one column left of
  // the notice's text.
  EXPECT_EQ(Row(11, 15, 15), "\xC9");
  EXPECT_EQ(P().AttrAt(11, 15), Attribute(14, 4));
}

TEST_F(Blanker, TheBlackScreenStaysUntilAKeyWhichOnlyRestarts) {
  P().device.Pause(901 + 20 + 5);
  P().device.PressExtended(key::DOWN);  // restores the menu, does not move the highlight
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(P().device.Shown().border, 32);
  // Had the DOWN key reached the menu, the highlight would have left this entry.
  EXPECT_EQ(P().AttrAt(3, 3), Attribute(14, 0, true)) << "entry 1 is highlighted";
  const std::vector<std::string>& log = P().soundLog;
  // An exact count: two notices of three chirps each come before the black screen.
  EXPECT_EQ(std::count(log.begin(), log.end(), "tone 300 1"), 6) << "three chirps for each notice";
}

TEST_F(Blanker, WhileBlackTheScreenIsBlankWithABlackBorder) {
  P().device.Pause(901 + 20 + 5);
  P().device.SetGraceAfterScript(0);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  const platform::ScreenState& shown = P().device.Shown();
  EXPECT_EQ(shown.border, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(P().RowText(row), std::string(80, ' ')) << row;
  // Blank text looks the same on any background, so the colour is checked apart from the
  // characters.
  EXPECT_EQ(shown.Attr(12, 40), Attribute(14, 0));
}

TEST_F(Blanker, EscapeDuringTheNoticeRestartsAtOnce) {
  // Three seconds past the limit, so both keys, one second apart, arrive while the first notice is
  // up.
  P().device.Pause(903);
  P().device.Type("a");  // dropped
  P().device.Pause(1);
  P().device.Type("\x1b");
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(P().device.Shown().border, 32);
  EXPECT_EQ(P().RowText(3, 3, 14), "EDITOR      ");
  const std::vector<std::string>& log = P().soundLog;
  EXPECT_EQ(std::count(log.begin(), log.end(), "tone 300 1"), 3) << "only the first notice was shown";
}

TEST_F(Blanker, AnIdleTimeAcrossMidnightStillBlanks) {
  // The limit is reached 900 seconds later at 00:05, when the time of day has fallen from 85800
  // seconds to 300; a plain difference would be negative and never reach the limit.
  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 23, 50, 0, 0});
  P().device.Pause(901 + 20 + 5);
  P().device.SetGraceAfterScript(0);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(P().device.Shown().border, 0) << "blanked at 00:05";
}

}  // namespace
}  // namespace menu
