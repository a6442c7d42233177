// The start-up sequence of the menu program, step by step.
#include "menu/core/startup.h"

#include <vector>

#include "menu/clock/alarm_settings.h"
#include "menu/clock/calendar.h"
#include "menu/clock/date_time.h"
#include "menu/core/clicks.h"
#include "menu/core/main_loop.h"
#include "menu/core/pages.h"
#include "menu/data/menu_file.h"
#include "menu/screens/help_viewer.h"
#include "menu/screens/main_screen.h"
#include "platform/text/text_encoding.h"

namespace menu {
namespace {

// Brings the program from a blank state to its main loop, and does so again on every restart.
// RunStartupSequence is the driver: the helpers fill the one MenuState, which the screens, the
// function keys and the loop then share. The order matters, because the home directory must be
// known before the alarm and menu files are opened, and the table must be loaded before the pages
// are drawn. Control does not come back to the caller; it leaves by an exception.
constexpr int SETTINGS_FILE = 1;
constexpr const char* CONFIG_FILE = "\\QUORRAX.cfg";
constexpr const char* ALARM_BANNER = " ALARM: ";
constexpr const char* EVENT_BANNER = " EVENT: ";
constexpr int BANNER_ROW = 24;
constexpr int ALARM_BANNER_COL = 24;
constexpr int EVENT_BANNER_COL = 42;
constexpr std::size_t MONTH_NAME_WIDTH = 9;

// F1 help, F2 the alarm and event settings, F3 the calendar: caught wherever the program is.
void InstallFunctionKeys(MenuState& state, platform::Platform& p) {
  // The handlers hold references, so state and p must outlive the traps. A restart assigns a new
  // value to the same state object, which keeps the references valid.
  p.console.SetTrap(1, [&state, &p] { ShowHelp(state, p); });
  p.console.SetTrap(2, [&state, &p] { EditAlarmSettings(state, p); });
  p.console.SetTrap(3, [&state, &p] { ShowCalendar(state, p); });
  for (int n = 1; n <= 3; ++n) p.console.TrapOn(n);
}

}  // namespace

const std::array<MonthData, 12> MONTH_DATA = {{
    {"JANUARY", 31}, {"FEBRUARY", 28}, {"MARCH", 31}, {"APRIL", 30}, {"MAY", 31}, {"JUNE", 30},
    {"JULY", 31}, {"AUGUST", 31}, {"SEPTEMBER", 30}, {"OCTOBER", 31}, {"NOVEMBER", 30}, {"DECEMBER", 31},
}};

void FillMonthTable(MenuState& state) {
  for (std::size_t m = 1; m <= MONTH_DATA.size(); ++m) {
    std::string name = MONTH_DATA[m - 1].name;
    // Nine is the length of SEPTEMBER, so no name is cut; MAY gets six blanks.
    name.resize(MONTH_NAME_WIDTH, ' ');
    state.monthTable[m] = MonthInfo{MONTH_DATA[m - 1].days, name};
  }
}

void ReadConfiguration(MenuState& state, platform::Platform& p) {
  // Without the file homeDir stays empty, and the paths built from it refer to the current
  // directory.
  if (p.dos.FindFirst(CONFIG_FILE).empty()) return;
  p.dos.Open(SETTINGS_FILE, CONFIG_FILE, platform::OpenMode::Input);
  std::vector<std::string> lines;
  for (int line = 1; line <= 3; ++line) {
    if (!p.dos.AtEnd(SETTINGS_FILE)) lines.push_back(p.dos.ReadLine(SETTINGS_FILE));
  }
  p.dos.Close(SETTINGS_FILE);
  // The home folder's name as characters, whether the file is UTF-8 or from DOS.
  const platform::TextLines text = platform::DecodeLines(std::move(lines));
  if (!text.lines.empty()) state.homeDir = text.lines.front();
  // File names are appended directly to homeDir, so it must end in a backslash: C:\MENU becomes
  // C:\MENU\. An empty first line gives a lone backslash, the root of the current drive.
  if (state.homeDir.empty() || state.homeDir.back() != '\\') state.homeDir += '\\';
}

void ReadAlarmSettings(MenuState& state, platform::Platform& p) {
  const std::string path = state.homeDir + ALARM_FILE;
  // Opening for append creates a missing file, so that the open for input below finds one.
  p.dos.Open(SETTINGS_FILE, path, platform::OpenMode::Append);
  p.dos.Close(SETTINGS_FILE);
  p.dos.Open(SETTINGS_FILE, path, platform::OpenMode::Input);
  std::vector<std::string> lines;
  while (lines.size() < 5 && !p.dos.AtEnd(SETTINGS_FILE)) lines.push_back(p.dos.ReadLine(SETTINGS_FILE));
  p.dos.Close(SETTINGS_FILE);
  platform::TextLines text = platform::DecodeLines(std::move(lines));
  state.alarmFileEncoding = text.encoding;
  // A short or new file gives fewer than five lines; the missing ones become empty strings, so the
  // fixed indices below exist.
  text.lines.resize(5);
  AlarmSettings& a = state.alarm;
  a.alarmDate = text.lines[0];
  a.alarmTime = text.lines[1];
  a.alarmTimeText = text.lines[2];
  a.alarmStatus = text.lines[3];
  a.eventFile = text.lines[4];
}

void ShowAlarmBanner(const MenuState& state, platform::Platform& p) {
  // Only the first ten characters, MM-DD-YYYY, count. An empty date is simply not today.
  const bool today = state.alarm.alarmDate.substr(0, 10) == p.console.Date();
  auto banner = [&](const char* label, int col) {
    p.console.Locate(BANNER_ROW, col);
    p.console.SetColor(12, 0);
    p.console.Print(label);
    p.console.SetColor(15, 0);
    p.console.Print(state.alarm.alarmTimeText);
    p.console.SetColor(0, 0);
    p.console.Print("]");
  };
  // The status must match exactly, so at most one banner appears, and OFF or an empty status shows
  // none.
  if (state.alarm.alarmStatus == "ALARM" && today) banner(ALARM_BANNER, ALARM_BANNER_COL);
  if (state.alarm.alarmStatus == "EVENT" && today) banner(EVENT_BANNER, EVENT_BANNER_COL);
}

void RunStartupSequence(MenuState& state, platform::Platform& p) {
  // 1. All program state reset, all files closed, no traps or window left from a previous run.
  state = MenuState{};
  // File number 1 serves the configuration, alarm and menu files in turn, so one left open by an
  // interrupted run must be closed first.
  p.dos.CloseAll();
  // The traps go before anything is drawn, so that a function key from the previous run cannot
  // open its screen over a half-built one.
  p.console.ClearTraps();
  p.console.SetClickKeys({});
  p.console.ResetWindow();
  // 2.
  p.console.ShowCursor(false);
  // 3, 4.
  ReadConfiguration(state, p);
  // Needs homeDir from the step before to build its path.
  ReadAlarmSettings(state, p);
  // 5.
  FillMonthTable(state);
  // 6.
  p.console.SetColor(15, 0);
  p.dos.CloseAll();
  // 7.
  DrawMainScreen(p);
  // 8. The border value goes to the video service unchanged.
  state.borderColor = START_BORDER_COLOR;
  p.console.SetBorder(state.borderColor);
  // 9.
  ShowAlarmBanner(state, p);
  // 10. From here on every run-time error goes to FatalError.
  state.fatalHandlerInstalled = true;
  // 11.
  state.currentEntry = 1;
  // The reset left both colours at 0. They must be set before DrawMenuPages, which paints the
  // first highlight with them.
  state.highlightFore = HIGHLIGHT_FORE;
  state.highlightBack = HIGHLIGHT_BACK;
  // 12.
  state.shortDate = ShortDate(p.console.Date());
  // 13.
  ShowDateTime(state, p);
  // 14.
  InstallFunctionKeys(state, p);
  // 15.
  LoadMenuFile(state, p);
  // 16.
  DrawMenuPages(state, p);
  // 17. The legend answers the mouse while the menu is up.
  p.console.SetClickKeys(LegendClickKeys());
  // This function is declared noreturn, so the loop must end by throwing.
  MainLoop(state, p);
}

}  // namespace menu
