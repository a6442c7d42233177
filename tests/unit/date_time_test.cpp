// The date and 12-hour time display: the time text for a table of times, the short date, and
// the fields on row 23 with their colours, trailing blank and the state they leave.
#include <gtest/gtest.h>

#include <string>

#include "menu/clock/date_time.h"
#include "menu/screens/main_screen.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;

struct TimeCase {
  const char* systemTime;
  const char* shown;
};

// The first hour after midnight is hour 0 with "a"; noon's hour is 12 with "p".
const TimeCase TIMES[] = {
    {"00:00:00", " 0:00:00a"},  {"00:15:00", " 0:15:00a"},  {"00:59:59", " 0:59:59a"},
    {"01:00:00", " 1:00:00a"},  {"09:05:30", " 9:05:30a"},  {"10:00:00", " 10:00:00a"},
    {"11:59:59", " 11:59:59a"}, {"12:00:00", " 12:00:00p"}, {"12:59:59", " 12:59:59p"},
    {"13:00:00", " 1:00:00p"},  {"21:09:07", " 9:09:07p"},  {"22:10:05", " 10:10:05p"},
    {"23:59:59", " 11:59:59p"},
};

TEST(TimeDisplayText, TwelveHourRules) {
  for (const TimeCase& c : TIMES) EXPECT_EQ(TimeDisplayText(c.systemTime), c.shown) << c.systemTime;
}

TEST(ShortDate, FirstSixCharactersAndTheLastTwo) {
  EXPECT_EQ(ShortDate("12-21-1996"), "12-21-96");
  EXPECT_EQ(ShortDate("01-02-2027"), "01-02-27");
  EXPECT_EQ(ShortDate("02-29-2000"), "02-29-00");
}

class ShowDateTimeTest : public MenuScenario {
 protected:
  void SetTime(int hour, int minute, int second) {
    P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, hour, minute, second, 0});
  }
  MenuState state;
};

TEST_F(ShowDateTimeTest, RowTwentyThreeForATableOfTimes) {
  state.shortDate = "12-22-26";
  DrawMainScreen(P().Get());
  for (const TimeCase& c : TIMES) {
    const std::string text = c.systemTime;
    // The longest text first, so that a shorter one must wipe what it leaves over.
    SetTime(12, 59, 59);
    ShowDateTime(state, P().Get());
    SetTime(std::stoi(text.substr(0, 2)), std::stoi(text.substr(3, 2)), std::stoi(text.substr(6, 2)));
    P().console.SetColor(4, 2);
    ShowDateTime(state, P().Get());

    const std::string shown = c.shown;
    EXPECT_EQ(Row(23, 25, 38), "Date 12-22-26 ") << text;
    std::string timeField = "Time" + shown + " ";
    timeField.resize(15, ' ');
    EXPECT_EQ(Row(23, 43, 57), timeField) << text;
    for (int col = 25; col <= 29; ++col) EXPECT_EQ(P().AttrAt(23, col), Attribute(15, 0)) << text << " " << col;
    for (int col = 30; col <= 38; ++col) EXPECT_EQ(P().AttrAt(23, col), Attribute(11, 0)) << text << " " << col;
    for (int col = 43; col <= 46; ++col) EXPECT_EQ(P().AttrAt(23, col), Attribute(15, 0)) << text << " " << col;
    const int lastCol = 46 + static_cast<int>(shown.size()) + 1;  // the trailing blank
    for (int col = 47; col <= lastCol; ++col) EXPECT_EQ(P().AttrAt(23, col), Attribute(11, 0)) << text << " " << col;

    EXPECT_EQ(P().console.Fore(), 15) << text;
    EXPECT_EQ(P().console.Back(), 0) << text;
    EXPECT_EQ(P().console.CursorRow(), 23) << text;
    EXPECT_EQ(P().console.CursorCol(), lastCol + 1) << text << ": just after the time field";
  }
  // Nothing outside the two fields' texts was touched.
  for (const int col : {22, 23, 24, 39, 40, 41, 42, 58}) {
    const int at = platform::ScreenState::Offset(23, col);
    EXPECT_EQ(P().CharAt(23, col), MAIN_SCREEN_IMAGE[at]) << col;
    EXPECT_EQ(P().AttrAt(23, col), MAIN_SCREEN_IMAGE[at + 1]) << col;
  }
}

TEST_F(ShowDateTimeTest, FromTwelveToOneInTheAfternoonNoStrayLetterIsLeft) {
  state.shortDate = "12-22-26";
  DrawMainScreen(P().Get());
  SetTime(12, 59, 59);
  ShowDateTime(state, P().Get());
  EXPECT_EQ(Row(23, 43, 57), "Time 12:59:59p ");
  SetTime(13, 0, 0);
  ShowDateTime(state, P().Get());
  EXPECT_EQ(Row(23, 43, 57), "Time 1:00:00p  ");
  EXPECT_EQ(P().CharAt(23, 56), ' ');
}

TEST_F(ShowDateTimeTest, TheDateIsTheOneMadeAtStartUpNotToday) {
  state.shortDate = "12-22-26";
  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 23, 0, 0, 5, 0});  // past midnight
  ShowDateTime(state, P().Get());
  EXPECT_EQ(Row(23, 25, 37), "Date 12-22-26");
  EXPECT_EQ(Row(23, 43, 55), "Time 0:00:05a");
}

}  // namespace
}  // namespace menu
