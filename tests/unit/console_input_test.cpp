// The console's keyboard side: polls and waits, line and field input, traps, delays and the
// time texts, on the headless platform's scripted keys and clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/console/console.h"
#include "platform/headless/headless.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// A console on a scripted keyboard and a simulated clock, made anew for each test. The members
// must stay in this order: they are constructed as declared, and the device needs the clock and
// the console needs both.
class ConsoleInput : public ::testing::Test {
 protected:
  // The characters of one screen row as bytes, both end columns included, blanks too.
  std::string Row(int row, int from, int to) const {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(console.Screen().Char(row, c));
    return text;
  }
  double Seconds() { return static_cast<double>(clock.Now().count()) / 1e9; }
  HeadlessClock clock;
  HeadlessDevice device{clock};
  Console console{device, clock};
};

TEST_F(ConsoleInput, PollReturnsKeysInOrderAndNothingWhenNoneIsWaiting) {
  device.Type("a");
  device.PressExtended(key::DOWN);
  device.Pause(1);
  device.Type("b");
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), key::Extended(key::DOWN));
  // The pause holds back "b", so a poll without a time limit must come back empty at once instead
  // of waiting the second out.
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_LT(Seconds(), 0.1);
  // The limit of two seconds is an upper bound: the poll returns as soon as the key arrives, at
  // one second.
  EXPECT_EQ(console.PollKey(milliseconds(2000)), "b");
  EXPECT_NEAR(Seconds(), 1.0, 0.01);
}

TEST_F(ConsoleInput, WaitingForAKeyGivesTheWholeKeyWhenItComes) {
  device.Pause(3);
  device.PressExtended(key::INS);
  EXPECT_EQ(console.WaitKey(), key::Extended(key::INS));
  EXPECT_NEAR(Seconds(), 3.0, 0.01);
}

TEST_F(ConsoleInput, WaitingForKeysGivesCharacterZeroForAnExtendedKey) {
  device.Type("a");
  device.PressExtended(63);  // F5
  device.Type("z");
  // The length is given because a plain literal would end at the zero character. The extended key
  // counts as one of the two and leaves nothing of its code behind, so the next read gives "z".
  EXPECT_EQ(console.WaitKeys(2), std::string("a\0", 2));
  EXPECT_EQ(console.WaitKeys(1), "z");
}

TEST_F(ConsoleInput, LineInputEditsAndEchoes) {
  struct Case {
    std::vector<Key> keys;
    std::string result;
    std::string echo;  // row 1, columns 1-6
  };
  const Key left = key::Extended(key::LEFT);
  // Left erases like Backspace, Escape empties the line, and Backspace on an empty line, Del, Up
  // and Tab do nothing. The blanks in the echo show that erased characters are also wiped from the
  // screen.
  for (const Case& c : {
           Case{{"a", "b", "c", "\r"}, "abc", "abc   "},
           Case{{"a", "b", "c", "\b", "\r"}, "ab", "ab    "},
           Case{{"a", "b", left, "c", "\r"}, "ac", "ac    "},
           Case{{"a", "b", "c", "\x1b", "x", "\r"}, "x", "x     "},
           Case{{"\b", "a", key::Extended(key::DEL), key::Extended(key::UP), "\t", "b", "\r"}, "ab", "ab    "},
           Case{{"\r"}, "", "      "},
           Case{{"\xa6", "a", "\xe2\x82", "\r"}, "a", "a     "},  // bytes that are no character
       }) {
    // A new console for each case, so that every echo starts at row 1, column 1.
    HeadlessClock fresh;
    HeadlessDevice dev{fresh};
    Console con{dev, fresh};
    for (const Key& k : c.keys) dev.Press(k);
    EXPECT_EQ(con.LineInput(), c.result);
    std::string echo;
    for (int col = 1; col <= 6; ++col) echo += static_cast<char>(con.Screen().Char(1, col));
    EXPECT_EQ(echo, c.echo) << c.result;
    EXPECT_EQ(con.CursorRow(), 2) << "a new line follows Enter";
  }
}

TEST_F(ConsoleInput, LineInputTakesAtMost255CharactersAndCanStayOnItsLine) {
  // Of 300 characters 255 are kept and the rest dropped, though Enter still ends the line. Without
  // the new line the cursor stays behind the text: 255 = 3 * 80 + 15, which is row 4, column 16.
  device.Type(std::string(300, 'q') + "\r");
  EXPECT_EQ(console.LineInput(false), std::string(255, 'q'));
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorCol(), 16);
}

TEST_F(ConsoleInput, ALineTypedInUtf8IsKeptAsTypedAndEchoedByItsGlyphs) {
  struct Case {
    std::string typed, result, echo;  // echo: row 1 from column 1
  };
  // Characters with a glyph in the screen's code page are echoed by it, as ä by 0x84; the euro
  // sign, the Japanese characters and the emoji get 0xFE. Some literals are split because a
  // following "b" would be read as one more hex digit of the escape.
  const Case cases[] = {
      {"echo K\xc3\xa4se \xe2\x82\xac\r", "echo Käse €", "echo K\x84se \xfe "},
      {"touch \xc3\x9c" "bung.txt\r", "touch Übung.txt", "touch \x9a" "bung.txt "},
      {"\xe6\x97\xa5\xe6\x9c\xac\r", "日本", "\xfe\xfe "},
      // Backspace takes the whole last character, whatever its bytes.
      {"ab\xe2\x82\xac\x7f\xc3\xa9\r", "abé", "ab\x82 "},
      {"\xf0\x9f\x98\x80\x7f\x7fx\r", "x", "x  "},
  };
  for (const Case& c : cases) {
    HeadlessClock fresh;
    HeadlessDevice dev{fresh};
    Console con{dev, fresh};
    dev.TypeFromTerminal(c.typed);
    EXPECT_EQ(con.LineInput(false), c.result);
    std::string echo;
    for (int col = 1; col <= static_cast<int>(c.echo.size()); ++col) echo += static_cast<char>(con.Screen().Char(1, col));
    EXPECT_EQ(echo, c.echo) << c.result;
    // "echo Käse €" has 11 characters in 14 bytes and must leave the cursor in column 12.
    EXPECT_EQ(con.CursorCol(), static_cast<int>(CharacterCount(c.result)) + 1) << "one cell per character";
  }
}

TEST_F(ConsoleInput, TheLineLimitCountsCharacters) {
  std::string typed;
  // Each é is two bytes, so the 255 characters kept are 510 bytes. A limit counted in bytes would
  // cut the 128th é in half, which the validity check would notice.
  for (int i = 0; i < 300; ++i) typed += "\xc3\xa9";
  device.TypeFromTerminal(typed + "\r");
  const std::string line = console.LineInput(false);
  EXPECT_EQ(CharacterCount(line), 255u);
  EXPECT_TRUE(IsValidUtf8(line));
}

TEST_F(ConsoleInput, TheCursorShowsWhileALineIsTypedAndIsHiddenAgainAfter) {
  console.ShowCursor(false);
  device.Type("a\r");
  EXPECT_EQ(console.LineInput(), "a");
  // The device still holds the picture from the wait, with the cursor on, while the console has
  // already turned it off; the Flush below brings the two together.
  EXPECT_TRUE(device.Shown().cursorVisible) << "the screen shown while waiting for the keys";
  EXPECT_FALSE(console.Screen().cursorVisible);
  console.Flush();
  EXPECT_FALSE(device.Shown().cursorVisible);
}

TEST_F(ConsoleInput, BackspaceStepsBackOverAWrappedLine) {
  // A window four columns wide: "abcd" fills its first row and "e" wraps to the second. The first
  // Backspace takes the "e", the next must go back up to erase the "d".
  console.SetWindow(1, 5, 1, 4);
  device.Type("abcde\b\b\r");
  EXPECT_EQ(console.LineInput(false), "abc");
  EXPECT_EQ(Row(1, 1, 4), "abc ");
  EXPECT_EQ(Row(2, 1, 4), "    ");
}

TEST_F(ConsoleInput, FieldInputTakesTheFirstField) {
  struct Case {
    const char* typed;
    const char* field;
  };
  // Leading blanks are skipped but trailing ones kept, a comma ends the field unless it is quoted,
  // text after the closing quote is dropped, and a missing closing quote is accepted.
  for (const Case& c : {Case{"hello\r", "hello"}, Case{"   hello\r", "hello"}, Case{"a,b\r", "a"},
                        Case{"\"a,b\"c\r", "a,b"}, Case{"  \"quoted\r", "quoted"}, Case{"    \r", ""},
                        Case{"x y \r", "x y "}, Case{",a\r", ""}}) {
    HeadlessClock fresh;
    HeadlessDevice dev{fresh};
    Console con{dev, fresh};
    dev.Type(c.typed);
    EXPECT_EQ(con.FieldInput(), c.field) << c.typed;
  }
}

TEST_F(ConsoleInput, ATrapConsumesItsKeyWithAnyShiftAndRunsAtTheNextStep) {
  int runs = 0;
  console.SetTrap(1, [&] { ++runs; });
  console.TrapOn(1);
  // All four codes belong to trap 1. The poll returns the "a" behind the key, so the trapped key
  // itself is not seen by the caller.
  for (const int code : {key::F1, key::SHIFT_F1, key::CTRL_F1, key::ALT_F1}) {
    device.PressExtended(code);
    device.Type("a");
    const int before = runs;
    EXPECT_EQ(console.PollKey(), "a") << code;
    EXPECT_EQ(runs, before + 1) << code;
  }
  // Neighbouring codes that must not be taken for F1 with a shift key.
  for (const int code : {key::F1 + 1, key::F11, key::SHIFT_F1 + 1}) {  // no trap for these
    device.PressExtended(code);
    EXPECT_EQ(console.PollKey(), key::Extended(code));
  }
  EXPECT_EQ(runs, 4);
}

TEST_F(ConsoleInput, ATrapThatIsOffLetsItsKeyThrough) {
  int runs = 0;
  console.SetTrap(3, [&] { ++runs; });
  // The routine is set but the trap has not been turned on, which alone must not consume the key;
  // the second half checks the same after on and off.
  device.PressExtended(key::F1 + 2);
  EXPECT_EQ(console.PollKey(), key::Extended(key::F1 + 2));
  console.TrapOn(3);
  console.TrapOff(3);
  device.PressExtended(key::F1 + 2);
  EXPECT_EQ(console.PollKey(), key::Extended(key::F1 + 2));
  EXPECT_EQ(runs, 0);
}

TEST_F(ConsoleInput, TheTrapIsOffWhileItsRoutineRuns) {
  std::vector<Key> seenInside;
  // The routine waits up to 100 ms itself, and the second F1 comes after 50 ms. It must reach the
  // routine as an ordinary key and must not start the routine again inside itself.
  console.SetTrap(1, [&] { seenInside.push_back(console.PollKey(milliseconds(100))); });
  console.TrapOn(1);
  device.PressExtended(key::F1);
  device.Pause(0.05);
  device.PressExtended(key::F1);  // arrives while the routine runs
  device.Type("x");
  EXPECT_EQ(console.PollKey(), "x");
  ASSERT_EQ(seenInside.size(), 1u);
  EXPECT_EQ(seenInside[0], key::Extended(key::F1));
}

TEST_F(ConsoleInput, InALineInputTheTrapRunsAfterEnter) {
  int rowWhenRun = 0;
  std::string typedSoFar;
  // Notes the cursor's row at the time of the run: 2 means that Enter had already moved to a new
  // line, though F2 came before the "c".
  console.SetTrap(2, [&] { rowWhenRun = console.CursorRow(); });
  console.TrapOn(2);
  device.Type("ab");
  device.PressExtended(key::F1 + 1);
  device.Type("c\r");
  EXPECT_EQ(console.LineInput(), "abc");
  EXPECT_EQ(rowWhenRun, 2) << "the routine ran after the line had ended";
  EXPECT_EQ(Row(1, 1, 4), "abc ");
}

TEST_F(ConsoleInput, ARoutineThatRestartsAbandonsTheInterruptedInput) {
  console.SetTrap(1, [] { throw Restart{}; });
  console.TrapOn(1);
  device.Type("ab");
  device.PressExtended(key::F1);
  // Enter is needed because the routine runs only once the line has ended; its exception then
  // leaves LineInput in place of a result.
  device.Type("\r");
  EXPECT_THROW(console.LineInput(), Restart);
}

TEST_F(ConsoleInput, HeldTrapsAreTakenButRunOnlyAfterTheHold) {
  int runs = 0;
  console.SetTrap(1, [&] { ++runs; });
  console.TrapOn(1);
  {
    // Lives to the end of the block. F1 is consumed meanwhile, so the poll gives "a", and its run
    // stays due until the step point after the block.
    Console::TrapHold hold(console);
    device.PressExtended(key::F1);
    device.Type("a");
    EXPECT_EQ(console.PollKey(), "a");
    EXPECT_EQ(runs, 0);
  }
  console.StepPoint();
  EXPECT_EQ(runs, 1);
}

TEST_F(ConsoleInput, DelayCountsWholeTicksServesTrapsAtOnceAndKeepsKeys) {
  double runAt = -1;
  console.SetTrap(1, [&] { runAt = Seconds(); });
  console.TrapOn(1);
  device.Pause(0.5);
  device.PressExtended(key::F1);
  device.Type("k");
  console.Delay(2);
  EXPECT_NEAR(runAt, 0.5, 0.01);
  // At about 18.2 ticks a second, 2 s would be 36.4 ticks; the fraction is dropped, so the delay
  // lasts about 1.98 s.
  EXPECT_NEAR(Seconds(), 36 / TICKS_PER_SECOND, 0.002) << "2 s are 36 whole ticks";
  EXPECT_EQ(console.PollKey(), "k") << "keys do not end a delay and stay unread";
}

TEST_F(ConsoleInput, KeyWaitEndsAtAKeyAndLeavesItUnread) {
  device.Pause(1);
  device.Type("k");
  console.KeyWait(5);
  EXPECT_NEAR(Seconds(), 1.0, 0.01);
  EXPECT_EQ(console.PollKey(), "k");
  // Keeps the keyboard silent for longer than the next wait, which must then end by itself after
  // 18 ticks.
  device.Pause(10);
  console.KeyWait(1);
  EXPECT_NEAR(Seconds(), 1.0 + 18 / TICKS_PER_SECOND, 0.01);
}

TEST_F(ConsoleInput, WhatIsDrawnIsShownBeforeEveryWait) {
  console.Print("seen");
  // The pause outlasts the delay, so the text is shown because of the wait and not because a key
  // came.
  device.Pause(1);
  console.Delay(0.5);
  EXPECT_EQ(device.Shown().Char(1, 1), 's');
  console.Print("!");
  device.Type("x");
  console.WaitKeys(1);
  EXPECT_EQ(device.Shown().Char(1, 5), '!');
}

TEST_F(ConsoleInput, TheChildGetsTheTerminalAndTrapsAreNotWatchedMeanwhile) {
  int runs = 0;
  console.SetTrap(1, [&] { ++runs; });
  console.TrapOn(1);
  console.SuspendForChild();
  console.StepPoint();
  EXPECT_EQ(device.SuspendCount(), 1);
  console.ResumeAfterChild();
  EXPECT_EQ(runs, 0);
}

TEST_F(ConsoleInput, DateTimeAndTimerComeFromTheLocalClock) {
  clock.SetLocalTime(LocalTime{2026, 12, 31, 23, 59, 55, 0});
  EXPECT_EQ(console.Date(), "12-31-2026");
  EXPECT_EQ(console.Time(), "23:59:55");
  // Ten seconds from 23:59:55 cross midnight, the month and the year at once.
  clock.Advance(std::chrono::seconds(10));
  EXPECT_EQ(console.Date(), "01-01-2027");
  EXPECT_EQ(console.Time(), "00:00:05");
  clock.SetLocalTime(LocalTime{2026, 3, 4, 10, 0, 0, 500'000'000});
  const double timer = console.Timer();
  // Half past the second at ten o'clock is 36000.5 s since midnight. The timer may differ from it
  // by up to one tick, as it moves in ticks.
  EXPECT_NEAR(timer, 36000.5, 1 / TICKS_PER_SECOND);
  const double ticks = timer * TICKS_PER_SECOND;
  EXPECT_NEAR(ticks, std::round(ticks), 1e-6) << "the timer moves in whole ticks";
}

}  // namespace
}  // namespace platform
