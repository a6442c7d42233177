// Time: a monotonic clock for waits and the tone queue, the local date and time of day,
// and the texts and tick arithmetic built on them.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// Monotonic time since an arbitrary origin.
using MonoTime = std::chrono::nanoseconds;

// PC timer ticks per second.
inline constexpr double TICKS_PER_SECOND = 18.20648;

struct LocalTime {
  int year = 1980, month = 1, day = 1;   // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;  // 24-hour
  long nanosecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual MonoTime Now() = 0;
  virtual LocalTime LocalNow() = 0;
  // Plain sleep until t: no input is read.
  virtual void SleepUntil(MonoTime t) = 0;
};

// The host's clocks: CLOCK_MONOTONIC and the local wall clock (both faked by libfaketime).
class HostClock final : public Clock {
 public:
  MonoTime Now() override;
  LocalTime LocalNow() override;
  void SleepUntil(MonoTime t) override;
};

std::string DateText(const LocalTime& t);   // "MM-DD-YYYY"
std::string TimeText(const LocalTime& t);   // "HH:MM:SS", 24-hour
// Seconds since midnight in whole timer ticks.
double TimerSeconds(const LocalTime& t);
// A duration of a (possibly fractional) number of timer ticks.
MonoTime TicksToDuration(double ticks);

}  // namespace platform
