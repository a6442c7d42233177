// The month calendar on F3: its window picture, the month arithmetic, paging with "+" and "-",
// and the view itself with today's day blinking and the clock running on row 23.
#pragma once

#include <array>
#include <cstdint>

#include "menu/menu_state.h"
#include "platform/console/screen.h"
#include "platform/platform.h"

namespace menu {

// Seconds after opening at which the view closes by itself; paging does not renew it.
inline constexpr int CALENDAR_TIMEOUT_SECONDS = 300;

// The picture of the calendar window over rows 1 to 20. A blank in 15 on 0 is a cell that is
// not painted: the main screen shows through there.
extern const platform::ScreenImage CALENDAR_WINDOW_IMAGE;

// The month shown: month 1 to 12 and a 16-bit year.
struct CalendarMonth {
  std::int16_t month = 1;
  std::int16_t year = 0;
  bool operator==(const CalendarMonth&) const = default;
};

// The weekday of the month's first day (0 Sunday ... 6 Saturday) and its number of days.
struct MonthLayout {
  std::int16_t firstWeekday = 0;
  std::int16_t daysInMonth = 0;
  bool operator==(const MonthLayout&) const = default;
};

// Divisible by 400, or by 4 and not by 100.
bool IsLeapYear(std::int16_t year);

// The layout of a month by the Gregorian rule, for every 16-bit year (before 1899 too), with
// the day counts of the month table. A month outside 1 to 12: error 9.
MonthLayout ComputeMonth(const std::array<MonthInfo, 13>& monthTable, std::int16_t year, std::int16_t month,
                         QUORRA_HERE);

// "+" and "-": one month on or back, across year ends. A year beyond 32767 or below -32768
// is an overflow: error 6.
CalendarMonth NextMonth(CalendarMonth shown, QUORRA_HERE);
CalendarMonth PreviousMonth(CalendarMonth shown, QUORRA_HERE);

// Paints the painted cells of CALENDAR_WINDOW_IMAGE into the screen buffer; the others, and
// rows 21 to 25, keep what they show. Cursor and colours are kept.
void DrawCalendarWindow(platform::Platform& p);

// The F3 handler: opens on the current month with today's day blinking; "+" and "-" page;
// any other key, or the time-out, closes it. Ends with a restart.
[[noreturn]] void ShowCalendar(MenuState& state, platform::Platform& p);

// The view opened on `shown`, with day number `today` blinking in every month paged to.
// ShowCalendar runs it on the system date.
[[noreturn]] void RunCalendarView(MenuState& state, platform::Platform& p, int today, CalendarMonth shown);

}  // namespace menu
