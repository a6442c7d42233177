// platform/terminal/: the real terminal: terminfo, the key decoder, the presenter that draws.
// The real terminal as a Device: raw input decoded into PC keys, the screen buffer drawn
// through the presenter, and the terminal restored on every way out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console/device.h"

namespace platform {

class TerminalDevice final : public Device {
 public:
  // Takes over the terminal on stdin/stdout. Null, with a message in `problem`, when there is
  // no terminal or it cannot place the cursor (TERM unset, dumb or unknown to terminfo); that
  // message begins with the program's name. ESCDELAY sets the Escape wait.
  static std::unique_ptr<TerminalDevice> Open(Clock& clock, std::string& problem);
  // Draws what is pending, leaves the picture on the terminal's main screen with the terminal
  // cursor at the program's cursor, and restores the terminal.
  ~TerminalDevice() override;

  void Present(const ScreenState& screen) override;
  std::optional<Key> ReadKey(MonoTime deadline) override;
  void Suspend() override;
  void Resume() override;
  // Only where terminfo gives the terminal a mouse (kmous) and QUORRA_MOUSE is not "off".
  void SetMouse(bool on) override;

  // Bytes written to the terminal since it was opened.
  std::size_t BytesSent() const;

  // The process ends right after the device: its end restores the terminal as always, then
  // holds the signals it handles instead of putting their handlers back and closing what it
  // opened, which the process's end takes away.
  void EndWithProcess();

  struct Impl;

 private:
  explicit TerminalDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
