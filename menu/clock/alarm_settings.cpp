// The settings dialog, field by field, and the writing of ALARMX.DAT.
#include "menu/clock/alarm_settings.h"

#include <vector>

#include "menu/clock/field_editors.h"
#include "menu/data/menu_file.h"
#include "menu/screens/shadow_box.h"
#include "platform/text/text_encoding.h"

namespace menu {
namespace {

// Runs the settings dialog over the alarm record in MenuState and writes that record to disk, one
// value per line. EditAlarmSettings draws the box and the current values, then calls the field
// editors in row order; the date, time and status editors repeat until the entry is acceptable and
// store it straight in the record. Status has to precede the event file, because only EVENT asks
// for a name and a missing name turns the status OFF. Saving follows the last edit, and a thrown
// Restart leaves the dialog.
constexpr int SETTINGS_FILE = 1;
constexpr int VALUE_COL = 48;
constexpr int DATE_ROW = 11, TIME_ROW = 12, STATUS_ROW = 13, EVENT_ROW = 14;

void PrintAt(platform::Console& console, int row, int col, const std::string& text) {
  console.Locate(row, col);
  console.Print(text);
}

// In the encoding the file was read in (the event file's name may hold any character).
void WriteSettings(const MenuState& state, platform::Platform& p, bool withEventFile) {
  const AlarmSettings& a = state.alarm;
  std::vector<std::string> lines = {a.alarmDate, a.alarmTime, a.alarmTimeText, a.alarmStatus};
  // The name is the last line, so leaving it out does not shift the four before it.
  if (withEventFile) lines.push_back(a.eventFile);
  platform::TextEncoding encoding = state.alarmFileEncoding;
  p.dos.Open(SETTINGS_FILE, state.homeDir + ALARM_FILE, platform::OpenMode::Replace);
  for (const std::string& line : platform::EncodeLines(lines, encoding)) {
    p.dos.Write(SETTINGS_FILE, line);
    p.dos.EndLine(SETTINGS_FILE);
  }
  p.dos.Close(SETTINGS_FILE);
}

void ShowEventPrompt(const MenuState& state, platform::Console& console) {
  console.SetColor(14, 0);
  PrintAt(console, EVENT_ROW, 29, EVENT_PROMPT);
  console.SetColor(11);
  console.Locate(EVENT_ROW, 49);
  console.PrintText(state.alarm.eventFile);
}

// An empty result keeps the stored date, which by then is at least DATE_TEMPLATE.
std::string EditDate(MenuState& state, platform::Platform& p) {
  for (;;) {
    if (state.alarm.alarmDate.empty()) {
      state.alarm.alarmDate = DATE_TEMPLATE;
      PrintAt(p.console, DATE_ROW, VALUE_COL, " " + state.alarm.alarmDate + " ");
    }
    p.console.Locate(DATE_ROW, VALUE_COL + 1);
    p.console.ShowCursor(true);
    std::string result = state.alarm.alarmDate;
    EditDateField(p.console, result);
    p.console.StepPoint();  // a function key held by the editor takes effect now
    // Tests only the shape: 12-31-2025 has ten characters and a hyphen, while 1-5-2025 has eight
    // and starts the field again from the stored date.
    if (!result.empty() && (result.size() != 10 || result.find('-') == std::string::npos)) continue;
    if (!result.empty()) state.alarm.alarmDate = result;
    return result;
  }
}

// Each retry starts from shown again, so rejected typing is dropped and the record stays untouched
// until a time is accepted.
std::string EditTime(MenuState& state, platform::Platform& p, const std::string& shown) {
  for (;;) {
    PrintAt(p.console, TIME_ROW, VALUE_COL, " " + shown + " ");
    p.console.Locate(TIME_ROW, VALUE_COL + 1);
    p.console.ShowCursor(true);
    std::string time12 = shown, time24;
    EditTimeField(p.console, time12, time24);
    p.console.StepPoint();
    // The blank stands in for an empty entry, on which back() would be undefined.
    const char last = time12.empty() ? ' ' : time12.back();
    // Two-digit hours compare correctly as text: 09:15p passes, 13:00p fails because "13" sorts
    // after "12". Six characters are HH:MM and the letter.
    const bool accepted = time12.substr(0, 2) <= "12" && time12.size() == 6 &&
                          time12.find(':') != std::string::npos &&
                          (last == 'a' || last == 'p' || last == 'A' || last == 'P');
    if (!accepted) continue;
    // Both forms are stored together; CheckAlarmDue compares the 24-hour one with the clock.
    state.alarm.alarmTimeText = time12;
    state.alarm.alarmTime = time24;
    return time12;
  }
}

// An empty entry keeps the current status. A typed e becomes EVENT, but O is no short form of OFF
// and asks again.
void EditStatus(MenuState& state, platform::Platform& p) {
  for (;;) {
    PrintAt(p.console, STATUS_ROW, 49, std::string(9, ' '));
    p.console.Locate(STATUS_ROW, 49);
    p.console.ShowCursor(true);
    std::string entry = UpperCase(p.console.LineInput());
    if (entry == "E") entry = "EVENT";
    if (entry == "A") entry = "ALARM";
    if (!entry.empty() && entry != "ALARM" && entry != "OFF" && entry != "EVENT") continue;
    if (!entry.empty()) state.alarm.alarmStatus = entry;
    return;
  }
}

void EditEventFile(MenuState& state, platform::Platform& p) {
  ShowEventPrompt(state, p.console);
  p.console.Locate(EVENT_ROW, 49);
  p.console.ShowCursor(true);
  // A DOS name: its ASCII letters in upper case, every other character as typed.
  std::string entry = platform::UpperCaseAscii(p.console.LineInput());
  if (!entry.empty()) {
    // The length is tested first, since size() - 4 would wrap around on a shorter name. BACKUP
    // becomes BACKUP.BAT; BACKUP.BAT stays as it is.
    if (entry.size() < 4 || entry.substr(entry.size() - 4) != ".BAT") entry += ".BAT";
    state.alarm.eventFile = entry;
  }
  // Reached with no name typed and none stored: there is nothing to run, so the event is switched
  // off.
  if (state.alarm.eventFile.empty()) state.alarm.alarmStatus = "OFF";
}

}  // namespace

std::string TwelveHourText(const std::string& time24) {
  int hour = LeadingNumber(time24.substr(0, 2));
  char letter = 'a';
  if (hour > 12) {
    hour -= 12;
    letter = 'p';
  }
  // Characters 3 to 5, as far as the stored time has them: ALARMX.DAT is the user's to edit.
  const std::string minutes = time24.size() > 2 ? time24.substr(2, 3) : "";
  // Restores the zero that to_string drops: 19:45 gives hour 7, then 07:45p, the six characters
  // EditTime insists on.
  return (hour < 10 ? "0" : "") + std::to_string(hour) + minutes + letter;
}

void SaveAlarmSettings(const MenuState& state, platform::Platform& p) { WriteSettings(state, p, true); }

void SaveAlarmSettingsWithoutEvent(const MenuState& state, platform::Platform& p) { WriteSettings(state, p, false); }

void EditAlarmSettings(MenuState& state, platform::Platform& p) {
  platform::Console& console = p.console;
  AlarmSettings& a = state.alarm;
  // 1 to 3.
  DrawShadowBox(console, 0, 7, 16, 66, 9, 16);
  console.SetColor(14, 0);
  for (int row = 10; row <= 15; ++row) PrintAt(console, row, 17, std::string(49, ' '));
  PrintAt(console, DATE_ROW, 26, DATE_PROMPT);
  PrintAt(console, TIME_ROW, 26, TIME_PROMPT);
  PrintAt(console, STATUS_ROW, 19, STATUS_PROMPT);
  // 4 to 9: the values as they stand.
  if (a.alarmStatus == "EVENT") ShowEventPrompt(state, console);
  console.SetColor(11, 0);
  PrintAt(console, DATE_ROW, VALUE_COL, a.alarmDate.empty() ? " XX-XX-XXXX " : " " + a.alarmDate + " ");
  // Gives TwelveHourText a time to convert, so that EditTime starts from 00:00a.
  if (a.alarmTime.empty()) {
    a.alarmTime = "00:00";
    a.alarmStatus = "OFF";
  }
  const std::string shownTime = TwelveHourText(a.alarmTime);
  PrintAt(console, TIME_ROW, VALUE_COL, " " + shownTime + " ");
  PrintAt(console, STATUS_ROW, VALUE_COL, a.alarmStatus.empty() ? " OFF " : " " + a.alarmStatus + " ");
  // 10 to 15: the fields in turn.
  const std::string dateResult = EditDate(state, p);
  const std::string timeResult = EditTime(state, p, shownTime);
  EditStatus(state, p);
  // Removes the event prompt that was drawn if the dialog opened with status EVENT.
  if (a.alarmStatus != "EVENT") PrintAt(console, EVENT_ROW, 29, std::string(36, ' '));
  // Replaces a typed short form with the full word.
  PrintAt(console, STATUS_ROW, 49, a.alarmStatus);
  if (a.alarmStatus == "EVENT") EditEventFile(state, p);
  // 16 to 20.
  console.SetColor(15, 0);
  console.Locate(15, 30);
  console.ShowCursor(false);
  // Must follow EditEventFile, which can still change the status. An accepted time is never empty,
  // so a completed dialog is saved even if nothing was changed.
  if (!dateResult.empty() || !timeResult.empty() || !a.alarmStatus.empty()) SaveAlarmSettings(state, p);
  if (a.alarmStatus == "ALARM") console.Print(ALARM_SET);
  if (a.alarmStatus == "EVENT") console.Print(EVENT_SET);
  if (a.alarmStatus == "OFF") console.Print(ALARM_INACTIVE);
  console.Delay(1);
  throw platform::Restart{};
}

}  // namespace menu
