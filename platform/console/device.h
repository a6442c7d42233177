// What a console is shown on and read from: a real terminal or the headless test platform.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/console/screen.h"

namespace platform {

// A key: one character as typed, in UTF-8 (one to four bytes), or character 0 followed by the
// extended code.
using Key = std::string;

class Device {
 public:
  virtual ~Device() = default;
  // Make the device show this screen now.
  virtual void Present(const ScreenState& screen) = 0;
  // The next key, waiting for it at most until `deadline` on the clock's monotonic time
  // (a deadline that has passed means no wait). No key in time: nullopt.
  virtual std::optional<Key> ReadKey(MonoTime deadline) = 0;
  // Hand the terminal to a child process, as the device found it at the start.
  virtual void Suspend() = 0;
  // Take it back after the child; the next Present draws everything.
  virtual void Resume() = 0;
  // Mouse reports (keys that platform/mouse.h reads) on or off; a device without a mouse
  // ignores this.
  virtual void SetMouse(bool /*on*/) {}
};

}  // namespace platform
