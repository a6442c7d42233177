// The alarm and event settings dialog and the activation, run as a user would meet them.
#include <algorithm>

#include "menu/clock/alarm_activation.h"
#include "menu/clock/alarm_settings.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
namespace key = platform::key;

// The tests queue keys and pauses on a scripted device, then let the whole menu run or call the
// dialog directly, and check the screen, the sound log and ALARMX.DAT. The clock starts at 10:30
// in the morning of 12-22-2026, so settings with that date and minute are due at once. Run() gives
// STOPPED_BY_SCRIPT when the script runs out and 0 when the program ends by itself. Lines builds
// both the stored settings and the expected file: date, time, time with its letter, status, event
// file.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// QUORRAX.CFG makes C:\UM the menu's folder, so the settings are read from and saved to
// UM/ALARMX.DAT. Settings must come before Run().
class AlarmScenario : public MenuScenario {
 protected:
  void SetUp() override {
    drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
    drive.Write("UM/MENU.DAT", "EDITOR,EDIT\r\n");
  }
  void Settings(const std::vector<std::string>& lines) { drive.Write("UM/ALARMX.DAT", Lines(lines)); }
  // Only queues the input; the dialog opens during Run(). The pause lets the main screen come up
  // first, and F1 + 1 is F2, as the PC's function key codes follow one another.
  void OpenDialog() {
    P().device.Pause(0.5);
    P().device.PressExtended(key::F1 + 1);
  }
};

TEST_F(AlarmScenario, AFreshDialogShowsTheDefaultsAndEnterEverywhereSavesThem) {
  OpenDialog();
  // One Enter each for date, time and status.
  P().device.Type("\r\r\r");
  P().device.Pause(0.1);
  // The grace lets the program go on for a moment after the last scripted event, so that the saved
  // state is on the screen when it is stopped.
  P().device.SetGraceAfterScript(0.2);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(11, 48, 59), " XX-XX-XXXX ");
  EXPECT_EQ(Row(12, 48, 55), " 00:00a ");
  EXPECT_EQ(Row(13, 49, 51), "OFF");
  EXPECT_EQ(Row(15, 30, 57), ALARM_INACTIVE);
  EXPECT_EQ(P().AttrAt(11, 50), Attribute(11, 0));
  EXPECT_EQ(Row(11, 26, 48), DATE_PROMPT);
  EXPECT_EQ(P().AttrAt(11, 26), Attribute(14, 0));
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines({"XX-XX-XXXX", "00:00", "00:00a", "OFF", ""}));
}

TEST_F(AlarmScenario, TheValuesTypedAreSavedAndTheDaysMarkerFollowsTheRestart) {
  Settings({"01-01-2026", "07:30", "07:30a", "OFF", ""});
  OpenDialog();
  P().device.Type("12222026");  // the date field ends by itself
  P().device.Type("0915p");     // so does the time field
  // One letter is enough for the status: "a" is saved as ALARM. The time is saved twice, 0915p as
  // 21:15 (9 + 12) and as 09:15p.
  P().device.Type("a\r");
  P().device.Pause(2);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines({"12-22-2026", "21:15", "09:15p", "ALARM", ""}));
  EXPECT_EQ(Row(24, 24, 38), " ALARM: 09:15p]") << "the restart shows today's alarm";
}

// A name typed without an extension gets .BAT and is put in capitals; an empty answer keeps the
// stored name. With no stored name either, there is nothing to run and the status falls back to
// OFF.
TEST_F(AlarmScenario, AnEventAsksForItsBatchFile) {
  struct Case {
    const char* stored;  // event file line
    const char* typed;
    const char* status;
    const char* file;
  };
  for (const Case& c : {Case{"", "backup", "EVENT", "BACKUP.BAT"}, Case{"", "backup.bat", "EVENT", "BACKUP.BAT"},
                        Case{"OLD.BAT", "", "EVENT", "OLD.BAT"}, Case{"", "", "OFF", ""}}) {
    SCOPED_TRACE(c.typed);
    Settings({"12-22-2026", "23:00", "11:00p", "OFF", c.stored});
    platform::TempFolder unused;
    MenuState state;
    state.homeDir = "C:\\UM\\";
    // The dialog is called directly and works on the state it is given, so the state carries the
    // same values as the file.
    state.alarm = AlarmSettings{"12-22-2026", "23:00", "11:00p", "OFF", c.stored};
    P().device.Type("\r\re\r");
    P().device.Type(std::string(c.typed) + "\r");
    P().device.Pause(2);
    // The dialog leaves by throwing Restart once the settings are saved, so the file can be
    // checked right after.
    EXPECT_THROW(EditAlarmSettings(state, P().Get()), platform::Restart);
    EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines({"12-22-2026", "23:00", "11:00p", c.status, c.file}));
  }
}

// 19:45 loses twelve hours and gets a p, but the ends of the range differ from usual writing: the
// hour after midnight stays 00, and 12:00 gets an a.
TEST_F(AlarmScenario, StoredTimesAreShownInTwelveHourForm) {
  for (const auto& [stored, shown] : std::vector<std::pair<std::string, std::string>>{
           {"07:30", "07:30a"}, {"19:45", "07:45p"}, {"00:15", "00:15a"}, {"12:00", "12:00a"}}) {
    EXPECT_EQ(TwelveHourText(stored), shown) << stored;
  }
}

// ALARMX.DAT is the user's to edit: whatever it holds, the dialog opens, a typed date and time
// end their fields, and the settings are saved.
TEST_F(AlarmScenario, AnyStoredSettingsCanBeEditedAndSaved) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a one-character time", {"12-22-2026", "7", "07a", "ALARM", ""}},
      {"an empty time line before others", {"12-22-2026", "", "", "ALARM"}},
      {"a date longer than its field", {"12-22-2026-and-more", "07:30", "07:30a", "OFF", ""}},
      {"a long date without dashes", {std::string(300, '1'), "07:30", "07:30a", "OFF", ""}},
      {"an hour and minutes out of range", {"12-22-2026", "99:99", "87:99p", "EVENT", "X.BAT"}},
      {"a time longer than its field", {"12-22-2026", "07:30:00 and more", "07:30a", "OFF", ""}},
      {"binary junk", {"\x01\x02\xff", "\xff\xfe", "\x1b[2J", "ALARM", "\x7f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuState state;
    state.homeDir = "C:\\UM\\";
    state.alarm = AlarmSettings{};
    // In the order of the file's lines. A case with fewer than five lines leaves the remaining
    // fields at their defaults.
    std::string* fields[] = {&state.alarm.alarmDate, &state.alarm.alarmTime, &state.alarm.alarmTimeText,
                             &state.alarm.alarmStatus, &state.alarm.eventFile};
    for (std::size_t i = 0; i < c.lines.size(); ++i) *fields[i] = c.lines[i];
    // The next day's date, which no case has stored, so a match can only come from what was typed.
    P().device.Type("12232026");
    P().device.Type("0915p");
    P().device.Type("off\r");
    P().device.Pause(2);
    EXPECT_THROW(EditAlarmSettings(state, P().Get()), platform::Restart);
    const std::string saved = drive.Read("UM/ALARMX.DAT");
    // Only the first four lines are compared, because the event file line differs from case to
    // case.
    EXPECT_TRUE(saved.starts_with(Lines({"12-23-2026", "21:15", "09:15p", "OFF"}))) << saved;
  }
}

TEST_F(AlarmScenario, AnUnknownStatusIsAskedAgain) {
  OpenDialog();
  P().device.Type("\r\r");
  P().device.Type("maybe\r");
  P().device.Pause(0.5);
  P().device.SetGraceAfterScript(0.1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(13, 49, 57), std::string(9, ' ')) << "the status field is empty again";
  // A missing file and an empty one both count as nothing saved.
  EXPECT_FALSE(drive.Exists("UM/ALARMX.DAT") && !drive.Read("UM/ALARMX.DAT").empty());
}

TEST_F(AlarmScenario, ADueAlarmRingsUntilAKeyThenIsTurnedOff) {
  Settings({"12-22-2026", "10:31", "10:31a", "ALARM", "WAKE.BAT"});
  P().device.Pause(65);  // 10:30 -> 10:31
  P().device.Type("x");
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  // Turning the alarm off writes four lines: the event file's line is dropped, WAKE.BAT with it.
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines({"12-22-2026", "10:31", "10:31a", "OFF"}));
  const std::vector<std::string>& log = P().soundLog;
  // A cycle is a high and a low tone of 0.65 ticks each. At 18.2 ticks a second, 1.3 ticks are
  // about 0.071 seconds, hence some 14 cycles a second and about 70 before the key; 30 leaves
  // ample room. Equal counts show that no cycle was cut in half.
  const auto high = std::count(log.begin(), log.end(), "tone 2650 0.65");
  EXPECT_GT(high, 30) << "about 14 cycles a second for the 5 seconds before the key";
  EXPECT_EQ(std::count(log.begin(), log.end(), "tone 2350 0.65"), high);
  EXPECT_NE(std::find(log.begin(), log.end(), "silence"), log.end()) << "silenced";
  EXPECT_EQ(Row(24, 25, 36), "ALARMS: NONE") << "back on the main screen without the marker";
}

TEST_F(AlarmScenario, TheAlarmComesUpWithTheClockShowingItsMinuteAndTheClockStaysThereWhileItRings) {
  // The loop sleeps to the clock's next second: waking at 10:31:00 it shows the time, then
  // finds the alarm due; the ring redraws nothing under its box.
  for (const double secondsIn : {60.5, 63.0}) {
    SCOPED_TRACE(secondsIn);
    // A run of its own for each time, with a fresh drive and clock, so the files SetUp wrote have
    // to be written again.
    MenuRun run;
    run.drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
    run.drive.Write("UM/MENU.DAT", "EDITOR,EDIT\r\n");
    run.drive.Write("UM/ALARMX.DAT", Lines({"12-22-2026", "10:31", "10:31a", "ALARM", ""}));
    run.P().device.Pause(secondsIn);
    // No grace: the program is stopped while the alarm still rings, as no key was scripted.
    run.P().device.SetGraceAfterScript(0);
    EXPECT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(run.Row(12, 17, 65), ALARM_RINGING);
    EXPECT_EQ(run.Row(23, 43, 56), "Time 10:31:00a");
  }
}

TEST_F(AlarmScenario, TheRingingBoxAsksForAKey) {
  Settings({"12-22-2026", "10:30", "10:30a", "ALARM", ""});
  P().device.Pause(1);
  P().device.SetGraceAfterScript(0);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(12, 17, 65), ALARM_RINGING);
  EXPECT_EQ(P().AttrAt(12, 20), Attribute(14, 0));
  // The double-line top left corner in the PC's character set; Row gives the screen's bytes.
  EXPECT_EQ(Row(9, 16, 16), "\xC9");
  EXPECT_EQ(P().AttrAt(9, 16), Attribute(0, 7));
}

TEST_F(AlarmScenario, AnEventWritesItsAutoexeAndEndsTheProgram) {
  Settings({"12-22-2026", "10:30", "10:30a", "EVENT", "C:\\JOBS\\NIGHT.BAT"});
  drive.Write("JOBS/NIGHT.BAT", "ECHO night\r\n");
  // Longer than the notice, so that the program reaches its own end and Run() gives 0.
  P().device.SetGraceAfterScript(30);
  EXPECT_EQ(Run(), 0);
  // The last line, X, starts the menu again after the event. The status is already OFF by then, so
  // the same event does not fire a second time.
  EXPECT_EQ(drive.Read("UM/AUTOEXE.BAT"), Lines({"CLS", "@ECHO OFF", "CALL C:\\JOBS\\NIGHT.BAT", "X"}));
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines({"12-22-2026", "10:30", "10:30a", "OFF"}));
  EXPECT_EQ(P().device.Shown().border, 0);
  // 109 ticks at 18.2 a second are 5.99 seconds; the bound lies just below.
  EXPECT_GE(P().clock.Now(), std::chrono::milliseconds(5900)) << "the notice stays six seconds (109 ticks)";
}

TEST_F(AlarmScenario, AMissingEventFileIsSaidAndTheEventGoesOn) {
  Settings({"12-22-2026", "10:30", "10:30a", "EVENT", "GONE.BAT"});
  // Ends inside the wait that follows the message, while both lines are still on the screen.
  P().device.Pause(3);
  P().device.SetGraceAfterScript(0);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT) << "stopped during the wait after the message";
  EXPECT_EQ(Row(13, 22, 61), "CANNOT FIND GONE.BAT FILE. TERMINATING..");
  // The name has 8 characters, so the line starts at column 18 and its 42 cells end at 59.
  EXPECT_EQ(Row(12, EventLineColumn(8), EventLineColumn(8) + 41), std::string(EVENT_RUNNING) + "GONE.BAT");
  const std::vector<std::string>& log = P().soundLog;
  EXPECT_NE(std::find(log.begin(), log.end(), "tone 178 28"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "tone 93 18"), log.end());
}

// The expected columns follow 22 minus half the name's length, with halves going to the even
// number: 11 gives 16.5 and so 16, 9 gives 17.5 and so 18. A length of 60 would give -8 and is
// held at column 1.
TEST(EventLine, IsCentredOnTheNamesLengthAndStaysOnTheScreen) {
  EXPECT_EQ(EventLineColumn(11), 16) << "16.5 goes to the even neighbour";
  EXPECT_EQ(EventLineColumn(8), 18);
  EXPECT_EQ(EventLineColumn(9), 18) << "17.5 goes to 18";
  EXPECT_EQ(EventLineColumn(60), 1) << "a long name would start left of the screen";
}

// The three cases are the wrong day, the status OFF, and a status in small letters, which does not
// count as ALARM. An alarm that fired would leave four lines, so the unchanged fifth line is part
// of the proof.
TEST_F(AlarmScenario, NothingFiresOnAnotherDayOrWhenOff) {
  for (const auto& settings : std::vector<std::vector<std::string>>{
           {"12-21-2026", "10:30", "10:30a", "ALARM", ""}, {"12-22-2026", "10:30", "10:30a", "OFF", ""},
           {"12-22-2026", "10:30", "10:30a", "alarm", ""}}) {
    Settings(settings);
    MenuScenario::P().device.Pause(2);
    EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines(settings)) << settings[0] << " " << settings[3];
  }
}

// The p in the stored time is ignored: the alarm rings at 10:30 in the morning. When it is turned
// off, the time line is written back as it stood, letter included.
TEST_F(AlarmScenario, AStoredTimeWithItsLetterStillFiresAtItsMinute) {
  Settings({"12-22-2026", "10:30p", "10:30a", "ALARM", ""});
  P().device.Pause(1);
  P().device.Type("k");
  P().device.Pause(1);
  EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(drive.Read("UM/ALARMX.DAT"), Lines({"12-22-2026", "10:30p", "10:30a", "OFF"}));
}

}  // namespace
}  // namespace menu
