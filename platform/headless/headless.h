// platform/headless/: the platform of the tests.
// The test platform: no terminal, keys from a script, a clock the test moves and that
// advances by what the program waits, the sound log kept in memory, real folders as drives.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/mouse.h"
#include "platform/platform.h"

namespace platform {

// Thrown by the headless device when the program waits for a key after the script has run
// out and its grace time has passed: it ends a scenario.
struct HeadlessStop {};

class HeadlessClock final : public Clock {
 public:
  MonoTime Now() override { return now_; }
  LocalTime LocalNow() override;
  void SleepUntil(MonoTime t) override;
  void Advance(MonoTime d) { now_ += d; }
  // The local time of day at the present moment; later it advances with Now().
  void SetLocalTime(const LocalTime& t);

 private:
  MonoTime now_{0};
  MonoTime localBase_{0};
  LocalTime local_{2026, 12, 22, 10, 30, 0, 0};
};

class HeadlessDevice final : public Device {
 public:
  explicit HeadlessDevice(HeadlessClock& clock) : clock_(clock) {}

  // ---- The key script, played in order ----
  void Type(std::string_view characters);  // one key per UTF-8 character
  // Bytes as a UTF-8 terminal sends them, through the terminal's key decoder.
  void TypeFromTerminal(std::string_view bytes);
  void Press(const Key& k);
  void PressExtended(int code);
  // A press of a mouse button (or a turn of the wheel) at a cell of the screen.
  void Click(int row, int col, MouseButton button = MouseButton::LEFT);
  // No key for this long; the clock moves on while the program waits.
  void Pause(double seconds);
  // How long the program may go on after the last item of the script before it is stopped
  // (5 seconds unless set): time for delays and tones after the last key.
  void SetGraceAfterScript(double seconds) { grace_ = MonoTime{static_cast<long long>(seconds * 1e9)}; }
  bool ScriptDone() const { return script_.empty(); }

  // ---- What the program showed ----
  const ScreenState& Shown() const { return shown_; }
  int PresentCount() const { return presents_; }
  // The waits for a key that took time, each from its start to its end on the clock.
  struct Wait {
    MonoTime start, end;
  };
  const std::vector<Wait>& Waits() const { return waits_; }
  int SuspendCount() const { return suspends_; }
  bool MouseOn() const { return mouseOn_; }

  void Present(const ScreenState& screen) override;
  std::optional<Key> ReadKey(MonoTime deadline) override;
  void Suspend() override { ++suspends_; }
  void Resume() override {}
  void SetMouse(bool on) override { mouseOn_ = on; }

 private:
  void WaitWithoutKey(MonoTime deadline);
  struct Item {
    Key key;               // empty for a pause
    MonoTime pause{0};
    bool started = false;  // a pause that has begun ends at `until`
    MonoTime until{0};
  };
  HeadlessClock& clock_;
  std::deque<Item> script_;
  ScreenState shown_;
  int presents_ = 0;
  int suspends_ = 0;
  bool mouseOn_ = false;
  std::vector<Wait> waits_;
  MonoTime grace_ = std::chrono::seconds(5);
  bool scriptEnded_ = false;
  int emptyPolls_ = 0;
  MonoTime stopAt_{0};
};

// The number of the run-time error an operation raises, 0 when it raises none.
template <typename F>
int ErrorOf(F&& operation) {
  try {
    operation();
  } catch (const DosError& error) {
    return error.number;
  }
  return 0;
}

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  // Host path of a file inside; folders on the way are created.
  std::string Write(const std::string& relative, std::string_view contents) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string path_;
};

// The whole headless platform. The drives are real folders; the process's working directory
// decides the current drive and directory, as on the host.
class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(DriveMap drives, Environment env = Environment{});
  Platform& Get() { return platform_; }

  HeadlessClock clock;
  HeadlessDevice device{clock};
  Console console{device, clock};
  std::vector<std::string> soundLog;
  Speaker speaker;
  Dos dos;

  // The characters of a screen row (1-25) from column `from` to `to`, as bytes.
  std::string RowText(int row, int from = 1, int to = SCREEN_COLS) const;
  std::uint8_t AttrAt(int row, int col) const { return console.Screen().Attr(row, col); }
  std::uint8_t CharAt(int row, int col) const { return console.Screen().Char(row, col); }

 private:
  Platform platform_;
};

}  // namespace platform
