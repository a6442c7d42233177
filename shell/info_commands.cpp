// VER, VOL, DATE and TIME: the interpreter's version, a drive's volume label, and the date and
// time of the host's clock, which the interpreter shows but does not set.
#include <chrono>
#include <cstdio>

#include "platform/clock.h"
#include "platform/program_options.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr const char* DATE_QUESTION = "Enter new date (mm-dd-yy): ";
constexpr const char* TIME_QUESTION = "Enter new time: ";
constexpr const char* DATE_REFUSED = "The date is the host's: Quorra does not change it";
constexpr const char* TIME_REFUSED = "The time is the host's: Quorra does not change it";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a date or time text separated by `separators`; false when anything else is
// in it. `suffix` takes a last letter (a or p for a time) when not null.
bool Numbers(std::string_view text, std::string_view separators, std::vector<int>& numbers, char* suffix) {
  text = Trim(text);
  if (suffix != nullptr) {
    *suffix = 0;
    if (!text.empty() && (text.back() == 'a' || text.back() == 'A' || text.back() == 'p' || text.back() == 'P')) {
      *suffix = static_cast<char>(text.back() | 0x20);
      text = Trim(text.substr(0, text.size() - 1));
    }
  }
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) return false;
    int value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) value = value * 10 + (text[i] - '0');
    if (digits > 4) return false;
    numbers.push_back(value);
    if (i == text.size()) break;
    if (separators.find(text[i]) == std::string_view::npos || ++i == text.size()) return false;
  }
  return !numbers.empty();
}

// mm-dd-yy or mm-dd-yyyy (or with / or .), a real day from 1980 to 2099, as DOS takes dates.
bool ValidDate(std::string_view text) {
  std::vector<int> n;
  if (!Numbers(text, "-/.", n, nullptr) || n.size() != 3) return false;
  int year = n[2];
  if (year < 100) year += year >= 80 ? 1900 : 2000;
  if (year < 1980 || year > 2099) return false;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(n[0])},
                                         std::chrono::day{static_cast<unsigned>(n[1])}};
  return date.ok();
}

// hh[:mm[:ss[.cc]]] with an optional a or p, as DOS takes times.
bool ValidTime(std::string_view text) {
  std::vector<int> n;
  char suffix = 0;
  if (!Numbers(text, ":.", n, &suffix) || n.size() > 4) return false;
  const int hourLimit = suffix != 0 ? 12 : 23;
  const int limits[] = {hourLimit, 59, 59, 99};
  for (std::size_t i = 0; i < n.size(); ++i) {
    if (n[i] > limits[i]) return false;
  }
  return suffix == 0 || n[0] >= 1;
}

// DATE and TIME: the current value, then a new one asked for (or given on the line) until
// Enter alone, the end of the input or a valid one, which is refused: the host keeps its clock.
void AskForNew(std::string_view given, const char* question, bool (*valid)(std::string_view), const char* invalid,
               const char* refused) {
  std::optional<std::string> answer;
  if (!Trim(given).empty()) answer = std::string(Trim(given));
  for (;;) {
    if (!answer) {
      Print(question);
      answer = ReadAnswer();
      if (!answer) {
        Print("\r\n");
        return;
      }
    }
    if (Trim(*answer).empty()) return;
    if (valid(*answer)) {
      PrintLine(refused);
      return;
    }
    PrintLine(invalid);
    answer.reset();
  }
}

platform::LocalTime Now() { return platform::HostClock().LocalNow(); }

}  // namespace

std::string VersionText() { return "Quorra command interpreter version " + std::string(platform::Version()); }

std::string DayDateText(const platform::LocalTime& t) {
  const std::chrono::year_month_day date{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                                         std::chrono::day{static_cast<unsigned>(t.day)}};
  static constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return std::string(DAYS[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()]) + " " +
         platform::DateText(t);
}

std::string ClockText(const platform::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02ld", t.hour, t.minute, t.second, t.nanosecond / 10000000L);
  return text;
}

void VerCommand(ShellState&, std::string_view) {
  PrintLine("");
  PrintLine(VersionText());
  PrintLine("");
}

void VolCommand(ShellState& state, std::string_view tail) {
  const std::vector<Argument> arguments = SplitBuiltinArguments(tail);
  if (arguments.size() > 1) {
    PrintLine("Too many parameters");
    return;
  }
  char drive = state.dos->CurrentDrive();
  if (!arguments.empty()) {
    const std::string& text = arguments[0].text;
    if (text.size() != 2 || text[1] != ':') {
      PrintLine(INVALID_DRIVE_MESSAGE);
      return;
    }
    drive = static_cast<char>(UpperCase(text.substr(0, 1))[0]);
  }
  if (!state.dos->Drives().Folder(drive)) {
    PrintLine(INVALID_DRIVE_MESSAGE);
    return;
  }
  PrintLine("");
  PrintLine(std::string(" Volume in drive ") + drive + " has no label");
}

void DateCommand(ShellState&, std::string_view tail) {
  // A wrong date on the line is refused at once, without the current one, as DOS does.
  if (Trim(tail).empty() || ValidDate(Trim(tail))) PrintLine("Current date is " + DayDateText(Now()));
  AskForNew(tail, DATE_QUESTION, ValidDate, "Invalid date", DATE_REFUSED);
}

void TimeCommand(ShellState&, std::string_view tail) {
  const platform::LocalTime now = Now();
  const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02ld%c", hour12, now.minute, now.second, now.nanosecond / 10000000L,
                now.hour < 12 ? 'a' : 'p');
  if (Trim(tail).empty() || ValidTime(Trim(tail))) PrintLine(std::string("Current time is ") + text);
  AskForNew(tail, TIME_QUESTION, ValidTime, "Invalid time", TIME_REFUSED);
}

}  // namespace shell
