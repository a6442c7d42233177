// The date and time fields of row 23.
#include "menu/clock/date_time.h"

namespace menu {
namespace {

// Paints row 23 from two sources: the date comes ready-made from the state, while the time is read
// from the console at each call, so repeated calls advance the clock but not the date.
constexpr int DATE_TIME_ROW = 23;
constexpr int DATE_COL = 25;
constexpr int TIME_COL = 43;
constexpr const char* DATE_LABEL = "Date ";
constexpr const char* TIME_LABEL = "Time";

}  // namespace

// Characters 6 and 7, the century, are skipped: 03-15-2024 gives 03-15-24. A text shorter than
// eight characters makes substr throw.
std::string ShortDate(const std::string& systemDate) { return systemDate.substr(0, 6) + systemDate.substr(8, 2); }

std::string TimeDisplayText(const std::string& systemTime) {
  int hour = std::stoi(systemTime.substr(0, 2));
  const char suffix = hour > 11 ? 'p' : 'a';
  // 13 becomes 1 and noon stays 12, but midnight is not turned into 12: 00:05:30 gives "
  // 0:05:30a".
  if (hour > 12) hour -= 12;
  return " " + std::to_string(hour) + systemTime.substr(2) + suffix;
}

void ShowDateTime(const MenuState& state, platform::Platform& p) {
  platform::Console& console = p.console;
  console.SetColor(15, 0);
  console.Locate(DATE_TIME_ROW, DATE_COL);
  console.Print(DATE_LABEL);
  console.SetColor(11);
  console.Print(state.shortDate + " ");
  console.SetColor(15);
  const std::string timeText = TimeDisplayText(console.Time());
  console.Locate(DATE_TIME_ROW, TIME_COL);
  console.Print(TIME_LABEL);
  console.SetColor(11);
  // The added blank wipes the last character left over when 12:59:59p shortens to 1:00:00p.
  console.Print(timeText + " ");
  console.SetColor(15, 0);
}

}  // namespace menu
