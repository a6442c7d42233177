// The host clock and the date, time and tick arithmetic of the console.
#include "platform/clock.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

MonoTime HostClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return MonoTime{static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec};
}

LocalTime HostClock::LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  // tm counts years from 1900 and months from 0.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min, parts.tm_sec, ts.tv_nsec};
}

void HostClock::SleepUntil(MonoTime t) {
  // A relative sleep, so that libfaketime's speed factor applies as it does to poll.
  for (;;) {
    // Worked out anew each round, so an interrupted sleep goes on only for what is left; a time
    // already past returns at once.
    const MonoTime left = t - Now();
    if (left.count() <= 0) return;
    timespec ts{static_cast<time_t>(left.count() / 1'000'000'000LL),
                static_cast<long>(left.count() % 1'000'000'000LL)};
    if (nanosleep(&ts, nullptr) == 0) return;
    // Any other error ends the wait early instead of looping on it.
    if (errno != EINTR) return;
  }
}

std::string DateText(const LocalTime& t) {
  char text[16];
  // The remainders limit the digits, so the text fits the buffer.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return text;
}

std::string TimeText(const LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

double TimerSeconds(const LocalTime& t) {
  const double seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.nanosecond / 1e9;
  // Rounds down to a whole tick: one second after midnight is 18.2 ticks, cut to 18, and reads as
  // about 0.989.
  return std::floor(seconds * TICKS_PER_SECOND) / TICKS_PER_SECOND;
}

MonoTime TicksToDuration(double ticks) {
  // Rounded to the nearest nanosecond; one tick is about 54.9 ms.
  return MonoTime{static_cast<long long>(std::llround(ticks / TICKS_PER_SECOND * 1e9))};
}

}  // namespace platform
