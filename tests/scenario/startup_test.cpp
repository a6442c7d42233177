// The start-up sequence: configuration, alarm settings, the row 24 banner, the state of the
// screen it leaves, and where its errors go.
#include <sys/stat.h>

#include <algorithm>

#include "menu/core/fatal_error.h"
#include "menu/core/startup.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;

// Checks the start-up steps one at a time and then as a whole. The first tests call the reading
// and drawing functions directly on a MenuState: the configuration supplies the home directory,
// which the alarm settings need to find their file, and the settings decide the banner. The later
// ones run the complete program with scripted keys and inspect the screen, the exit status and the
// files left behind. A script that runs out while the program waits for a key ends the run with
// STOPPED_BY_SCRIPT.
class Startup : public MenuScenario {};

TEST_F(Startup, TheConfigurationGivesTheHomeDirectoryEndingInABackslash) {
  struct Case {
    const char* name;
    const char* contents;  // of \QUORRAX.CFG; nullptr: no file
    const char* homeDir;
  };
  for (const Case& c : {
           Case{"folder", "C:\\MENU\r\n\r\n", "C:\\MENU\\"},
           Case{"folder with backslash", "C:\\MENU\\\r\n\r\n", "C:\\MENU\\"},
           Case{"drive only", "C:\r\n", "C:\\"},
           Case{"empty file", "", "\\"},
           Case{"line 1 only, no line end", "C:\\UM", "C:\\UM\\"},
           Case{"four lines", "C:\\UM\r\nx\r\ny\r\nz\r\n", "C:\\UM\\"},
           Case{"lone line feeds", "D:\\APPS\nrest\n", "D:\\APPS\\"},
           Case{"no file", nullptr, ""},
       }) {
    // Clears away the file of the case before, so that the case without contents really finds
    // none; removing an absent file is no error.
    std::filesystem::remove(std::filesystem::path(drive.Path()) / "QUORRAX.CFG");
    if (c.contents) drive.Write("QUORRAX.CFG", c.contents);
    MenuState state;
    ReadConfiguration(state, P().Get());
    EXPECT_EQ(state.homeDir, c.homeDir) << c.name;
    // File number 1 must be free again after every case, the one without a file included.
    EXPECT_FALSE(P().dos.IsOpen(1)) << c.name;
  }
}

TEST_F(Startup, TheConfigurationIsFoundInTheRootWhateverTheCaseOfItsName) {
  drive.Write("quorrax.cfg", "C:\\UM\r\n");
  // The current folder is moved off the root first, so a lookup relative to it would miss the
  // file.
  GoTo("OTHER");
  MenuState state;
  ReadConfiguration(state, P().Get());
  EXPECT_EQ(state.homeDir, "C:\\UM\\");
}

TEST_F(Startup, AlarmSettingsAreCreatedWhenMissingAndReadLineByLine) {
  drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
  std::filesystem::create_directory(std::filesystem::path(drive.Path()) / "UM");
  MenuState state;
  // Must come before the alarm settings are read: it fills homeDir, which places ALARMX.DAT in UM.
  ReadConfiguration(state, P().Get());
  ReadAlarmSettings(state, P().Get());
  EXPECT_TRUE(drive.Exists("UM/ALARMX.DAT"));
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), "");
  EXPECT_EQ(state.alarm.alarmStatus, "");

  // The order of the lines is fixed: date, time, time as shown, status, event file.
  drive.Write("UM/ALARMX.DAT", "12-22-2026\r\n07:30\r\n07:30a\r\nALARM\r\nEVENT.BAT\r\n");
  ReadAlarmSettings(state, P().Get());
  EXPECT_EQ(state.alarm.alarmDate, "12-22-2026");
  EXPECT_EQ(state.alarm.alarmTime, "07:30");
  EXPECT_EQ(state.alarm.alarmTimeText, "07:30a");
  EXPECT_EQ(state.alarm.alarmStatus, "ALARM");
  EXPECT_EQ(state.alarm.eventFile, "EVENT.BAT");
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), "12-22-2026\r\n07:30\r\n07:30a\r\nALARM\r\nEVENT.BAT\r\n")
      << "an existing file is left unchanged";

  // A fresh state, since the first one still holds five values; lines the file lacks must come out
  // empty.
  MenuState shortFile;
  drive.Write("UM/ALARMX.DAT", "01-02-2027\r\n13:05\r\n");
  ReadConfiguration(shortFile, P().Get());
  ReadAlarmSettings(shortFile, P().Get());
  EXPECT_EQ(shortFile.alarm.alarmTime, "13:05");
  EXPECT_EQ(shortFile.alarm.alarmTimeText, "");
  EXPECT_EQ(shortFile.alarm.eventFile, "");
}

TEST_F(Startup, TheDaysAlarmOrEventIsMarkedOnRow24) {
  struct Case {
    const char* name;
    const char* date;
    const char* status;
    int column;  // 0: no banner
    const char* label;
  };
  // The scenario's today is 12-22-2026. The status must match in upper case, and text after the
  // date does not prevent a match. Alarm and event have different columns.
  for (const Case& c : {
           Case{"alarm today", "12-22-2026", "ALARM", 24, " ALARM: "},
           Case{"event today", "12-22-2026", "EVENT", 42, " EVENT: "},
           Case{"alarm yesterday", "12-21-2026", "ALARM", 0, ""},
           Case{"lower case status", "12-22-2026", "alarm", 0, ""},
           Case{"off", "12-22-2026", "OFF", 0, ""},
           Case{"date with more after it", "12-22-2026 x", "EVENT", 42, " EVENT: "},
       }) {
    MenuState state;
    state.alarm = AlarmSettings{c.date, "07:30", "07:30a", c.status, ""};
    // Wipes the banner of the case before, which would otherwise show in the cases that expect an
    // empty row.
    P().console.WriteScreen(platform::ScreenState::BlankImage());
    ShowAlarmBanner(state, P().Get());
    if (c.column == 0) {
      EXPECT_EQ(Row(24), std::string(80, ' ')) << c.name;
      continue;
    }
    // The label takes 8 cells and "07:30a]" takes 7, so the text spans 15 cells: columns 24 to 38
    // for an alarm.
    EXPECT_EQ(Row(24, c.column, c.column + 14), std::string(c.label) + "07:30a]") << c.name;
    for (int col = c.column; col < c.column + 8; ++col) EXPECT_EQ(P().AttrAt(24, col), Attribute(12, 0)) << c.name;
    for (int col = c.column + 8; col < c.column + 14; ++col) EXPECT_EQ(P().AttrAt(24, col), Attribute(15, 0)) << c.name;
    // The closing bracket is written with equal foreground and background, so it is in the row's
    // text but cannot be seen.
    EXPECT_EQ(P().AttrAt(24, c.column + 14), Attribute(0, 0)) << c.name;
  }
}

TEST(MonthTable, HoldsTheMonthsInOrderWithNamesOfNineCharacters) {
  MenuState state;
  FillMonthTable(state);
  EXPECT_EQ(state.monthTable[1].name, "JANUARY  ");
  EXPECT_EQ(state.monthTable[2].days, 28);
  EXPECT_EQ(state.monthTable[5].name, "MAY      ");
  EXPECT_EQ(state.monthTable[9].name, "SEPTEMBER");
  EXPECT_EQ(state.monthTable[12].days, 31);
  int days = 0;
  // The total also covers the months not checked one by one; 365 fits February's 28 days.
  for (int m = 1; m <= 12; ++m) days += state.monthTable[m].days;
  EXPECT_EQ(days, 365);
  EXPECT_EQ(state.monthTable[0].name, "") << "index 0 is not used";
}

TEST_F(Startup, TheWholeSequenceRunsToTheMainLoop) {
  drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
  // Dated with the scenario's today, so that the full run has a banner to draw.
  drive.Write("UM/ALARMX.DAT", "12-22-2026\r\n07:30\r\n07:30a\r\nALARM\r\n\r\n");
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "the main loop waits for keys";
  const platform::ScreenState& shown = P().device.Shown();
  EXPECT_FALSE(shown.cursorVisible);
  EXPECT_EQ(shown.border, START_BORDER_COLOR);
  EXPECT_EQ(P().RowText(24, 24, 38), " ALARM: 07:30a]");
  EXPECT_TRUE(drive.Exists("UM/MENU.DAT")) << "an empty menu file is made in the home directory";
}

TEST_F(Startup, FunctionKeyTwoOpensTheAlarmSettingsFromTheMainScreen) {
  P().device.Pause(1);
  // Function keys have consecutive codes, so F1 + 1 is F2.
  P().device.PressExtended(platform::key::F1 + 1);
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "the dialog waits in its date field";
  EXPECT_EQ(Row(9, 16, 16), "\xC9");
  EXPECT_EQ(Row(11, 26, 48), "ALARM DATE IS SET FOR: ");
}

TEST_F(Startup, FunctionKeyThreeOpensTheCalendarAndAnyOtherKeyClosesIt) {
  P().device.Pause(1);
  P().device.PressExtended(platform::key::F1 + 2);
  P().device.Pause(1);
  P().device.Type("x");
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  const std::vector<std::string>& log = P().soundLog;
  // The final screen is the main one again, so the logged tone is what shows that the calendar was
  // opened at all.
  EXPECT_NE(std::find(log.begin(), log.end(), "tone 1203 0.05"), log.end()) << "the calendar's sweep";
  EXPECT_EQ(P().RowText(24, 25, 36), "ALARMS: NONE") << "the main screen after the restart";
  EXPECT_EQ(P().RowText(3, 34, 42), std::string(9, static_cast<char>(223))) << "the page tab again, no calendar title";
}

TEST_F(Startup, AnErrorBeforeTheFatalHandlerEndsWithThePlatformsReport) {
  // The named folder does not exist, which stops the start-up before the fatal handler is in
  // force.
  drive.Write("QUORRAX.CFG", "C:\\NOPE\r\n\r\n");
  const int status = Run();
  // At this stage the exit status is the error number itself, the same one that row 2 shows.
  EXPECT_EQ(status, 76);
  const std::string row2 = Row(2);
  EXPECT_EQ(row2.substr(0, 20), "Error 76 at pgm-ctr:");
  // The label fills 20 characters and a blank follows, so the number starts at index 21; stol
  // stops at the first character that is not a digit.
  const long place = std::stol(row2.substr(21));
  // A place is the source unit times 10000 plus a position within it: 200123 would be position 123
  // in unit 20.
  EXPECT_EQ(place / 10000, 20) << "the place names the start-up's source unit: " << place;
  EXPECT_GT(place % 10000, 0);
}

TEST_F(Startup, AnErrorAfterTheFatalHandlerShowsTheNoticeAndEndsTheProgram) {
  drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
  drive.Write("UM/MENU.DAT", "EDITOR,EDIT\r\n");
  GoTo("UM");
  // Read-only for everyone, so that the failure comes when the program opens its menu file, after
  // the handler has been set.
  ASSERT_EQ(chmod((std::filesystem::path(drive.Path()) / "UM/MENU.DAT").c_str(), 0444), 0);
  GoTo("");
  const int status = Run();
  // Once the handler is in force the program ends with one fixed status, and the error number
  // appears only on the screen.
  EXPECT_EQ(status, FATAL_EXIT_STATUS);
  EXPECT_EQ(Row(1, 1, 72), FATAL_MESSAGE);
  const std::string row2 = Row(2);
  EXPECT_EQ(row2.substr(0, 26), " Error occurred:  75  at  ");
  // The place has no fixed width, so its end is sought as the next blank after the 26 characters
  // of the label.
  const std::size_t end = row2.find(' ', 26);
  const long place = std::stol(row2.substr(26, end - 26));
  EXPECT_EQ(place / 10000, 30) << "the menu file's source unit: " << place;
  EXPECT_EQ(row2.substr(end), std::string(80 - end, ' ')) << "the line ends with a blank";
  EXPECT_EQ(Row(3), std::string(80, ' '));
  const platform::ScreenState& shown = P().device.Shown();
  EXPECT_EQ(shown.border, 0);
  EXPECT_EQ(shown.cursorRow, 3);
  EXPECT_EQ(shown.cursorCol, 1);
  EXPECT_EQ(shown.Attr(1, 1), Attribute(15, 0)) << "cleared in the colours in force at the error";
  // The handler must also leave no file open, though the error arose while working on one.
  EXPECT_FALSE(P().dos.IsOpen(1));
}

}  // namespace
}  // namespace menu
