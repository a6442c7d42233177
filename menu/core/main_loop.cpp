// The main loop and its key dispatch. Between keys it sleeps until its next test is due: the
// clock's next second (the time display, the alarm's minute), the end of the idle time, so
// that an idle menu wakes once a second and the clock still ticks on time. It wakes, refreshes
// the time shown, then makes the due test, in the order of its steps 5 and 2.
#include "menu/core/main_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "menu/clock/alarm_activation.h"
#include "menu/clock/date_time.h"
#include "menu/core/clicks.h"
#include "menu/core/launch.h"
#include "menu/core/pages.h"
#include "menu/data/delete_entry.h"
#include "menu/data/insert_entry.h"
#include "menu/data/menu_file.h"
#include "menu/screens/blanker.h"

namespace menu {
namespace {

namespace key = platform::key;
constexpr double SECONDS_PER_DAY = 86400;
constexpr long long NS_PER_SECOND = 1'000'000'000LL;
constexpr int SECONDS_PER_MINUTE = 60;
// With nothing to watch but the keyboard the loop still looks round once an hour.
constexpr platform::MonoTime LONG_WAIT = std::chrono::hours(1);

bool Is(const platform::Key& k, char c, int extendedCode) { return k == std::string(1, c) || k == key::Extended(extendedCode); }

int TimeOfDaySeconds(platform::Platform& p) { return static_cast<int>(std::lround(p.console.Timer())); }

// Seconds since the last key; an idle time that spans midnight counts on from it. (The last
// key's time is rounded, so just after it the difference may be a fraction below zero.)
double IdleSeconds(const MenuState& state, platform::Platform& p) {
  double idle = p.console.Timer() - state.lastKeyTime;
  if (idle < -SECONDS_PER_DAY / 2) idle += SECONDS_PER_DAY;
  return idle;
}

// When the loop's next test is due, on the monotonic clock: the time display changes with the
// clock's second; while the screen is blanked only an armed alarm's minute is watched; the
// idle test passes at the first timer tick past the idle limit.
platform::MonoTime NextTestDue(const MenuState& state, platform::Platform& p) {
  const platform::MonoTime now = p.clock.Now();
  const platform::LocalTime local = p.clock.LocalNow();
  const platform::MonoTime toNextSecond{NS_PER_SECOND - local.nanosecond};
  if (state.screenBlanked == 1) {
    if (state.alarmArmed == 0) return now + LONG_WAIT;
    return now + toNextSecond + std::chrono::seconds(SECONDS_PER_MINUTE - 1 - local.second);
  }
  const double exactNow = local.hour * 3600.0 + local.minute * 60.0 + local.second + local.nanosecond / 1e9;
  // A microsecond on, so that the tick is counted however the division rounds.
  const double idleDue =
      (std::floor((state.lastKeyTime + IDLE_LIMIT) * platform::TICKS_PER_SECOND) + 1) / platform::TICKS_PER_SECOND + 1e-6;
  double idleLeft = idleDue - exactNow;
  if (idleLeft < -SECONDS_PER_DAY / 2) idleLeft += SECONDS_PER_DAY;  // the idle time spans midnight
  const platform::MonoTime toIdleEnd{static_cast<long long>(std::max(0.0, idleLeft) * NS_PER_SECOND)};
  return now + std::min(toNextSecond, toIdleEnd);
}

bool StartsWith(const std::string& title, const std::string& prefix) {
  return title.size() >= prefix.size() && title.compare(0, prefix.size(), prefix) == 0;
}

// Steps 1 to 8; a MainLoopReset brings the loop back to step 1.
[[noreturn]] void RunLoop(MenuState& state, platform::Platform& p) {
  // 1. Reset.
  state.searchPrefix.clear();
  if (state.alarm.alarmStatus == "ALARM" || state.alarm.alarmStatus == "EVENT") state.alarmArmed = 1;
  state.lastKeyTime = TimeOfDaySeconds(p);
  for (;;) {
    // 2.
    if (CheckAlarmDue(state, p)) ActivateAlarm(state, p);
    // 3.
    if (IdleSeconds(state, p) > IDLE_LIMIT && state.screenBlanked == 0) {
      BlankScreen(p);
      BlankScreen(p);
      state.screenBlanked = 1;
    }
    // 4.
    const platform::Key k = DispatchKey(p.console.PollKey());
    // 5. The loop sleeps until a key comes or its next test is due, and the time shown is
    // refreshed as it wakes, right before step 2's due test: an alarm comes up with the clock
    // showing its minute.
    if (k.empty()) {
      p.console.KeyWaitUntil(NextTestDue(state, p));
      if (state.screenBlanked == 0) ShowDateTime(state, p);
      continue;
    }
    // 6.
    if (state.screenBlanked == 1) {
      state.screenBlanked = 0;
      throw platform::Restart{};
    }
    // 7.
    state.lastKeyTime = TimeOfDaySeconds(p);
    // 8. (A mouse press is no search key: it acts on what it hits.)
    if (const auto mouse = platform::AsMouse(k)) {
      ServeMouse(state, p, *mouse);
    } else if (Is(k, '0', key::INS)) {
      InsertMenuEntry(state, p);
    } else if (Is(k, '.', key::DEL)) {
      DeleteMenuEntry(state, p);
    } else if (Is(k, '2', key::DOWN)) {
      MoveDown(state, p);
    } else if (Is(k, '8', key::UP)) {
      MoveUp(state, p);
    } else if (Is(k, '6', key::RIGHT) || k == key::Extended(key::PGDN)) {
      MoveRight(state, p);
    } else if (Is(k, '4', key::LEFT) || k == key::Extended(key::PGUP)) {
      MoveLeft(state, p);
    } else if (k == key::Extended(key::HOME)) {
      MoveToEntry(state, p, 1);
    } else if (k == key::Extended(key::END)) {
      MoveToEntry(state, p, state.entryCount);
    } else if (k == "\r") {
      state.searchPrefix.clear();
      LaunchEntry(state, p);
    } else if (k == "\x1b") {
      ExitToDos(state, p);
    } else {
      TypeAheadSearch(state, p, k);
    }
  }
}

}  // namespace

platform::Key DispatchKey(const platform::Key& k) { return !k.empty() && k[0] != '\0' ? UpperCase(k) : k; }

void TypeAheadSearch(MenuState& state, platform::Platform& p, const platform::Key& k) {
  if (state.searchPrefix != k) state.searchPrefix += k;
  if (state.currentEntry < state.entryCount) {
    MoveDown(state, p);
    for (int i = state.currentEntry; i <= state.entryCount; ++i) {
      if (StartsWith(state.menuTable.At(i, 1), state.searchPrefix)) return;
      p.console.StepPoint();
      MoveDown(state, p);
    }
    return;
  }
  Unhighlight(state, p, state.currentEntry, state.currentRow, state.currentCol);
  InitialHighlight(state, p);
  throw platform::MainLoopReset{};
}

void MainLoop(MenuState& state, platform::Platform& p) {
  for (;;) {
    try {
      RunLoop(state, p);
    } catch (const platform::MainLoopReset&) {
    }
  }
}

}  // namespace menu
