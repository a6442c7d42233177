// The main loop: key dispatch and the type-ahead search through the whole program, the clock
// kept while idle, the alarm due test and arming, and a second start on a changed menu.
#include <chrono>
#include <filesystem>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "menu/clock/alarm_activation.h"
#include "menu/core/main_loop.h"
#include "menu/core/pages.h"
#include "menu/core/startup.h"
#include "menu/screens/blanker.h"
#include "menu/screens/main_screen.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
using platform::Key;
using platform::key::Extended;
using Log = std::vector<std::string>;

// Each cue is three log lines. Down and Move differ only in the music line, while the button cue
// has Move's music between longer tones, 0.1 instead of 0.05, so the three can be told apart in a
// log.
const Log DOWN_CUE = {"tone 854 0.05", "music MFO0T255L64", "tone 354 0.05"};
const Log MOVE_CUE = {"tone 854 0.05", "music MFO0T132L24", "tone 354 0.05"};
const Log BUTTON_CUE = {"tone 854 0.1", "music MFO0T132L24", "tone 354 0.1"};
// Highlighted() finds entries by this attribute alone; a plain button is Attribute(0, 7).
const std::uint8_t HIGHLIGHTED = Attribute(14, 0, true);

// Cues given as a text: D for the Down cue, M for the Move cue ("DDM" is Down, Down, Move).
Log Cues(const std::string& letters) {
  Log log;
  for (const char letter : letters) {
    // Any letter other than D counts as M. Each letter adds three lines, so "DDM" gives nine.
    const Log& cue = letter == 'D' ? DOWN_CUE : MOVE_CUE;
    log.insert(log.end(), cue.begin(), cue.end());
  }
  return log;
}

// A page holds twelve entries below one another from row 3, and the pages stand side by side, 16
// columns apart. Entry 20 is at row 10, column 19, and entry 60 at row 14, column 67. The column
// is that of the title's first character; the button itself begins one column to the left.
int RowOf(int entry) { return 3 + (entry - 1) % 12; }
int ColOf(int entry) { return 3 + 16 * ((entry - 1) / 12); }

std::vector<std::string> Tasks(int n) {
  std::vector<std::string> titles;
  for (int i = 1; i <= n; ++i) titles.push_back("TASK " + std::to_string(i));
  return titles;
}

const Key UP = Extended(platform::key::UP), DOWN = Extended(platform::key::DOWN);
const Key LEFT = Extended(platform::key::LEFT), RIGHT = Extended(platform::key::RIGHT);

class MainLoopTest : public MenuScenario {
 protected:
  void WriteMenu(const std::vector<std::string>& titles) {
    std::string file;
    // The command repeats the title, so a launched AUTOEXE.BAT tells which entry ran. An empty
    // list writes an empty file.
    for (const std::string& t : titles) file += t + ",ECHO " + t + "\r\n";
    drive.Write("MENU.DAT", file);
  }
  // Starts the program on this menu, presses the keys, and stops it when they are used up.
  // Returns the sound log after start-up's button cues.
  Log RunKeys(const std::vector<std::string>& titles, const std::vector<Key>& keys) {
    WriteMenu(titles);
    // A test runs many cases on one platform, so the sounds of the case before must go first.
    P().soundLog.clear();
    for (const Key& k : keys) P().device.Press(k);
    P().device.SetGraceAfterScript(3);  // time for the last key's walk and its cues
    EXPECT_EQ(Run(), STOPPED_BY_SCRIPT);
    Log log = P().soundLog;
    // Start-up sounds one button cue for each entry, so 20 titles account for the first 60 lines.
    // They are checked and cut off, and what remains comes from the keys alone.
    const std::size_t startUp = BUTTON_CUE.size() * titles.size();
    EXPECT_GE(log.size(), startUp);
    // A shorter log has already failed the check above; returning here keeps the loop and the
    // iterator below within its bounds.
    if (log.size() < startUp) return log;
    for (std::size_t i = 0; i < startUp; ++i) EXPECT_EQ(log[i], BUTTON_CUE[i % 3]) << "start-up line " << i;
    return Log(log.begin() + static_cast<long>(startUp), log.end());
  }
  std::vector<int> Highlighted() {
    std::vector<int> found;
    // All five pages of twelve places are scanned and every match is returned, so a highlight left
    // behind on an old entry fails a test as surely as a missing one. An empty list means that
    // nothing is highlighted.
    for (int e = 1; e <= 60; ++e)
      if (P().AttrAt(RowOf(e), ColOf(e)) == HIGHLIGHTED) found.push_back(e);
    return found;
  }
};

std::vector<Key> Typed(const std::string& characters) {
  std::vector<Key> keys;
  // These are keys of one character, digits included; the arrows and function keys are made with
  // Extended() and are longer.
  for (const char c : characters) keys.push_back(Key(1, c));
  return keys;
}

std::vector<Key> Keys(std::initializer_list<Key> keys) { return keys; }

// A search begins at the entry after the highlighted one and walks down, one Down cue for each
// step. If it reaches the last entry without a match, the highlight goes back to entry 1 without a
// further cue and the search text is emptied. The expected cues therefore count the steps taken,
// and not only where the walk ended.
TEST_F(MainLoopTest, KeysMoveAndSearchTheHighlight) {
  const std::vector<std::string> menuWordWork = {"MENU", "WORD", "WORK"};
  const std::vector<std::string> wordWriteWait = {"WORD", "WRITE", "WAIT"};
  const std::vector<std::string> digits = {"START", "MIDDLE", "2ND", "4TH", "6TH", "8TH"};
  // Z matches entry 14 alone, which lies on page 2, so the walk has to cross from entry 12 to 13.
  // That crossing adds one Move cue after the first eleven Down cues.
  std::vector<std::string> fourteen = Tasks(13);
  fourteen.push_back("ZEBRA");
  std::vector<std::string> long20 = {"START"};
  // Entries 2 to 20 differ from entry 21 in their twentieth character only. Each key typed moves
  // one entry on, and the last T must pass over nothing but reach 21, which a comparison of 19
  // characters could not tell from its neighbours.
  for (int i = 2; i <= 20; ++i) long20.push_back("ABCDEFGHIJKLMNOPQRSX");
  long20.push_back("ABCDEFGHIJKLMNOPQRST");
  struct Case {
    const char* name;
    std::vector<std::string> titles;
    std::vector<Key> keys;
    int highlighted;
    Log cues;
  };
  // With MENU, WORD, WORK, typing W stops at 2; O makes the text WO and the search goes on from 3,
  // so WORK is found. In the case with two Downs, the second wraps from 3 to 1 without a cue and
  // empties the text, so O alone matches nothing, walks two steps and returns to 1. Had WO been
  // kept, it would have stopped at WORD. Right and Left sound one cue for the key and a second
  // when the highlight moves.
  const std::vector<Case> cases = {
      {"W finds WORD", menuWordWork, Typed("W"), 2, Cues("D")},
      {"WO goes on from WORK, not WORD", menuWordWork, Typed("WO"), 3, Cues("DD")},
      {"WOW: no later entry, back to entry 1", menuWordWork, Typed("WOW"), 1, Cues("DD")},
      {"after WOW the search text is empty again", menuWordWork, Typed("WOWW"), 2, Cues("DDD")},
      {"lower case keys search alike", menuWordWork, Typed("wow"), 1, Cues("DD")},
      {"lower case w finds WORD", menuWordWork, Typed("w"), 2, Cues("D")},
      {"hand-written lower-case titles are found in upper case", {"menu", "Word", "work"}, Typed("wo"), 3,
       Cues("DD")},
      {"and by upper-case keys", {"menu", "Word", "work"}, Typed("W"), 2, Cues("D")},
      {"W again steps to WRITE", wordWriteWait, Typed("W"), 2, Cues("D")},
      {"and then to WAIT", wordWriteWait, Typed("WW"), 3, Cues("DD")},
      {"and then back to WORD", wordWriteWait, Typed("WWW"), 1, Cues("DD")},
      {"the arrows keep the search text", menuWordWork, Keys({Key("W"), UP, Key("O")}), 2, Cues("DMD")},
      {"Down on the last entry clears it", menuWordWork, Keys({Key("W"), DOWN, DOWN, Key("O")}), 1, Cues("DDDD")},
      {"2 moves down, it does not search", digits, Typed("2"), 2, Cues("D")},
      {"8 moves up", digits, Typed("28"), 1, Cues("DM")},
      {"4 moves left", digits, Typed("4"), 1, Cues("M")},
      {"6 moves right", Tasks(13), Typed("6"), 13, Cues("MM")},
      {"6 then 4", Tasks(13), Typed("64"), 1, Cues("MMMM")},
      {"Down", Tasks(13), Keys({DOWN}), 2, Cues("D")},
      {"Right", Tasks(13), Keys({RIGHT}), 13, Cues("MM")},
      {"Right then Left", Tasks(13), Keys({RIGHT, LEFT}), 1, Cues("MMMM")},
      {"Up on entry 1 wraps to the last", Tasks(13), Keys({UP}), 13, {}},
      {"the search walks across a page", fourteen, Typed("Z"), 14, Cues("DDDDDDDDDDDMDD")},
      {"a key no title begins with", digits, Typed("Q"), 1, Cues("DDDDD")},
      {"Ctrl+Left is a search key, not Del", menuWordWork, Keys({DOWN, Extended(115)}), 1, Cues("DD")},
      {"a 20-character title is compared whole", long20, Typed("ABCDEFGHIJKLMNOPQRST"), 21,
       Cues("DDDDDDDDDDDMDDDDDDDDD")},
      {"an empty menu: keys move nothing", {}, Keys({Key("A"), DOWN, RIGHT, LEFT, Key("2")}), 0, Cues("MM")},
  };
  for (const Case& c : cases) {
    const Log cues = RunKeys(c.titles, c.keys);
    // Zero stands for no highlighted entry and becomes an empty list, as for the empty menu.
    EXPECT_EQ(Highlighted(), c.highlighted ? std::vector<int>{c.highlighted} : std::vector<int>{}) << c.name;
    EXPECT_EQ(cues, c.cues) << c.name;
  }
}

// F5 is a search key that no title holds: the walk visits every entry.
TEST_F(MainLoopTest, F5WalksDownToTheLastEntryThenToEntry1) {
  // The function keys have consecutive codes, so F1 + 4 is F5.
  const Log cues = RunKeys(Tasks(20), {Extended(platform::key::F1 + 4)});
  EXPECT_EQ(cues, Cues("DDDDDDDDDDDMDDDDDDDD")) << "19 steps down, page 1 to page 2 between";
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  EXPECT_EQ(Row(3, 3, 14), "TASK 1      ");
  // The jump back to entry 1 must also repaint the entry where the walk ended, on the other page.
  EXPECT_EQ(P().AttrAt(RowOf(20), ColOf(20)), Attribute(0, 7)) << "entry 20 is a plain button again";
}

// Home and End jump, PgDn and PgUp turn the page as Right and Left do; none of them searches.
TEST_F(MainLoopTest, PagingKeysMoveTheHighlightWithoutSearching) {
  const Key HOME = Extended(platform::key::HOME), END = Extended(platform::key::END);
  const Key PGUP = Extended(platform::key::PGUP), PGDN = Extended(platform::key::PGDN);
  struct Case {
    const char* name;
    int entries;
    std::vector<Key> keys;
    int highlighted;
    Log cues;
  };
  // Home and End sound one cue, however far they go, and even when the highlight stays. PgDn and
  // PgUp sound one for the key and one more if there is an entry twelve places on or back: from
  // entry 2 of 13 the target would be 14, so only the first is heard.
  const std::vector<Case> cases = {
      {"End highlights the last entry", 20, {END}, 20, Cues("M")},
      {"Home from there highlights entry 1", 20, {END, HOME}, 1, Cues("MM")},
      {"Home on entry 1 stays there", 20, {HOME}, 1, Cues("M")},
      {"End on the last page's last row", 60, {END}, 60, Cues("M")},
      {"PgDn goes to the same row of the next page", 20, {DOWN, PGDN}, 14, Cues("DMM")},
      {"PgUp comes back", 20, {DOWN, PGDN, PGUP}, 2, Cues("DMMMM")},
      {"PgDn where no entry is twelve on: only the cue", 13, {DOWN, PGDN}, 2, Cues("DM")},
      {"PgUp on the first page: only the cue", 20, {PGUP}, 1, Cues("M")},
      {"an empty menu: nothing moves", 0, {HOME, END}, 0, {}},
  };
  for (const Case& c : cases) {
    const Log cues = RunKeys(Tasks(c.entries), c.keys);
    EXPECT_EQ(Highlighted(), c.highlighted ? std::vector<int>{c.highlighted} : std::vector<int>{}) << c.name;
    EXPECT_EQ(cues, c.cues) << c.name;
  }
}

TEST_F(MainLoopTest, KeysAreUpperCasedOnlyWhenTheyAreOneCharacter) {
  struct Case {
    Key key;
    Key compared;
  };
  // The brace follows z directly in ASCII, so it checks the upper end of the range of letters. The
  // extended keys end in a code that may equal a lower-case letter; changing it would turn one key
  // into another.
  for (const Case& c : {
           Case{"a", "A"},
           Case{"z", "Z"},
           Case{"W", "W"},
           Case{"5", "5"},
           Case{"{", "{"},
           Case{"\r", "\r"},
           Case{"\x1b", "\x1b"},
           Case{Extended(115), Extended(115)},  // Ctrl+Left, code "s": not Del, code "S"
           Case{Extended(116), Extended(116)},  // Ctrl+Right, code "t"
           Case{Extended(platform::key::UP), Extended(platform::key::UP)},
           Case{Extended(platform::key::HOME), Extended(platform::key::HOME)},
       }) {
    // The last byte is printed as a number because Enter and Esc have no visible character; the
    // cast keeps codes above 127 from coming out negative.
    EXPECT_EQ(DispatchKey(c.key), c.compared) << "key of " << c.key.size() << " characters, last "
                                              << int{static_cast<unsigned char>(c.key.back())};
  }
}

TEST_F(MainLoopTest, TheClockIsRefreshedWhileNoKeyComes) {
  WriteMenu(Tasks(3));
  // The time gets one character shorter at one o'clock: "Time 12:59:59p" ends at column 56 and
  // "Time 1:00:00p" at column 55. The old p must therefore be painted over, in the clock's own
  // colours.
  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 12, 59, 59, 0});
  P().device.Pause(1.5);
  P().device.SetGraceAfterScript(0.2);
  ASSERT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(23, 25, 37), "Date 12-22-26");
  EXPECT_EQ(Row(23, 43, 53), "Time 1:00:0") << Row(23, 43, 57);
  EXPECT_EQ(P().CharAt(23, 55), 'p');
  EXPECT_EQ(P().CharAt(23, 56), ' ') << "no stray p left from 12:59:59p";
  EXPECT_EQ(P().AttrAt(23, 56), Attribute(11, 0));

  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 0});
  // 65 seconds bring the clock to 10:31:05, well below the 900 idle seconds after which the
  // blanker would cover it.
  P().device.Pause(65);
  ASSERT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(23, 43, 53), "Time 10:31:") << "a minute on, without a key";
}

// The waits of at least `shortest` that the program made, as seconds on the clock from the
// moment `origin`: when each began and ended.
std::vector<std::pair<double, double>> LongWaits(const platform::HeadlessDevice& device, double shortest,
                                                 platform::MonoTime origin = {}) {
  std::vector<std::pair<double, double>> waits;
  // Start and end are turned into seconds since the origin. A wait exactly as long as the limit is
  // kept, and shorter ones are dropped so that tests can count the loop's real sleeps.
  for (const auto& w : device.Waits()) {
    const double start = std::chrono::duration<double>(w.start - origin).count();
    const double end = std::chrono::duration<double>(w.end - origin).count();
    if (end - start >= shortest) waits.emplace_back(start, end);
  }
  return waits;
}

// Idle, the loop sleeps from one change of the clock's second to the next, and nothing else
// wakes it: ten seconds, ten waits, each ending on the second, and the one the script ends.
TEST_F(MainLoopTest, AnIdleLoopWakesOnceASecondOnTheClocksSecond) {
  WriteMenu(Tasks(3));
  // A quarter of a second has already gone, so the first change of second comes after 0.75 s. This
  // tells a wait until the clock's next second from a plain wait of one second.
  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 250'000'000});
  P().device.Pause(10.3);
  P().device.SetGraceAfterScript(0);
  ASSERT_EQ(Run(), STOPPED_BY_SCRIPT);
  // The local clock's seconds change at 0.75 s, 1.75 s ... on the monotonic clock.
  const auto waits = LongWaits(P().device, 0.1);
  // The loop below reads the first ten waits by index, so a wrong count has to end the test here.
  ASSERT_EQ(waits.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) {
    // The waits that end on a second must match almost exactly; the last one ends with the script
    // and is given more room below.
    EXPECT_NEAR(waits[i].second, 0.75 + static_cast<double>(i), 1e-9) << "wait " << i;
  }
  EXPECT_NEAR(waits.back().second, 10.3, 0.05) << "the last wait ends with the script";
  // The tenth wake, at 9.75 s, falls on 10:30:10, and the script ends before the next one.
  EXPECT_EQ(Row(23, 43, 55), "Time 10:30:10") << "each second shown";
}

// The idle test is due at the first timer tick past 900 seconds, not at the next second: the
// loop's last wait before the blanker ends there.
TEST_F(MainLoopTest, TheIdleTestWakesTheLoopAtTheFirstTickPastTheLimit) {
  WriteMenu(Tasks(3));
  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 0});
  P().device.Pause(905);
  P().device.SetGraceAfterScript(0);
  ASSERT_EQ(Run(), STOPPED_BY_SCRIPT);
  // 37800 is 10:30 in seconds since midnight. The limit, 38700, is turned into ticks, rounded down
  // and raised by one, so a tick that falls exactly on the limit does not count as past it.
  // Dividing turns that tick back into seconds.
  const double limit = std::floor((37800 + 900) * platform::TICKS_PER_SECOND + 1) / platform::TICKS_PER_SECOND;
  bool wokenAtTheLimit = false;
  for (const auto& [start, end] : LongWaits(P().device, 0.01)) {
    // The waits count from the start of the run and the limit from midnight, so the starting time
    // is taken off before they are compared.
    if (std::abs(end - (limit - 37800)) < 1e-3) wokenAtTheLimit = true;
  }
  EXPECT_TRUE(wokenAtTheLimit) << "a wait ends at " << limit - 37800 << " s";
  EXPECT_EQ(Row(13, 16, 65), BLANKER_LINES[1]) << "the blanker's notice";
}

TEST_F(MainLoopTest, TheAlarmIsDueOnItsDayAndMinuteWhenArmed) {
  struct Case {
    const char* name;
    int armed;
    const char* date;
    const char* time;
    int hour, minute, second;  // the clock, on 12-22-2026
    bool due;
  };
  // Only the leading ten characters of the date and five of the time matter, which is why text
  // after them does no harm. The form must fit exactly, though: a two-digit year or a missing
  // leading zero is never due. Hours count to 24, so 10:30 is not due at 22:30.
  for (const Case& c : {
           Case{"armed, today, this minute", 1, "12-22-2026", "10:30", 10, 30, 25, true},
           Case{"the first second of the minute", 1, "12-22-2026", "10:30", 10, 30, 0, true},
           Case{"the last second of the minute", 1, "12-22-2026", "10:30", 10, 30, 59, true},
           Case{"not armed", 0, "12-22-2026", "10:30", 10, 30, 25, false},
           Case{"another day", 1, "12-21-2026", "10:30", 10, 30, 25, false},
           Case{"another year", 1, "12-22-2025", "10:30", 10, 30, 25, false},
           Case{"the minute before", 1, "12-22-2026", "10:30", 10, 29, 59, false},
           Case{"the minute after", 1, "12-22-2026", "10:30", 10, 31, 0, false},
           Case{"the same time twelve hours on", 1, "12-22-2026", "10:30", 22, 30, 0, false},
           Case{"text after the date", 1, "12-22-2026 TUE", "10:30", 10, 30, 25, true},
           Case{"a letter after the time", 1, "12-22-2026", "10:30p", 10, 30, 25, true},
           Case{"a two-digit year", 1, "12-22-26", "10:30", 10, 30, 25, false},
           Case{"no leading zero", 1, "12-22-2026", "9:05", 9, 5, 0, false},
           Case{"empty settings", 1, "", "", 10, 30, 25, false},
       }) {
    MenuState state;
    // The status stays at ALARM in every case, so it is this flag alone that separates armed from
    // not armed.
    state.alarmArmed = c.armed;
    state.alarm.alarmDate = c.date;
    state.alarm.alarmTime = c.time;
    state.alarm.alarmStatus = "ALARM";
    P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, c.hour, c.minute, c.second, 0});
    EXPECT_EQ(CheckAlarmDue(state, P().Get()), c.due) << c.name;
  }
}

// The loop's reset arms the alarm by its status alone, clears the search text and takes the
// time of day as the time of the last key.
TEST_F(MainLoopTest, TheLoopsResetArmsTheAlarmByItsStatus) {
  struct Case {
    const char* status;
    int armed;
  };
  // The status must match exactly: lower case or a blank at the end leaves the alarm unarmed.
  for (const Case& c : {Case{"ALARM", 1}, Case{"EVENT", 1}, Case{"OFF", 0}, Case{"alarm", 0}, Case{"", 0},
                        Case{"ALARM ", 0}}) {
    MenuState state;
    // MainLoop is called directly, without the program's start-up, so the test sets the colours
    // and the short date and draws the screens itself.
    state.highlightFore = HIGHLIGHT_FORE;
    state.highlightBack = HIGHLIGHT_BACK;
    state.shortDate = "12-22-26";
    // The date lies far before the clock's 2026, so an armed alarm cannot go off and take the loop
    // away from the idle pass.
    state.alarm = AlarmSettings{"01-01-2000", "10:30", "10:30a", c.status, ""};  // never due
    state.searchPrefix = "LEFT OVER";
    P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 0});
    P().device.Pause(1.2);
    P().device.SetGraceAfterScript(0);
    DrawMainScreen(P().Get());
    DrawMenuPages(state, P().Get());
    // The loop leaves by HeadlessStop when the script is used up. The state belongs to the test,
    // so what the loop changed in it can still be read afterwards.
    try {
      MainLoop(state, P().Get());
    } catch (const platform::HeadlessStop&) {
    }
    EXPECT_EQ(state.alarmArmed, c.armed) << '"' << c.status << '"';
    EXPECT_EQ(state.searchPrefix, "") << '"' << c.status << '"';
    EXPECT_EQ(state.lastKeyTime, 10 * 3600 + 30 * 60) << '"' << c.status << '"';
    EXPECT_EQ(Row(23, 43, 56), "Time 10:30:01a") << "an idle pass paints the clock as it wakes";
  }
}

TEST_F(MainLoopTest, AKeyIsTheNewTimeOfTheLastKey) {
  MenuState state;
  state.highlightFore = HIGHLIGHT_FORE;
  state.highlightBack = HIGHLIGHT_BACK;
  state.shortDate = "12-22-26";
  for (int i = 1; i <= 3; ++i) state.menuTable.At(i, 1) = "TASK " + std::to_string(i);
  // No menu file is read here, so the count has to agree with the titles put into the table by
  // hand.
  state.entryCount = 3;
  P().clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 0});
  // Down comes 100 seconds after 10:30 and another 20 pass before the stop. The result must be
  // 37900: 37800 would be the start, and 37920 the end of the run.
  P().device.Pause(100);
  P().device.Press(DOWN);
  P().device.Pause(20);
  P().device.SetGraceAfterScript(0);
  DrawMainScreen(P().Get());
  DrawMenuPages(state, P().Get());
  try {
    MainLoop(state, P().Get());
  } catch (const platform::HeadlessStop&) {
  }
  EXPECT_EQ(state.currentEntry, 2);
  EXPECT_EQ(state.lastKeyTime, 10 * 3600 + 30 * 60 + 100) << "the idle time counts from the key, not from the start";
}

Key Click(int row, int col, platform::MouseButton button = platform::MouseButton::LEFT) {
  // Rows and columns count from 1, as in Row() and CharAt(). A turn of the wheel is sent the same
  // way, with its own button value.
  return platform::MouseKey(platform::MouseEvent{button, true, row, col});
}

// Presses on the buttons, the page tabs and elsewhere, and the wheel, with 20 entries (entry 13
// is row 3 of page 2, columns 18 to 31 its button).
TEST_F(MainLoopTest, MousePressesAndTheWheelMoveTheHighlight) {
  using platform::MouseButton;
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int highlighted;
    Log cues;
  };
  // A press goes straight to its entry with one Move cue, whatever the distance, and a press that
  // hits nothing makes no sound. Buttons of page 1 end at column 15 and those of page 2 begin at
  // 18, so column 16 is in the gap. Row 12 of page 2 would be entry 22, which does not exist among
  // 20, and the tab at column 38 belongs to page 3, which would begin with entry 25. The wheel
  // acts as Up and Down do, with the same silent wrap.
  const std::vector<Case> cases = {
      {"a press on a title", {Click(5, 8)}, 3, Cues("M")},
      {"on a button's left half block", {Click(4, 2)}, 2, Cues("M")},
      {"on its right half block", {Click(4, 15)}, 2, Cues("M")},
      {"on another page's button", {Click(3, 18)}, 13, Cues("M")},
      {"on the gap between two pages", {Click(5, 16)}, 1, {}},
      {"on a place without a button", {Click(12, 20)}, 1, {}},
      {"below the buttons", {Click(15, 8)}, 1, {}},
      {"the middle button", {Click(5, 8, MouseButton::MIDDLE)}, 1, {}},
      {"the right button", {Click(5, 8, MouseButton::RIGHT)}, 1, {}},
      {"the tab Menu 2", {Click(2, 22)}, 13, Cues("M")},
      {"its block at the left", {Click(2, 18)}, 13, Cues("M")},
      {"the tab Menu 1 from page 2", {Click(3, 20), Click(2, 8)}, 1, Cues("MM")},
      {"the tab of a page without entries", {Click(2, 38)}, 1, {}},
      {"the frame beside the tabs", {Click(2, 32)}, 1, {}},
      {"the wheel down", {Click(9, 40, MouseButton::WHEEL_DOWN)}, 2, Cues("D")},
      {"the wheel up from entry 1 wraps", {Click(9, 40, MouseButton::WHEEL_UP)}, 20, {}},
      {"down and up", {Click(1, 1, MouseButton::WHEEL_DOWN), Click(1, 1, MouseButton::WHEEL_UP)}, 1, Cues("DM")},
      {"the date on row 23", {Click(23, 30)}, 1, {}},
      {"a legend separator", {Click(24, 12)}, 1, {}},
      {"the alarm notice", {Click(24, 30)}, 1, {}},
      {"a press is no search key", {Key("T"), Click(24, 22), Key("T")}, 3, Cues("DD")},
  };
  for (const Case& c : cases) {
    const Log cues = RunKeys(Tasks(20), c.keys);
    EXPECT_EQ(Highlighted(), std::vector<int>{c.highlighted}) << c.name;
    EXPECT_EQ(cues, c.cues) << c.name;
  }
  EXPECT_TRUE(P().device.MouseOn()) << "the menu takes the mouse";
}

// A press on the highlighted entry, or the two presses of a double click on another, run it.
TEST_F(MainLoopTest, APressOnTheHighlightedEntryLaunchesIt) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string launched;
  };
  // Of the two presses on entry 14 the first only moves the highlight there; the second then finds
  // it highlighted and launches it.
  const std::vector<Case> cases = {
      {"entry 1, highlighted at the start", {Click(3, 5)}, "ECHO TASK 1"},
      {"a double click on entry 14", {Click(4, 25), Click(4, 25)}, "ECHO TASK 14"},
      {"a press after the arrows", {DOWN, Click(4, 3)}, "ECHO TASK 2"},
  };
  for (const Case& c : cases) {
    WriteMenu(Tasks(20));
    for (const Key& k : c.keys) P().device.Press(k);
    EXPECT_EQ(Run(), 0) << c.name;
    // The line end belongs to the text searched for: without it "ECHO TASK 1" would also be found
    // in "ECHO TASK 14".
    EXPECT_NE(drive.Read("AUTOEXE.BAT").find(c.launched + "\r\n"), std::string::npos) << c.name;
    // A file left here would let the next case read the commands of this one.
    std::filesystem::remove(std::filesystem::path(drive.Path()) / "AUTOEXE.BAT");
  }
}

// A press on a key named on row 24 is that key: Esc leaves, F1 to F3 open their screens.
TEST_F(MainLoopTest, APressOnTheKeyLegendIsTheKeyItNames) {
  drive.Write("QUORRAX.HLP", "-THE HELP PAGE\r\n");
  struct Case {
    const char* name;
    int col;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"F1 HELP shows the help", 17, "THE HELP PAGE"},
      {"F2 ALARM sets the alarm", 64, "OFF"},
      {"F3 CALDR shows the calendar", 74, "DECEMBER"},
  };
  for (const Case& c : cases) {
    // RunKeys expects the script to run out, so the opened screen is still up when it returns. Its
    // cues are not needed here.
    RunKeys(Tasks(3), {Click(24, c.col)});
    std::string screen;
    // The line break after each row keeps a text from being found across the end of one row and
    // the start of the next.
    for (int r = 1; r <= 25; ++r) screen += Row(r) + "\n";
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.name << ":\n" << screen;
  }
  WriteMenu(Tasks(3));
  P().device.Press(Click(24, 4));
  EXPECT_EQ(Run(), 0) << "ESC EXIT ends the program";
  EXPECT_EQ(drive.Read("AUTOEXE.BAT"), "@ECHO OFF\r\ncls\r\necho Type X to return to Main Menu\r\n");
}

// A restart after the menu file has changed: the program run again on the same drive.
TEST_F(MainLoopTest, ASecondStartShowsTheChangedMenuWithEntry1Highlighted) {
  WriteMenu({"OLD ONE", "OLD TWO", "OLD THREE"});
  // The highlight is moved off entry 1 before leaving, so that the second start shows that it
  // begins at entry 1 again.
  P().device.Press(DOWN);
  P().device.Type("\x1b");
  EXPECT_EQ(Run(), 0) << "Esc ends the program";

  WriteMenu({"NEW A", "NEW B"});
  // Only the second start's sounds should remain: two entries, so two button cues of three lines.
  P().soundLog.clear();
  P().device.Pause(0.1);
  ASSERT_EQ(Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(Row(3, 3, 14), "NEW A       ");
  EXPECT_EQ(Row(4, 3, 14), "NEW B       ");
  // A place without an entry is still painted, in 14 cells from column 2 to 15, so the old title
  // must be covered by that pattern and not merely left undrawn.
  EXPECT_EQ(Row(5, 2, 15), "\xDF" + std::string(12, '\xDC') + "\xDB") << "the old third entry is gone";
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  for (int c = 3; c <= 14; ++c) EXPECT_EQ(P().AttrAt(4, c), Attribute(0, 7)) << "entry 2 is not highlighted";
  EXPECT_EQ(P().soundLog, (Log{BUTTON_CUE[0], BUTTON_CUE[1], BUTTON_CUE[2], BUTTON_CUE[0], BUTTON_CUE[1],
                               BUTTON_CUE[2]}));
  for (int r = 1; r <= 25; ++r) {
    if (r >= 2 && r <= 6) continue;  // the tabs and the buttons
    if (r == 23) continue;           // date and time
    for (int c = 1; c <= 80; ++c) {
      // The image holds two bytes for each cell, the character at this offset and its attribute
      // right after it.
      const int at = platform::ScreenState::Offset(r, c);
      // ASSERT stops at the first cell that differs; a shifted screen would otherwise report
      // hundreds of them.
      ASSERT_EQ(P().CharAt(r, c), MAIN_SCREEN_IMAGE[at]) << "(" << r << ", " << c << ")";
      ASSERT_EQ(P().AttrAt(r, c), MAIN_SCREEN_IMAGE[at + 1]) << "(" << r << ", " << c << ")";
    }
  }
}

}  // namespace
}  // namespace menu
