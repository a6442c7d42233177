// The calendar view over the main screen: the month it opens on, paging with its sweep, today's
// day blinking, the keys that close it, the five-minute time-out (also across midnight), the
// running clock, F1 and F2 inside it, and the overflow beyond the 16-bit years.
#include <functional>
#include <string>
#include <vector>

#include "menu/clock/calendar.h"
#include "menu/clock/date_time.h"
#include "menu/core/fatal_error.h"
#include "menu/core/startup.h"
#include "menu/screens/main_screen.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
namespace key = platform::key;

// How a run of the view ended, told by the exception that left it: Restart for platform::Restart,
// ScriptDone for HeadlessStop, when the scripted input ran out with the view still waiting, and
// Error for a DosError.
enum class Ending { Restart, ScriptDone, Error };

struct Outcome {
  Ending ending;
  double seconds;  // on the monotonic clock, from the opening
  // Filled in for Ending::Error; with the other endings it stays value-initialised and says
  // nothing.
  platform::DosError error{};
};

// The main screen as start-up leaves it, then the view opened directly, as the F3 trap does.
class CalendarView : public MenuScenario {
 protected:
  // Sets the simulated clock and opens nothing. It has to come before Show(), which takes
  // state.shortDate from the console's date before drawing.
  void OpenAt(int month, int day, int year, int hour = 10, int minute = 30, int second = 0) {
    P().clock.SetLocalTime(platform::LocalTime{year, month, day, hour, minute, second, 0});
  }

  // Runs `view`, or ShowCalendar when none is given, and turns the exception that ends it into an
  // Outcome. The view is expected to leave by throwing, so a plain return is recorded as a test
  // failure and reported with -1 seconds, a value the clock cannot give. Input must be scripted on
  // the device beforehand.
  Outcome Show(const std::function<void()>& view = {}) {
    platform::HeadlessPlatform& hp = P();
    FillMonthTable(state);
    state.shortDate = ShortDate(hp.console.Date());
    DrawMainScreen(hp.Get());
    hp.device.SetGraceAfterScript(grace);
    // Taken after the main screen is drawn, so that the seconds measure the view alone.
    const platform::MonoTime start = hp.clock.Now();
    auto seconds = [&] { return std::chrono::duration<double>(hp.clock.Now() - start).count(); };
    try {
      if (view) {
        view();
      } else {
        ShowCalendar(state, hp.Get());
      }
    } catch (const platform::Restart&) {
      return {Ending::Restart, seconds()};
    } catch (const platform::HeadlessStop&) {
      return {Ending::ScriptDone, seconds()};
    } catch (const platform::DosError& e) {
      return {Ending::Error, seconds(), e};
    }
    ADD_FAILURE() << "the view returned";
    return {Ending::Restart, -1};
  }

  // Fifteen columns: the name padded to nine, then the year with its sign place, then whatever
  // blanks remain. "DECEMBER  2026 " is 8 letters, 1 pad, " 2026" and 1 blank.
  std::string Title() { return Row(3, 34, 48); }

  // Every day cell of the grid: the numbers of a month whose first day falls on `firstWeekday`
  // (0 Sunday) in 15 on 0, day `today` blinking yellow, the cells without a day light grey.
  void ExpectMonth(int firstWeekday, int days, int today) {
    // Six week rows are needed because a 31-day month starting on Saturday spans 6 + 31 = 37
    // cells, more than five weeks hold. The rows are 6, 8 and so on to 16.
    for (int week = 0; week < 6; ++week) {
      const int row = 6 + 2 * week;
      for (int c = 1; c <= 7; ++c) {
        // Sunday (c = 1) starts at column 24 and Saturday (c = 7) at column 54; a cell is three
        // columns wide with a gap of two.
        const int col = 5 * c + 19;
        // Counts through the grid and shifts by the empty cells before the 1st. With firstWeekday
        // 2, week 0 and c = 3 give day 1, while c = 1 gives -1, a cell without a day. Week 3 and c
        // = 3 give 21 + 3 - 2 = 22, at row 12, column 34.
        const int day = week * 7 + c - firstWeekday;
        SCOPED_TRACE(testing::Message() << "row " << row << ", column " << col);
        if (day >= 1 && day <= days) {
          EXPECT_EQ(Row(row, col, col + 2), (day < 10 ? "  " : " ") + std::to_string(day));
          const std::uint8_t attr = day == today ? Attribute(14, 0, true) : Attribute(15, 0);
          for (int i = 0; i < 3; ++i) EXPECT_EQ(P().AttrAt(row, col + i), attr);
        } else {
          EXPECT_EQ(Row(row, col, col + 2), "\xDB\xDB\xDB");
          for (int i = 0; i < 3; ++i) EXPECT_EQ(P().AttrAt(row, col + i), Attribute(0, 7));
        }
      }
    }
  }

  // The log entries of one sweep, 25 tones in steps of 35 from 363 up to 363 + 35 * 24 = 1203. The
  // text must match the sound log exactly, including the way the duration is printed.
  std::vector<std::string> Sweep() {
    std::vector<std::string> tones;
    for (int k = 0; k < 25; ++k) tones.push_back("tone " + std::to_string(363 + 35 * k) + " 0.05");
    return tones;
  }

  MenuState state;
  // Simulated seconds that may pass after the last scripted input before the run is stopped. Tests
  // that compare the running clock to the second set it to 0, since the clock would otherwise move
  // on.
  double grace = 1;
};

TEST_F(CalendarView, OpensOnTheCurrentMonthOverTheMainScreen) {
  OpenAt(12, 22, 2026);
  EXPECT_EQ(Show().ending, Ending::ScriptDone) << "still open when the script ran out";
  EXPECT_EQ(Title(), "DECEMBER  2026 ");
  for (int col = 34; col <= 48; ++col) EXPECT_EQ(P().AttrAt(3, col), Attribute(14, 0)) << col;
  // 1 December 2026 is a Tuesday, hence 2.
  ExpectMonth(2, 31, 22);
  // The window is on the screen the user sees, with the main screen around it.
  const platform::ScreenState& shown = P().device.Shown();
  EXPECT_EQ(shown.Char(5, 24), 's');
  EXPECT_EQ(shown.Attr(12, 35), Attribute(14, 0, true)) << "the 22nd, a Tuesday";
  // The image holds a character byte followed by an attribute byte for each cell, so column `col`
  // of row 1 lies at (col - 1) * 2. Comparing the top row shows that the window leaves it intact.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(shown.Char(1, col), MAIN_SCREEN_IMAGE[(col - 1) * 2]) << col;
  const int shadowGap = platform::ScreenState::Offset(20, 25);
  EXPECT_EQ(shown.Char(20, 25), MAIN_SCREEN_IMAGE[shadowGap]);
  EXPECT_EQ(shown.Attr(20, 25), MAIN_SCREEN_IMAGE[shadowGap + 1]);
}

TEST_F(CalendarView, TheTitleIsTheNineCharacterNameAndTheYear) {
  OpenAt(5, 1, 1997);
  Show();
  EXPECT_EQ(Row(3, 34, 42), "MAY      ");
  EXPECT_EQ(Row(3, 43, 47), " 1997");
  EXPECT_EQ(Row(3, 30, 33), "    ") << "the black title area before it";
  EXPECT_EQ(P().AttrAt(3, 30), Attribute(12, 0));
}

// Checks the title and the complete grid together, so a wrong month length, first weekday or year
// change shows up in at least one of them. The keys are typed without pauses, so paging must also
// work on input that is already queued.
TEST_F(CalendarView, MonthsOpenedAndPagedTo) {
  struct Case {
    int month, day, year;
    const char* keys;
    const char* title;
    int firstWeekday, days;
  };
  // 1900 is divisible by 100 but not by 400 and has 28 days in February; 2000 is divisible by 400
  // and has 29. Paging from 31 August to September leads to a month without a 31st, where no cell
  // may blink.
  const Case cases[] = {
      {12, 22, 2026, "+", "JANUARY   2027 ", 5, 31},   {12, 22, 2026, "++", "FEBRUARY  2027 ", 1, 28},
      {1, 15, 2027, "-", "DECEMBER  2026 ", 2, 31},    {12, 22, 2026, "+-", "DECEMBER  2026 ", 2, 31},
      {3, 5, 2026, "--", "JANUARY   2026 ", 4, 31},    {2, 10, 2000, "", "FEBRUARY  2000 ", 2, 29},
      {2, 10, 1996, "", "FEBRUARY  1996 ", 4, 29},     {2, 10, 1900, "", "FEBRUARY  1900 ", 4, 28},
      {2, 10, 1997, "", "FEBRUARY  1997 ", 6, 28},     {1, 1, 1899, "", "JANUARY   1899 ", 0, 31},
      {1, 1, 1900, "", "JANUARY   1900 ", 1, 31},      {1, 1, 1899, "-", "DECEMBER  1898 ", 4, 31},
      {8, 31, 2026, "", "AUGUST    2026 ", 6, 31},     {8, 31, 2026, "+", "SEPTEMBER 2026 ", 2, 30},
      {7, 4, 2026, "", "JULY      2026 ", 3, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "-" << c.day << "-" << c.year << " " << c.keys);
    OpenAt(c.month, c.day, c.year);
    P().device.Type(c.keys);
    EXPECT_EQ(Show().ending, Ending::ScriptDone);
    EXPECT_EQ(Title(), c.title);
    // The opening day is passed for paged months too, because the blinking follows the number of
    // the day and not the full date.
    ExpectMonth(c.firstWeekday, c.days, c.day);
  }
}

// Six empty cells precede the 1st, so the first five rows end with 35 - 6 = 29, and the 30th and
// 31st fall on row 16 at columns 24 and 29.
TEST_F(CalendarView, AMonthThatStartsOnSaturdayUsesAllSixWeekRows) {
  OpenAt(8, 31, 2026);  // 1 August 2026 is a Saturday
  Show();
  EXPECT_EQ(Row(6, 54, 56), "  1");
  EXPECT_EQ(Row(16, 24, 26), " 30");
  EXPECT_EQ(Row(16, 29, 31), " 31");
  EXPECT_EQ(P().AttrAt(16, 30), Attribute(14, 0, true)) << "today, the 31st";
  EXPECT_EQ(Row(16, 34, 36), "\xDB\xDB\xDB");
}

TEST_F(CalendarView, TodaysDayBlinksInEveryMonthPagedTo) {
  OpenAt(12, 22, 2026);
  P().device.Type("+");
  P().device.Pause(1);
  P().device.Type("+");
  P().device.Pause(1);
  Show();
  // February 2027 begins on a Monday: the 22nd is on the fourth week row, a Monday.
  EXPECT_EQ(Row(12, 29, 31), " 22");
  for (int col = 29; col <= 31; ++col) EXPECT_EQ(P().AttrAt(12, col), Attribute(14, 0, true));
  EXPECT_EQ(P().AttrAt(12, 34), Attribute(15, 0)) << "the 23rd";
}

TEST_F(CalendarView, EveryPagePlaysTheRisingSweep) {
  OpenAt(12, 22, 2026);
  P().device.Pause(1);
  P().device.Type("+");
  P().device.Pause(1);
  P().device.Type("-");
  Show();
  std::vector<std::string> expected;
  // Two keys give three sweeps, as the month shown on opening plays one as well.
  for (int page = 0; page < 3; ++page) {
    for (const std::string& tone : Sweep()) expected.push_back(tone);
  }
  EXPECT_EQ(P().soundLog, expected);
  EXPECT_EQ(P().soundLog.front(), "tone 363 0.05");
  EXPECT_EQ(P().soundLog[24], "tone 1203 0.05");
}

TEST_F(CalendarView, AnyKeyButPlusAndMinusClosesIt) {
  // "=" shares a key with "+" on a US keyboard and must not page. F1 + 2 is F3, so the key that
  // opens the view also closes it.
  const std::vector<platform::Key> keys = {"=", "x", "X", " ", "\x1b", "\r", "0", key::Extended(key::DOWN),
                                           key::Extended(key::INS), key::Extended(key::F1 + 2)};
  for (const platform::Key& k : keys) {
    SCOPED_TRACE(testing::PrintToString(k));
    // The sound log grows over the whole loop, so each key is judged by the tones added during its
    // own run. The 25 expected are the opening sweep.
    const std::size_t tonesBefore = P().soundLog.size();
    P().device.Pause(2);
    P().device.Press(k);
    const Outcome outcome = Show();
    EXPECT_EQ(outcome.ending, Ending::Restart);
    EXPECT_LT(outcome.seconds, 2.2) << "at the key";
    EXPECT_EQ(P().soundLog.size() - tonesBefore, 25u) << "no second page";
  }
}

// The title row's sides page as "-" and "+" do; a press anywhere else closes the view.
TEST_F(CalendarView, APressBesideTheTitlePagesAndElsewhereCloses) {
  struct Case {
    const char* name;
    int row, col;
    Ending ending;
    // The title expected after paging; nullptr where the press closes the view, as there is no new
    // month to check.
    const char* title;
  };
  // Columns 22 and 58 are the outermost that page, and column 21 is already the frame. The name at
  // columns 34 to 48 lies between the two halves and counts as elsewhere.
  const Case cases[] = {
      {"on the - mark", 3, 26, Ending::ScriptDone, "NOVEMBER  2026 "},
      {"at the left edge of the title row", 3, 22, Ending::ScriptDone, "NOVEMBER  2026 "},
      {"on the + mark", 3, 54, Ending::ScriptDone, "JANUARY   2027 "},
      {"at the right edge of the title row", 3, 58, Ending::ScriptDone, "JANUARY   2027 "},
      {"on the month's name", 3, 40, Ending::Restart, nullptr},
      {"on the frame beside the title row", 3, 21, Ending::Restart, nullptr},
      {"on a day", 10, 40, Ending::Restart, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAt(12, 22, 2026);
    P().device.Click(c.row, c.col);
    EXPECT_EQ(Show().ending, c.ending);
    if (c.title) {
      EXPECT_EQ(Title(), c.title);
    }
  }
}

TEST_F(CalendarView, LeftAloneItClosesAfter300SecondsAlsoAcrossMidnight) {
  struct Case {
    int hour, minute, second;
  };
  // The time-out has to survive the time of day falling back to zero. Opened at 23:55:00 it
  // expires right at midnight, at 23:58:00 it crosses after 120 seconds and at 23:59:59 after one;
  // 10:30 is the plain case.
  for (const Case& c : {Case{10, 30, 0}, Case{23, 58, 0}, Case{23, 59, 59}, Case{23, 55, 0}}) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
    OpenAt(12, 22, 2026, c.hour, c.minute, c.second);
    // Longer than the time-out on purpose: if the script ran out first, the run would end as
    // ScriptDone and not as Restart.
    P().device.Pause(350);  // left alone
    const Outcome outcome = Show();
    EXPECT_EQ(outcome.ending, Ending::Restart);
    EXPECT_GT(outcome.seconds, 300);
    EXPECT_LE(outcome.seconds, 300.2);
  }
}

TEST_F(CalendarView, PagingDoesNotExtendTheTimeOut) {
  OpenAt(12, 22, 2026, 23, 58, 0);
  P().device.Pause(100);
  P().device.Type("+");
  P().device.Pause(100);
  P().device.Type("-");
  // The pauses add up to 299.5 seconds here, so the third page comes just before the limit. Had
  // any page restarted the count, the view would outlast the final pause of 100 seconds.
  P().device.Pause(99.5);
  P().device.Type("+");
  P().device.Pause(100);
  const Outcome outcome = Show();
  EXPECT_EQ(outcome.ending, Ending::Restart);
  EXPECT_GT(outcome.seconds, 300);
  EXPECT_LE(outcome.seconds, 300.2);
  // Four sweeps: one for the opening month and one for each of the three keys.
  EXPECT_EQ(P().soundLog.size(), 4u * 25) << "all three pages were shown";
  EXPECT_EQ(Title(), "JANUARY   2027 ");
}

TEST_F(CalendarView, TheClockKeepsRunningOnRow23) {
  OpenAt(12, 22, 2026, 12, 59, 50);
  P().device.Pause(7.5);
  // Without grace the run stops 7.5 seconds after 12:59:50, and the clock must read 12:59:57 with
  // the fraction dropped.
  grace = 0;
  Show();
  const platform::ScreenState& shown = P().device.Shown();
  std::string row23;
  for (int col = 25; col <= 56; ++col) row23 += static_cast<char>(shown.Char(23, col));
  EXPECT_EQ(row23.substr(0, 13), "Date 12-22-26");
  EXPECT_EQ(row23.substr(18), "Time 12:59:57p");
  EXPECT_EQ(shown.Attr(23, 48), Attribute(11, 0));
}

TEST_F(CalendarView, TheClockRunsOnAfterPagingAndPastTheHour) {
  OpenAt(12, 22, 2026, 12, 59, 50);
  P().device.Pause(3.5);
  P().device.Type("+");
  // 3.5 + 62 seconds after 12:59:50 is 13:00:55, written 1:00:55p. That is one character shorter
  // than the text before the hour changed, so column 56 has to be blanked.
  P().device.Pause(62);
  grace = 0;
  Show();
  std::string time;
  for (int col = 43; col <= 56; ++col) time += static_cast<char>(P().device.Shown().Char(23, col));
  EXPECT_EQ(time, "Time 1:00:55p ") << "the shorter text wipes the old last character";
  EXPECT_EQ(Title(), "JANUARY   2027 ");
}

TEST_F(CalendarView, F1OpensTheHelpViewerInsteadOfWhatF1DidBefore) {
  drive.Write("QUORRAX.HLP", "-THE CALENDAR\r\nPlus and minus page through the months.\r\n");
  bool oldRoutineRan = false;
  // An F1 routine is installed and switched on before the view opens, so the test fails if the
  // view leaves the earlier trap in force.
  P().console.SetTrap(1, [&] { oldRoutineRan = true; });
  P().console.TrapOn(1);
  OpenAt(12, 22, 2026);
  P().device.Pause(1);
  P().device.PressExtended(key::F1);
  P().device.Pause(1);
  P().device.Type("k");  // the help viewer's last key
  EXPECT_EQ(Show().ending, Ending::Restart);
  EXPECT_FALSE(oldRoutineRan);
  // The help page is what the restart will draw over.
  const platform::ScreenState& shown = P().device.Shown();
  EXPECT_EQ(shown.border, 4);
  EXPECT_EQ(Row(1, 1, 16), "   -THE CALENDAR");
  EXPECT_EQ(shown.Attr(1, 4), Attribute(15, 7));
  EXPECT_EQ(Row(6, 24, 26), std::string(3, ' ')) << "the calendar is gone";
}

TEST_F(CalendarView, F2KeepsItsHandler) {
  bool settingsOpened = false;
  // An extended key without a trap would close the view with Restart too, so the ending alone
  // proves nothing; the flag shows that the handler ran.
  P().console.SetTrap(2, [&] {
    settingsOpened = true;
    throw platform::Restart{};
  });
  P().console.TrapOn(2);
  OpenAt(12, 22, 2026);
  P().device.Pause(1);
  P().device.PressExtended(key::F1 + 1);
  EXPECT_EQ(Show().ending, Ending::Restart);
  EXPECT_TRUE(settingsOpened);
}

// The opening months sit at the two ends of a signed 16-bit year. Paging on from December 32767
// needs 32768 and paging back from January -32768 needs -32769, and neither fits.
TEST_F(CalendarView, PagingBeyondThe16BitYearsIsTheFatalOverflowError6) {
  struct Case {
    CalendarMonth opening;
    const char* key;
    const char* title;
  };
  for (const Case& c : {Case{{12, 32767}, "+", "DECEMBER  32767"}, Case{{1, -32768}, "-", "JANUARY  -32768"}}) {
    SCOPED_TRACE(c.key);
    P().device.Pause(1);
    P().device.Type(c.key);
    // The view is entered below ShowCalendar so that the opening month can be given directly and
    // need not come from the clock.
    const Outcome outcome = Show([&] { RunCalendarView(state, P().Get(), 1, c.opening); });
    ASSERT_EQ(outcome.ending, Ending::Error);
    EXPECT_EQ(outcome.error.number, 6);
    // The digits above the last four of `where` are the number that the fatal notice prints after
    // "at", as the row 2 check below shows.
    EXPECT_EQ(outcome.error.where / 10000, 45u) << "raised in the calendar";
    EXPECT_EQ(Row(3, 34, 48), c.title) << "the last month shown";

    try {
      FatalError(state, P().Get(), outcome.error);
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(end.status, FATAL_EXIT_STATUS);
    }
    EXPECT_EQ(Row(2, 1, 27), " Error occurred:  6  at  45");
  }
}

}  // namespace
}  // namespace menu
