// The console's keyboard side: polling and waiting for keys, line and field input,
// function-key traps served at step points, delays, and handing the terminal to a child.
#include <algorithm>
#include <cmath>

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

constexpr std::size_t LINE_LIMIT = 255;  // characters
// A wait "for ever" is a loop of long waits, so that no deadline arithmetic can overflow.
constexpr MonoTime LONG_WAIT = std::chrono::hours(1);

// The trap (1-10) that catches an extended key with any shift, or 0.
int TrapNumberOf(const Key& k) {
  if (k.size() != 2 || k[0] != '\0') return 0;
  const int code = static_cast<unsigned char>(k[1]);
  for (const int first : {key::F1, key::SHIFT_F1, key::CTRL_F1, key::ALT_F1}) {
    if (code >= first && code < first + 10) return code - first + 1;
  }
  return 0;
}

bool IsExtended(const Key& k) { return k.size() == 2 && k[0] == '\0'; }

// A key that types a character into a line: one printable character in UTF-8, not a mouse
// report or an extended key (a byte that is no character is no text either).
bool TypesCharacter(const Key& k) {
  return !k.empty() && !IsExtended(k) && static_cast<unsigned char>(k[0]) >= 32 && k[0] != '\x7f' &&
         IsValidUtf8(k) && CharacterCount(k) == 1;
}

}  // namespace

// ---- Keys from the device ----

bool Console::TakeTrapKey(const Key& k) {
  const int n = TrapNumberOf(k);
  if (n == 0 || childRunning_) return false;
  Trap& trap = traps_[n];
  if (!trap.on || trap.running || !trap.routine) return false;
  if (std::find(pendingTraps_.begin(), pendingTraps_.end(), n) == pendingTraps_.end()) {
    pendingTraps_.push_back(n);
  }
  return true;
}

std::optional<Key> Console::ClickKeyAt(int row, int col) const {
  for (const ClickKey& target : clickKeys_) {
    if (row == target.row && col >= target.fromCol && col <= target.toCol) return target.key;
  }
  return std::nullopt;
}

void Console::Accept(Key k) {
  if (const auto mouse = AsMouse(k); mouse && mouse->press && mouse->button == MouseButton::LEFT) {
    if (auto named = ClickKeyAt(mouse->row, mouse->col)) k = std::move(*named);
  }
  if (!TakeTrapKey(k)) keys_.push_back(std::move(k));
}

// Waits until `deadline` for a key, then takes whatever else has arrived.
void Console::DrainDevice(MonoTime deadline) {
  std::optional<Key> k = device_.ReadKey(deadline);
  while (k) {
    Accept(std::move(*k));
    k = device_.ReadKey(clock_.Now());
  }
}

// ---- Traps ----

void Console::SetTrap(int n, std::function<void()> routine, const std::source_location& where) {
  if (n < 1 || n > 10) RaiseError(err::BAD_ARGUMENT, where);
  traps_[n].routine = std::move(routine);
}

void Console::TrapOn(int n, const std::source_location& where) {
  if (n < 1 || n > 10) RaiseError(err::BAD_ARGUMENT, where);
  traps_[n].on = true;
}

void Console::TrapOff(int n, const std::source_location& where) {
  if (n < 1 || n > 10) RaiseError(err::BAD_ARGUMENT, where);
  traps_[n].on = false;
  pendingTraps_.erase(std::remove(pendingTraps_.begin(), pendingTraps_.end(), n), pendingTraps_.end());
}

void Console::ClearTraps() {
  traps_ = {};
  pendingTraps_.clear();
}

void Console::StepPoint() {
  if (childRunning_) return;
  DrainDevice(clock_.Now());
  if (trapHolds_ > 0) return;
  while (!pendingTraps_.empty()) {
    const int n = pendingTraps_.front();
    pendingTraps_.pop_front();
    Trap& trap = traps_[n];
    if (!trap.on || !trap.routine) continue;
    // The trap is off while its routine runs; most routines end by throwing Restart.
    struct Running {
      Trap& t;
      explicit Running(Trap& trap) : t(trap) { t.running = true; }
      ~Running() { t.running = false; }
    } running(trap);
    const std::function<void()> routine = trap.routine;
    routine();
  }
}

// ---- Polling and waiting ----

Key Console::PollKey() {
  Flush();
  StepPoint();
  if (keys_.empty()) return "";
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

Key Console::PollKey(std::chrono::milliseconds maxWait) {
  const MonoTime deadline = clock_.Now() + maxWait;
  for (;;) {
    Flush();
    StepPoint();
    if (!keys_.empty()) {
      Key k = std::move(keys_.front());
      keys_.pop_front();
      return k;
    }
    if (clock_.Now() >= deadline) return "";
    DrainDevice(deadline);
  }
}

Key Console::WaitKey() {
  for (;;) {
    Flush();
    StepPoint();
    if (keys_.empty()) {
      DrainDevice(clock_.Now() + LONG_WAIT);
      continue;
    }
    Key k = std::move(keys_.front());
    keys_.pop_front();
    return k;
  }
}

std::string Console::WaitKeys(int n) {
  std::string text;
  for (int taken = 0; taken < n; ++taken) {
    const Key k = WaitKey();
    text += IsExtended(k) ? std::string(1, '\0') : k;
  }
  return text;
}

void Console::WaitUntil(MonoTime t) {
  for (;;) {
    Flush();
    StepPoint();
    if (clock_.Now() >= t) return;
    DrainDevice(t);
  }
}

void Console::Delay(double seconds) {
  const double ticks = std::max(0.0, static_cast<double>(std::llround(seconds * TICKS_PER_SECOND)));
  WaitUntil(clock_.Now() + TicksToDuration(ticks));
}

void Console::KeyWait(double seconds) {
  const double ticks = std::max(0.0, static_cast<double>(std::llround(seconds * TICKS_PER_SECOND)));
  KeyWaitUntil(clock_.Now() + TicksToDuration(ticks));
}

bool Console::KeyWaitUntil(MonoTime t) {
  for (;;) {
    Flush();
    StepPoint();
    if (!keys_.empty()) return true;
    if (clock_.Now() >= t) return false;
    DrainDevice(t);
  }
}

void Console::Flush() {
  if (!childRunning_) device_.Present(screen_);
}

// ---- Line and field input ----

// Steps the cursor back over the last echoed character and blanks it.
void Console::EraseLastEchoed() {
  if (wrapPending_) {
    wrapPending_ = false;
  } else if (col_ > window_.left) {
    --col_;
  } else if (row_ > window_.top) {
    --row_;
    col_ = window_.right;
  }
  screen_.Put(row_, col_, ' ', CurrentAttribute());
  SyncCursor();
}

std::string Console::EditLine(bool newLineAfter) {
  std::string text;
  // The cursor shows while the user types, whatever the program had set.
  const bool wasVisible = screen_.cursorVisible;
  screen_.cursorVisible = true;
  {
    // Trap keys pressed while typing are taken at once, but their routines run after Enter.
    TrapHold hold(*this);
    for (;;) {
      const Key k = WaitKey();
      if (k == "\r") break;
      if (k == "\b" || k == key::Extended(key::LEFT)) {
        if (!text.empty()) {
          EraseLastEchoed();
          DropLastCharacter(text);
        }
      } else if (k == "\x1b") {
        while (!text.empty()) {
          EraseLastEchoed();
          DropLastCharacter(text);
        }
      } else if (TypesCharacter(k) && CharacterCount(text) < LINE_LIMIT) {
        // Kept as typed; the cell shows its glyph, or the stand-in where it has none.
        text += k;
        PrintText(k);
      }
    }
  }
  screen_.cursorVisible = wasVisible;
  if (newLineAfter) NewLine();
  StepPoint();
  return text;
}

std::string Console::LineInput(bool newLineAfter) { return EditLine(newLineAfter); }

std::string Console::FieldInput(bool newLineAfter) {
  const std::string line = EditLine(newLineAfter);
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  if (line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    return line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
  }
  const std::size_t comma = line.find(',', start);
  return line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

// ---- Time ----

std::string Console::Date() { return DateText(clock_.LocalNow()); }
std::string Console::Time() { return TimeText(clock_.LocalNow()); }
double Console::Timer() { return TimerSeconds(clock_.LocalNow()); }

// ---- Child processes ----

void Console::SuspendForChild() {
  Flush();
  childRunning_ = true;
  device_.Suspend();
}

void Console::ResumeAfterChild() {
  device_.Resume();
  childRunning_ = false;
  Flush();
}

}  // namespace platform
