// The speaker's tone queue, the music strings that wait for it, and its simplest outputs:
// silent, or a log of one line per operation.
#include "platform/sound/speaker.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/console/console.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr double LOWEST_FREQUENCY_HZ = 37;
constexpr MonoTime QUEUE_JOIN = std::chrono::milliseconds(2);

class SilentOutput final : public SoundOutput {
 public:
  void Tone(double, double, MonoTime, Attention) override {}
  void Music(std::string_view) override {}
  void Silence() override {}
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

class LogOutput final : public SoundOutput {
 public:
  explicit LogOutput(std::function<void(const std::string&)> sink) : sink_(std::move(sink)) {}
  void Tone(double frequencyHz, double ticks, MonoTime, Attention) override {
    sink_("tone " + Number(frequencyHz) + " " + Number(ticks));
  }
  void Music(std::string_view text) override { sink_("music " + std::string(text)); }
  void Silence() override { sink_("silence"); }

 private:
  std::function<void(const std::string&)> sink_;
};

constexpr int LOG_FLAGS = O_WRONLY | O_CREAT | O_APPEND;

// Appends each line to the file at once, so that a test reads it while we run; opened anew
// each time, and only as a regular file, so that nothing put in its place blocks the program.
void AppendLine(const std::string& path, const std::string& line) {
  int error = 0;
  const int fd = OpenRegularFile(path, LOG_FLAGS, error);
  if (fd < 0) return;
  const std::string text = line + "\n";
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

}  // namespace

std::unique_ptr<SoundOutput> MakeSilentOutput() { return std::make_unique<SilentOutput>(); }

std::unique_ptr<SoundOutput> MakeLogOutput(std::function<void(const std::string&)> sink) {
  return std::make_unique<LogOutput>(std::move(sink));
}

std::unique_ptr<SoundOutput> MakeLogFileOutput(const std::string& path, std::string& problem) {
  int error = 0;
  const int fd = OpenRegularFile(path, LOG_FLAGS, error);
  if (fd < 0) {
    problem = OpenErrorText(error);
    return nullptr;
  }
  close(fd);
  return MakeLogOutput([path](const std::string& line) { AppendLine(path, line); });
}

Speaker::Speaker(Console& console, std::unique_ptr<SoundOutput> output)
    : console_(console), output_(std::move(output)) {}

void Speaker::Sound(double frequencyHz, double ticks, const std::source_location& where) {
  Sound(frequencyHz, ticks, Attention::CUE, where);
}

void Speaker::Sound(double frequencyHz, double ticks, Attention attention, const std::source_location& where) {
  if (!(frequencyHz >= LOWEST_FREQUENCY_HZ) || !(ticks >= 0)) RaiseError(err::BAD_ARGUMENT, where);
  // What is drawn goes out at the console's next wait, which every cue is followed by: well
  // before the device plays the tone. Flushing here would cost a write per tone.
  const MonoTime now = console_.GetClock().Now();
  if (ticks == 0) {
    queueEnd_ = now;
    output_->Silence();
    return;
  }
  const double queuedTicks = std::max(1.0, std::round(ticks * 32)) / 32;
  // A tone queued just after the queue ran dry joins it, as on the PC's background queue: the
  // wait that ended the queue overshoots by its wake-up's latency, which would otherwise add
  // up over a rhythm of many tones.
  const bool joins = now >= queueEnd_ && now - queueEnd_ < QUEUE_JOIN;
  const MonoTime start = joins ? queueEnd_ : std::max(now, queueEnd_);
  queueEnd_ = start + TicksToDuration(queuedTicks);
  output_->Tone(frequencyHz, ticks, start, attention);
}

void Speaker::Music(std::string_view text, const std::source_location& where) {
  if (text != "MFO0T132L24" && text != "MFO0T255L64") RaiseError(err::BAD_ARGUMENT, where);
  output_->Music(text);
  console_.WaitUntil(queueEnd_);
}

}  // namespace platform
