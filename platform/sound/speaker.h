// platform/sound/: the PC speaker and the outputs that play, write or log its tones.
// The PC speaker: a queue of tones in time, the two music strings that wait for it, and the
// outputs that make it heard or logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/control.h"

namespace platform {

class Console;

// What a tone is for: a cue of ordinary use (a click, a chirp, a sweep) or an alert that the
// user must notice (the alarm's ring, the event's tones), which the terminal bell rings for
// where no audio device plays.
enum class Attention { CUE, ALERT };

// Where the tones go. The queue keeps its time whatever the output.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // A tone of `ticks` timer ticks that starts at `start` on the monotonic clock.
  virtual void Tone(double frequencyHz, double ticks, MonoTime start, Attention attention) = 0;
  virtual void Music(std::string_view text) = 0;
  // Stops what is playing at once and drops what is queued.
  virtual void Silence() = 0;
};

// Nothing is heard.
std::unique_ptr<SoundOutput> MakeSilentOutput();
// One line per operation: "tone 300 1", "music MFO0T132L24", "silence".
std::unique_ptr<SoundOutput> MakeLogOutput(std::function<void(const std::string& line)> sink);
// Lines appended to a file, flushed at once, so that a test reads them while the program runs.
// Null, with the reason in `problem`, when the file cannot be made or is no regular file (a
// FIFO would block the program at its first tone).
std::unique_ptr<SoundOutput> MakeLogFileOutput(const std::string& path, std::string& problem);

class Speaker {
 public:
  Speaker(Console& console, std::unique_ptr<SoundOutput> output);
  // Queued, returns at once. Counted in 1/32 tick, at least one. Under 37 Hz: error 5.
  // 0 ticks: silence, the queue is emptied.
  void Sound(double frequencyHz, double ticks, QUORRA_HERE);
  // The same, for a sound the user must notice.
  void Sound(double frequencyHz, double ticks, Attention attention, QUORRA_HERE);
  // "MFO0T132L24" or "MFO0T255L64": returns when the queued tones have played.
  void Music(std::string_view text, QUORRA_HERE);
  // When the last queued tone ends.
  MonoTime QueueEnd() const { return queueEnd_; }

 private:
  Console& console_;
  std::unique_ptr<SoundOutput> output_;
  MonoTime queueEnd_{0};
};

}  // namespace platform
