// The calendar view: the window picture assembled at compile time, the Gregorian month
// arithmetic, and the key loop that pages, keeps the clock running and closes after 300 s.
#include "menu/clock/calendar.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "menu/clock/date_time.h"
#include "menu/screens/help_viewer.h"
#include "platform/console/mouse.h"

namespace menu {
namespace {

using platform::ScreenImage;

// Code page 437 characters of the window.
constexpr std::uint8_t MEDIUM = 177, DARK = 178, VERTICAL = 179, CORNER_LOWER_LEFT = 192, LINE = 196;
constexpr std::uint8_t DOUBLE = 205, CORNER_LOWER_RIGHT = 217, FULL = 219, LEFT_HALF = 221, RIGHT_HALF = 222;
constexpr std::uint8_t UPPER = 223, BLANK = ' ';

// A cell of the image that is not painted.
constexpr std::uint8_t UNPAINTED_ATTR = platform::Attribute(15, 0);

constexpr std::string_view WEEKDAY_HEADER = "sun  mon  tue  wed  thu  fri  sat ";
constexpr std::string_view HELP_LABEL = " F1=HELP  ";
constexpr std::string_view DONE_LABEL = "ESC=DONE ";
constexpr std::string_view SHADOWED_INSTRUCTION = "type its title. <ENTER> to Run";

// Day rows of the grid: the cells on 6, 8, ... 16, their bottoms on the row below each.
constexpr int FIRST_DAY_ROW = 6, LAST_DAY_ROW = 16;
constexpr int FIRST_CELL_COL = 23, CELL_WIDTH = 5, WEEKDAYS = 7;

constexpr int TITLE_ROW = 3, TITLE_COL = 34;
constexpr int TITLE_FORE = 14, TITLE_BACK = 0;
constexpr int DAY_FORE = 15, TODAY_FORE = 30, DAY_BACK = 0;  // 30: yellow, blinking

constexpr int SWEEP_FIRST_HZ = 363, SWEEP_STEP_HZ = 35, SWEEP_LAST_HZ = 1235;
constexpr double SWEEP_TONE_TICKS = 0.05;

// Waits this long for a key on each pass, so that the open view does not spin.
constexpr std::chrono::milliseconds KEY_WAIT{100};

// The day count starts on 1 January 1899, a Sunday.
constexpr int EPOCH_YEAR = 1899;

int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// A count of leap years such that the years a + 1 to b hold LeapYearsUpTo(b) - LeapYearsUpTo(a)
// of them, for any a and b (for n of 0 or more, the leap years among 1 to n).
int LeapYearsUpTo(int n) { return FloorDiv(n, 4) - FloorDiv(n, 100) + FloorDiv(n, 400); }

struct Picture {
  ScreenImage cells{};

  constexpr Picture() {
    for (int row = 1; row <= platform::SCREEN_ROWS; ++row) Fill(row, 1, platform::SCREEN_COLS, BLANK, 15, 0);
  }
  constexpr void Put(int row, int col, std::uint8_t ch, int fore, int back) {
    const int at = platform::ScreenState::Offset(row, col);
    cells[at] = ch;
    cells[at + 1] = platform::Attribute(fore, back);
  }
  constexpr void Fill(int row, int from, int to, std::uint8_t ch, int fore, int back) {
    for (int col = from; col <= to; ++col) Put(row, col, ch, fore, back);
  }
  constexpr void Text(int row, int col, std::string_view text, int fore, int back) {
    for (const char ch : text) Put(row, col++, static_cast<std::uint8_t>(ch), fore, back);
  }
  // The frame's two sides on a row of the window: 221 in 15 on 7, the edge 221 in 7 on 0.
  constexpr void Sides(int row) {
    Put(row, 21, LEFT_HALF, 15, 7);
    Put(row, 59, LEFT_HALF, 7, 0);
  }
};

constexpr void DrawTop(Picture& s) {
  s.Put(2, 21, FULL, 15, 7);
  s.Fill(2, 22, 58, BLANK, 15, 7);
  s.Put(2, 59, BLANK, 7, 0);

  // The paging marks "-" and "+" either side of the black title area.
  s.Sides(3);
  s.Fill(3, 22, 23, BLANK, 15, 7);
  s.Put(3, 24, RIGHT_HALF, 8, 7);
  s.Text(3, 25, " - ", 12, 0);
  s.Put(3, 28, LEFT_HALF, 15, 7);
  s.Put(3, 29, RIGHT_HALF, 8, 7);
  s.Fill(3, 30, 50, BLANK, 12, 0);
  s.Put(3, 51, LEFT_HALF, 15, 7);
  s.Put(3, 52, RIGHT_HALF, 8, 7);
  s.Text(3, 53, " + ", 12, 0);
  s.Put(3, 56, LEFT_HALF, 15, 7);
  s.Fill(3, 57, 58, BLANK, 15, 7);

  s.Sides(4);
  s.Fill(4, 22, 58, DOUBLE, 15, 7);

  s.Sides(5);
  s.Put(5, 22, RIGHT_HALF, 8, 7);
  s.Put(5, 23, BLANK, 8, 4);
  s.Text(5, 24, WEEKDAY_HEADER, 14, 4);
  s.Put(5, 58, LEFT_HALF, 15, 7);
}

constexpr void DrawGrid(Picture& s) {
  for (int row = FIRST_DAY_ROW; row <= LAST_DAY_ROW + 1; ++row) {
    const bool cells = (row - FIRST_DAY_ROW) % 2 == 0;
    s.Sides(row);
    s.Put(row, 22, RIGHT_HALF, 8, 7);
    for (int day = 0; day < WEEKDAYS; ++day) {
      const int col = FIRST_CELL_COL + CELL_WIDTH * day;
      if (cells) {
        s.Put(row, col, VERTICAL, 8, 0);
        s.Fill(row, col + 1, col + 3, FULL, 0, 7);
        s.Put(row, col + 4, VERTICAL, 11, 0);
      } else {
        s.Put(row, col, CORNER_LOWER_LEFT, 8, 0);
        s.Fill(row, col + 1, col + 3, LINE, 11, 0);
        s.Put(row, col + 4, CORNER_LOWER_RIGHT, 11, 0);
      }
    }
    s.Put(row, 58, LEFT_HALF, 15, 7);
  }
}

constexpr void DrawBottom(Picture& s) {
  s.Sides(18);
  s.Put(18, 22, BLANK, 8, 7);
  s.Put(18, 23, RIGHT_HALF, 8, 7);
  s.Text(18, 24, HELP_LABEL, 12, 0);
  s.Put(18, 34, LEFT_HALF, 15, 7);
  s.Put(18, 35, LEFT_HALF, 8, 7);
  s.Fill(18, 36, 45, BLANK, 8, 7);
  s.Put(18, 46, LEFT_HALF, 15, 7);
  s.Put(18, 47, LEFT_HALF, 8, 0);
  s.Text(18, 48, DONE_LABEL, 12, 0);
  s.Put(18, 57, LEFT_HALF, 15, 7);
  s.Put(18, 58, BLANK, 15, 7);

  s.Put(19, 21, UPPER, 15, 7);
  s.Fill(19, 22, 58, UPPER, 7, 0);
  s.Put(19, 59, BLANK, 7, 0);

  // The shadow over the main screen's instruction box; column 25 lets the box show through.
  s.Fill(20, 21, 22, DARK, 15, 0);
  s.Put(20, 23, FULL, 8, 0);
  s.Put(20, 24, FULL, 0, 7);
  s.Text(20, 26, SHADOWED_INSTRUCTION, 8, 0);
  s.Fill(20, 56, 57, FULL, 0, 2);
  s.Put(20, 58, MEDIUM, 7, 0);
  s.Put(20, 59, DARK, 7, 0);
}

constexpr ScreenImage BuildCalendarWindow() {
  Picture s;
  DrawTop(s);
  DrawGrid(s);
  DrawBottom(s);
  return s.cells;
}

constexpr ScreenImage CALENDAR_WINDOW_IMAGE_DATA = BuildCalendarWindow();

bool Painted(const ScreenImage& image, int offset) {
  return !(image[offset] == BLANK && image[offset + 1] == UNPAINTED_ATTR);
}

void PlaySweep(platform::Platform& p) {
  for (int frequencyHz = SWEEP_FIRST_HZ; frequencyHz <= SWEEP_LAST_HZ; frequencyHz += SWEEP_STEP_HZ) {
    p.speaker.Sound(frequencyHz, SWEEP_TONE_TICKS);
  }
}

// One page: the window, the sweep, the title and the day numbers.
void DrawMonthPage(const MenuState& state, platform::Platform& p, int today, CalendarMonth shown) {
  platform::Console& console = p.console;
  DrawCalendarWindow(p);
  PlaySweep(p);
  const MonthLayout layout = ComputeMonth(state.monthTable, shown.year, shown.month);

  console.SetColor(TITLE_FORE, TITLE_BACK);
  console.Locate(TITLE_ROW, TITLE_COL);
  console.Print(state.monthTable[shown.month].name);
  console.PrintNumber(shown.year);

  int day = 1;
  int row = FIRST_DAY_ROW;
  // Weekday column c is 1 (Sunday) to 7 (Saturday).
  auto printDay = [&](int c) {
    console.Locate(row, CELL_WIDTH * c + 19);
    // Only the number is compared, so the same day blinks in every month paged to.
    console.SetColor(day == today ? TODAY_FORE : DAY_FORE, DAY_BACK);
    console.PrintNumber2(day);
    ++day;
  };
  for (int c = layout.firstWeekday + 1; c <= WEEKDAYS; ++c) printDay(c);
  while (row < LAST_DAY_ROW) {
    row += 2;
    for (int c = 1; c <= WEEKDAYS && day <= layout.daysInMonth; ++c) printDay(c);
  }
}

}  // namespace

const ScreenImage CALENDAR_WINDOW_IMAGE = CALENDAR_WINDOW_IMAGE_DATA;

bool IsLeapYear(std::int16_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

MonthLayout ComputeMonth(const std::array<MonthInfo, 13>& monthTable, std::int16_t year, std::int16_t month,
                         const std::source_location& where) {
  if (month < 1 || month > 12) platform::RaiseError(platform::err::INDEX_OUT_OF_RANGE, where);
  // Days from 1 January 1899 to the first of the month, counted modulo 7: each year of 365
  // days moves the weekday on by 1, a leap year by 1 more. Years before 1899 count backwards,
  // so that every year gets its Gregorian weekday.
  int dayCount = (year - EPOCH_YEAR) + LeapYearsUpTo(year - 1) - LeapYearsUpTo(EPOCH_YEAR - 1);
  for (int m = 1; m < month; ++m) dayCount += monthTable[m].days;
  MonthLayout layout;
  layout.daysInMonth = monthTable[month].days;
  if (IsLeapYear(year)) {
    if (month > 2) ++dayCount;
    if (month == 2) ++layout.daysInMonth;
  }
  layout.firstWeekday = static_cast<std::int16_t>((dayCount % 7 + 7) % 7);
  return layout;
}

CalendarMonth NextMonth(CalendarMonth shown, const std::source_location& where) {
  if (++shown.month > 12) {
    if (shown.year == std::numeric_limits<std::int16_t>::max()) platform::RaiseError(platform::err::OVERFLOW, where);
    shown.month = 1;
    ++shown.year;
  }
  return shown;
}

CalendarMonth PreviousMonth(CalendarMonth shown, const std::source_location& where) {
  if (--shown.month < 1) {
    if (shown.year == std::numeric_limits<std::int16_t>::min()) platform::RaiseError(platform::err::OVERFLOW, where);
    shown.month = 12;
    --shown.year;
  }
  return shown;
}

void DrawCalendarWindow(platform::Platform& p) {
  ScreenImage cells = p.console.ReadScreen();
  for (int offset = 0; offset < platform::SCREEN_BYTES; offset += 2) {
    if (!Painted(CALENDAR_WINDOW_IMAGE, offset)) continue;
    cells[offset] = CALENDAR_WINDOW_IMAGE[offset];
    cells[offset + 1] = CALENDAR_WINDOW_IMAGE[offset + 1];
  }
  p.console.WriteScreen(cells);
}

namespace {

// A press on the title row left of the month's name is "-", right of it "+"; any other key or
// press stays what it is.
platform::Key PagingKeyOf(const platform::Key& k) {
  const auto press = platform::AsMouse(k);
  if (!press || press->button != platform::MouseButton::LEFT || press->row != 3) return k;
  if (press->col >= 22 && press->col <= 29) return "-";
  if (press->col >= 51 && press->col <= 58) return "+";
  return k;
}

}  // namespace

void RunCalendarView(MenuState& state, platform::Platform& p, int today, CalendarMonth shown) {
  // The time-out is measured on the monotonic clock, as true elapsed time: a view left open
  // across midnight still closes five minutes after it opened (the time of day would keep it
  // open for a day, and no alarm can fire while it is open).
  const platform::MonoTime openedAt = p.clock.Now();
  // The opening time of day stays on record as the time of the last key.
  state.lastKeyTime = static_cast<int>(std::lround(p.console.Timer()));
  p.console.ResetWindow();
  for (;;) {
    DrawMonthPage(state, p, today, shown);
    for (;;) {
      p.console.SetTrap(1, [&state, &p] { ShowHelp(state, p); });
      p.console.TrapOn(1);
      const platform::Key k = PagingKeyOf(p.console.PollKey(KEY_WAIT));
      if (k == "+") {
        shown = NextMonth(shown);
        break;
      }
      if (k == "-") {
        shown = PreviousMonth(shown);
        break;
      }
      if (p.clock.Now() - openedAt > std::chrono::seconds(CALENDAR_TIMEOUT_SECONDS)) throw platform::Restart{};
      if (k.empty()) {
        ShowDateTime(state, p);
        continue;
      }
      // The label says "ESC=DONE", but every other key closes the view.
      throw platform::Restart{};
    }
  }
}

void ShowCalendar(MenuState& state, platform::Platform& p) {
  const std::string date = p.console.Date();  // MM-DD-YYYY
  const int today = std::stoi(date.substr(3, 2));
  const CalendarMonth shown{static_cast<std::int16_t>(std::stoi(date.substr(0, 2))),
                            static_cast<std::int16_t>(std::stoi(date.substr(6, 4)))};
  RunCalendarView(state, p, today, shown);
}

}  // namespace menu
