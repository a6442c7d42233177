// The calendar's month arithmetic (leap years, first weekdays and day counts, also before 1899
// and over the whole 16-bit year range), paging across year ends with its overflow, and the
// window picture cell by cell against its layout table.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "menu/clock/calendar.h"
#include "menu/core/startup.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
using platform::ScreenImage;
using platform::ScreenState;

// Fills the month table in a fresh state and hands it back by value, so that each test can pass
// ComputeMonth a table of its own with no menu running.
std::array<MonthInfo, 13> MonthTable() {
  MenuState state;
  FillMonthTable(state);
  return state.monthTable;
}

TEST(IsLeapYear, DivisibleBy400OrBy4AndNotBy100) {
  struct Case {
    int year;
    bool leap;
  };
  // The negative years pin down the remainder's sign: -100 % 400 is -100 and not 0, so -100 is no
  // leap year, while -32768 is one, being divisible by 4 with a remainder of -68 by 100. Near the
  // upper end 32400 is 81 times 400, but 32700 is divisible by 100 alone.
  const Case cases[] = {
      {2000, true},  {1996, true},   {2024, true},  {1600, true},  {2400, true},   {0, true},
      {1900, false}, {1997, false},  {2100, false}, {1700, false}, {1899, false},  {2026, false},
      {-4, true},    {-400, true},   {-100, false}, {-1, false},   {32767, false}, {-32768, true},
      {32400, true}, {32700, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLeapYear(static_cast<std::int16_t>(c.year)), c.leap) << c.year;
}

// One known month. The fields are plain ints so that the table needs no casts; the tests narrow
// year and month to 16 bits at the call.
struct MonthCase {
  int year, month;
  int firstWeekday;  // 0 Sunday ... 6 Saturday
  int days;
};

// Weekdays of first days known from calendars and history books (Gregorian, before its
// introduction too).
const MonthCase KNOWN_MONTHS[] = {
    {1899, 1, 0, 31},  {1900, 1, 1, 31},  {1899, 2, 3, 28},  {1900, 2, 4, 28},  {1900, 3, 4, 31},
    {2000, 1, 6, 31},  {2000, 2, 2, 29},  {2000, 3, 3, 31},  {1996, 2, 4, 29},  {1997, 2, 6, 28},
    {1997, 5, 4, 31},  {1970, 1, 4, 31},  {2026, 8, 6, 31},  {2026, 12, 2, 31}, {2027, 1, 5, 31},
    {2015, 2, 0, 28},  {1776, 7, 1, 31},  {1752, 9, 5, 30},  {1582, 10, 5, 31}, {1800, 1, 3, 31},
    {1700, 1, 5, 31},  {1600, 1, 6, 31},  {1898, 12, 4, 31}, {1, 1, 1, 31},     {2100, 2, 1, 28},
    {2024, 4, 1, 30},  {1969, 7, 2, 31},  {1945, 5, 2, 31},  {1066, 10, 1, 31},
};

TEST(ComputeMonth, KnownFirstWeekdaysAndDayCounts) {
  const std::array<MonthInfo, 13> table = MonthTable();
  for (const MonthCase& c : KNOWN_MONTHS) {
    const MonthLayout layout =
        ComputeMonth(table, static_cast<std::int16_t>(c.year), static_cast<std::int16_t>(c.month));
    EXPECT_EQ(layout.firstWeekday, c.firstWeekday) << c.month << "/" << c.year;
    EXPECT_EQ(layout.daysInMonth, c.days) << c.month << "/" << c.year;
  }
}

// Every month of every year the standard library's calendar knows (-32767 to 32767) against it.
TEST(ComputeMonth, AgreesWithTheGregorianCalendarForEveryYear) {
  using namespace std::chrono;
  const std::array<MonthInfo, 13> table = MonthTable();
  int mismatches = 0;
  // The loop runs on an int because a 16-bit counter could not pass 32767 and the condition would
  // stay true.
  for (int y = -32767; y <= 32767; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month ym = year{y} / month{m};
      // c_encoding() counts from 0 for Sunday, the same numbering as firstWeekday, so both layouts
      // can be compared whole.
      const MonthLayout expected{static_cast<std::int16_t>(weekday{sys_days{ym / 1}}.c_encoding()),
                                 static_cast<std::int16_t>(static_cast<unsigned>((ym / last).day()))};
      const MonthLayout got = ComputeMonth(table, static_cast<std::int16_t>(y), static_cast<std::int16_t>(m));
      // The count rises only where the two differ, because && skips its right side otherwise. The
      // first five differences are reported; later ones are just counted, so that a general error
      // does not print hundreds of thousands of messages.
      if (got != expected && ++mismatches <= 5) {
        ADD_FAILURE() << m << "/" << y << ": weekday " << got.firstWeekday << " days " << got.daysInMonth
                      << ", expected " << expected.firstWeekday << " and " << expected.daysInMonth;
      }
    }
  }
  // Needed besides the messages above, since it gives the full number of wrong months and not just
  // the first five.
  EXPECT_EQ(mismatches, 0);
}

// Each month begins on the weekday after the last day of the one before, from January -32768
// (beyond the standard library's years) to December 32767.
TEST(ComputeMonth, ConsecutiveMonthsFollowEachOtherOverTheWholeRange) {
  const std::array<MonthInfo, 13> table = MonthTable();
  // Seeds the chain with its first month; the loop below therefore starts at February in the year
  // -32768 and at January in the later years.
  MonthLayout before = ComputeMonth(table, -32768, 1);
  for (int y = -32768; y <= 32767; ++y) {
    for (int m = (y == -32768 ? 2 : 1); m <= 12; ++m) {
      const MonthLayout now = ComputeMonth(table, static_cast<std::int16_t>(y), static_cast<std::int16_t>(m));
      // January 2026 begins on a Thursday (4) and has 31 days, so February must begin on (4 + 31)
      // % 7 = 0, a Sunday. The assertion ends the test at the first break, as each later month
      // builds on the one before.
      ASSERT_EQ(now.firstWeekday, (before.firstWeekday + before.daysInMonth) % 7) << m << "/" << y;
      // The remainder by 7 cannot tell 31 days from 24, so a month short by a whole week would
      // pass the check above without this lower bound.
      ASSERT_GE(now.daysInMonth, 28);
      before = now;
    }
  }
}

TEST(ComputeMonth, AMonthOutsideOneToTwelveIsError9) {
  const std::array<MonthInfo, 13> table = MonthTable();
  // The table has 13 entries, so 0 is a valid index of the array and must still be refused as a
  // month; 13 is the first index past its end.
  for (const int month : {0, 13, -1}) {
    try {
      ComputeMonth(table, 2026, static_cast<std::int16_t>(month));
      // Reached only if the call did not throw, which is the failure here.
      ADD_FAILURE() << month;
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.number, 9) << month;
    }
  }
}

TEST(Paging, PlusAndMinusCrossYearEnds) {
  struct Case {
    char key;
    CalendarMonth from, to;
  };
  // A CalendarMonth is written month first, then year. Year 0 is an ordinary year between -1 and
  // 1, and both ends of the 16-bit range can be paged to, as from 11/32767 to 12/32767.
  const Case cases[] = {
      {'+', {12, 2026}, {1, 2027}},     {'-', {1, 2027}, {12, 2026}},     {'+', {5, 1997}, {6, 1997}},
      {'-', {5, 1997}, {4, 1997}},      {'+', {11, 32767}, {12, 32767}},  {'-', {1, 32767}, {12, 32766}},
      {'+', {12, -32768}, {1, -32767}}, {'-', {2, -32768}, {1, -32768}},  {'+', {12, -1}, {1, 0}},
      {'-', {1, 1899}, {12, 1898}},
  };
  for (const Case& c : cases) {
    const CalendarMonth got = c.key == '+' ? NextMonth(c.from) : PreviousMonth(c.from);
    EXPECT_EQ(got, c.to) << c.key << " from " << c.from.month << "/" << c.from.year;
  }
}

TEST(Paging, BeyondThe16BitYearsIsAnOverflowError6) {
  struct Case {
    char key;
    CalendarMonth from;
  };
  // The two steps that leave the range: December 32767 would need year 32768, and January -32768
  // would need -32769.
  for (const Case& c : {Case{'+', {12, 32767}}, Case{'-', {1, -32768}}}) {
    try {
      c.key == '+' ? NextMonth(c.from) : PreviousMonth(c.from);
      ADD_FAILURE() << c.key << " from " << c.from.year;
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.number, 6);
    }
  }
}

// ---- The window picture ----

constexpr int BLANK = 32, MEDIUM = 177, DARK = 178, VERTICAL = 179, LOWER_LEFT = 192, LINE = 196,
              DOUBLE_LINE = 205, LOWER_RIGHT = 217, FULL = 219, LEFT_HALF = 221, RIGHT_HALF = 222, UPPER = 223;

// An attribute no cell of the window has: marks cells inside the window that the layout below
// does not describe, so that the layout is known to be complete.
constexpr std::uint8_t UNDESCRIBED = 0xFF;
// What the window image holds in cells outside the window: a blank in this attribute. The drawing
// must skip them, as the last test checks.
const std::uint8_t NOT_PAINTED = Attribute(15, 0);

// The window's layout, line by line: a run of one character, or a text, in one colour pair.
struct Span {
  // Rows and columns count from 1, and `to` is included. One span can stand for several rows that
  // look alike.
  std::vector<int> rows;
  int from, to;
  int ch;                 // when text is empty
  // Its length must be to - from + 1, which ExpectedWindow checks; ch is then ignored and written
  // as 0.
  std::string_view text;  // starts at `from`
  int fore, back;
};

// Six weeks of boxes, each with a row for the day and a row for the bottom edge. Six are needed
// because a month of 31 days beginning on a Friday takes 5 + 31 = 36 boxes, one more than five
// weeks hold.
const std::vector<int> DAY_ROWS = {6, 8, 10, 12, 14, 16};
const std::vector<int> BOTTOM_ROWS = {7, 9, 11, 13, 15, 17};

// Lists the rows that occur once by hand and adds the repeating calendar rows in loops. Together
// the spans must cover rows 2 to 20 and columns 21 to 59 without a gap, or the image test stops at
// the first cell left out.
std::vector<Span> WindowLayout() {
  std::vector<Span> layout = {
      {{2}, 21, 21, FULL, "", 15, 7},
      {{2}, 22, 58, BLANK, "", 15, 7},
      {{2}, 59, 59, BLANK, "", 7, 0},
      {{3}, 21, 21, LEFT_HALF, "", 15, 7},
      {{3}, 22, 23, BLANK, "", 15, 7},
      {{3}, 24, 24, RIGHT_HALF, "", 8, 7},
      {{3}, 25, 27, 0, " - ", 12, 0},
      {{3}, 28, 28, LEFT_HALF, "", 15, 7},
      {{3}, 29, 29, RIGHT_HALF, "", 8, 7},
      {{3}, 30, 50, BLANK, "", 12, 0},
      {{3}, 51, 51, LEFT_HALF, "", 15, 7},
      {{3}, 52, 52, RIGHT_HALF, "", 8, 7},
      {{3}, 53, 55, 0, " + ", 12, 0},
      {{3}, 56, 56, LEFT_HALF, "", 15, 7},
      {{3}, 57, 58, BLANK, "", 15, 7},
      {{3}, 59, 59, LEFT_HALF, "", 7, 0},
      {{4}, 21, 21, LEFT_HALF, "", 15, 7},
      {{4}, 22, 58, DOUBLE_LINE, "", 15, 7},
      {{4}, 59, 59, LEFT_HALF, "", 7, 0},
      {{5}, 21, 21, LEFT_HALF, "", 15, 7},
      {{5}, 22, 22, RIGHT_HALF, "", 8, 7},
      {{5}, 23, 23, BLANK, "", 8, 4},
      {{5}, 24, 57, 0, "sun  mon  tue  wed  thu  fri  sat ", 14, 4},
      {{5}, 58, 58, LEFT_HALF, "", 15, 7},
      {{5}, 59, 59, LEFT_HALF, "", 7, 0},
      {{18}, 21, 21, LEFT_HALF, "", 15, 7},
      {{18}, 22, 22, BLANK, "", 8, 7},
      {{18}, 23, 23, RIGHT_HALF, "", 8, 7},
      {{18}, 24, 33, 0, " F1=HELP  ", 12, 0},
      {{18}, 34, 34, LEFT_HALF, "", 15, 7},
      {{18}, 35, 35, LEFT_HALF, "", 8, 7},
      {{18}, 36, 45, BLANK, "", 8, 7},
      {{18}, 46, 46, LEFT_HALF, "", 15, 7},
      {{18}, 47, 47, LEFT_HALF, "", 8, 0},
      {{18}, 48, 56, 0, "ESC=DONE ", 12, 0},
      {{18}, 57, 57, LEFT_HALF, "", 15, 7},
      {{18}, 58, 58, BLANK, "", 15, 7},
      {{18}, 59, 59, LEFT_HALF, "", 7, 0},
      {{19}, 21, 21, UPPER, "", 15, 7},
      {{19}, 22, 58, UPPER, "", 7, 0},
      {{19}, 59, 59, BLANK, "", 7, 0},
      {{20}, 21, 22, DARK, "", 15, 0},
      {{20}, 23, 23, FULL, "", 8, 0},
      {{20}, 24, 24, FULL, "", 0, 7},
      {{20}, 25, 25, BLANK, "", 15, 0},  // not painted
      {{20}, 26, 55, 0, "type its title. <ENTER> to Run", 8, 0},
      {{20}, 56, 57, FULL, "", 0, 2},
      {{20}, 58, 58, MEDIUM, "", 7, 0},
      {{20}, 59, 59, DARK, "", 7, 0},
  };
  // The frame left and right of the boxes is the same on both kinds of rows.
  for (const std::vector<int>* rows : {&DAY_ROWS, &BOTTOM_ROWS}) {
    layout.push_back({*rows, 21, 21, LEFT_HALF, "", 15, 7});
    layout.push_back({*rows, 22, 22, RIGHT_HALF, "", 8, 7});
    layout.push_back({*rows, 58, 58, LEFT_HALF, "", 15, 7});
    layout.push_back({*rows, 59, 59, LEFT_HALF, "", 7, 0});
  }
  // The first column of each weekday's box. Boxes are five columns wide and touch, so the last one
  // ends at 53 + 4 = 57, right before the frame in column 58. The inner three columns lie under
  // the weekday's name: the box at 38 has 39 to 41, where "wed" stands in row 5.
  for (const int start : {23, 28, 33, 38, 43, 48, 53}) {
    layout.push_back({DAY_ROWS, start, start, VERTICAL, "", 8, 0});
    layout.push_back({DAY_ROWS, start + 1, start + 3, FULL, "", 0, 7});
    layout.push_back({DAY_ROWS, start + 4, start + 4, VERTICAL, "", 11, 0});
    layout.push_back({BOTTOM_ROWS, start, start, LOWER_LEFT, "", 8, 0});
    layout.push_back({BOTTOM_ROWS, start + 1, start + 3, LINE, "", 11, 0});
    layout.push_back({BOTTOM_ROWS, start + 4, start + 4, LOWER_RIGHT, "", 11, 0});
  }
  return layout;
}

bool InsideWindow(int row, int col) { return row >= 2 && row <= 20 && col >= 21 && col <= 59; }

// Builds the whole screen from the layout in two passes: every cell first gets a blank with a
// marker attribute, then the spans are written over it. A cell inside the window that keeps the
// marker was described by no span.
ScreenImage ExpectedWindow() {
  ScreenImage cells{};
  // A cell is two bytes, the character and then its attribute.
  auto put = [&](int row, int col, int ch, std::uint8_t attr) {
    cells[ScreenState::Offset(row, col)] = static_cast<std::uint8_t>(ch);
    cells[ScreenState::Offset(row, col) + 1] = attr;
  };
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) put(r, c, BLANK, InsideWindow(r, c) ? UNDESCRIBED : NOT_PAINTED);
  }
  for (const Span& s : WindowLayout()) {
    // A text of the wrong length would shift or miss cells, so "ESC=DONE " with its 9 characters
    // must span exactly columns 48 to 56. This is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(s.text.empty() || static_cast<int>(s.text.size()) == s.to - s.from + 1) << s.text;
    for (const int r : s.rows) {
      for (int c = s.from; c <= s.to; ++c) {
        put(r, c, s.text.empty() ? s.ch : static_cast<unsigned char>(s.text[c - s.from]), Attribute(s.fore, s.back));
      }
    }
  }
  return cells;
}

TEST(CalendarWindowImage, CellForCellAsTheLayoutTable) {
  const ScreenImage expected = ExpectedWindow();
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const int at = ScreenState::Offset(r, c);
      // Checks the table before the image: a gap here is a mistake in WindowLayout, not in the
      // picture, and comparing further would only mislead.
      ASSERT_NE(expected[at + 1], UNDESCRIBED) << "the layout table misses (" << r << ", " << c << ")";
      EXPECT_EQ(CALENDAR_WINDOW_IMAGE[at], expected[at]) << "character at (" << r << ", " << c << ")";
      EXPECT_EQ(CALENDAR_WINDOW_IMAGE[at + 1], expected[at + 1]) << "attribute at (" << r << ", " << c << ")";
    }
  }
}

// The cells that the window leaves to the main screen.
bool Unpainted(int row, int col) { return !InsideWindow(row, col) || (row == 20 && col == 25); }

class DrawCalendarWindowTest : public MenuScenario {};

TEST_F(DrawCalendarWindowTest, PaintsTheWindowAndLeavesEveryOtherCell) {
  platform::Console& console = P().console;
  // A background in which every cell differs from its neighbours and from the window's cells.
  ScreenImage background{};
  // Characters run through a to z and attributes through 0x80 to 0xFE, so cell 27 holds 'b' with
  // 0x9B. The cell below is 80 cells on, and 80 % 26 = 2, so it has another letter too.
  for (int i = 0; i < platform::SCREEN_BYTES; i += 2) {
    background[i] = static_cast<std::uint8_t>('a' + (i / 2) % 26);
    background[i + 1] = static_cast<std::uint8_t>(0x80 | ((i / 2) % 0x7F));
  }
  console.WriteScreen(background);
  // Colours and a cursor position set just before the drawing, to be found unchanged after it.
  console.SetColor(3, 5);
  console.Locate(24, 70);
  DrawCalendarWindow(P().Get());

  int painted = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const int at = ScreenState::Offset(r, c);
      const ScreenImage& want = Unpainted(r, c) ? background : CALENDAR_WINDOW_IMAGE;
      painted += Unpainted(r, c) ? 0 : 1;
      EXPECT_EQ(console.Screen().Char(r, c), want[at]) << "(" << r << ", " << c << ")";
      EXPECT_EQ(console.Screen().Attr(r, c), want[at + 1]) << "(" << r << ", " << c << ")";
    }
  }
  // Rows 2 to 20 and columns 21 to 59, less the one cell at (20, 25): 740. This guards the test
  // itself, since an Unpainted that excused too many cells would make the loop pass easily.
  EXPECT_EQ(painted, 19 * 39 - 1);
  EXPECT_EQ(console.CursorRow(), 24);
  EXPECT_EQ(console.CursorCol(), 70);
  EXPECT_EQ(console.CurrentAttribute(), Attribute(3, 5));
}

}  // namespace
}  // namespace menu
