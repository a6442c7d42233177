// The square wave: a phase accumulator per tone, each frame the average of the ideal wave over
// the frame (so the frequency is exact and the edges fall between frames where they belong),
// and a ramp of a fraction of a millisecond at both ends so that a tone starts and stops with a
// click of its own, not a pop of the device.
#include "platform/sound/synthesiser.h"

#include <algorithm>
#include <cmath>

namespace platform::sound {
namespace {

constexpr double RAMP_FRAMES = SAMPLE_RATE * 0.0003;  // 0.3 ms

// The length of [a, b) that lies inside [lo, hi).
double Overlap(double a, double b, double lo, double hi) { return std::max(0.0, std::min(b, hi) - std::max(a, lo)); }

}  // namespace

std::int64_t FramesIn(MonoTime span) {
  return static_cast<std::int64_t>(std::llround(static_cast<double>(span.count()) * SAMPLE_RATE / 1e9));
}

Synthesiser::Synthesiser(int volumePercent)
    : amplitude_(32767.0 * std::clamp(volumePercent, 0, 100) / 100) {}

std::int64_t Synthesiser::Add(std::int64_t startFrame, std::int64_t frames, double frequencyHz) {
  const std::int64_t firstFree = End();
  const std::int64_t shift = std::max<std::int64_t>(0, firstFree - startFrame);
  if (frames > 0) {
    const double ramp = std::min(RAMP_FRAMES, static_cast<double>(frames) / 2);
    tones_.push_back({startFrame + shift, startFrame + shift + frames, frequencyHz / SAMPLE_RATE, ramp});
  }
  return shift;
}

void Synthesiser::Place(double frequencyHz, double ticks, MonoTime start) {
  const MonoTime length = TicksToDuration(std::max(ticks, 1.0 / 32));
  const std::int64_t startFrame = FrameAt(start);
  originFrame_ += Add(startFrame, FrameAt(start + length) - startFrame, frequencyHz);
}

void Synthesiser::Clear() {
  // A tone that is playing fades out over one ramp rather than stopping with a pop.
  if (tones_.empty() || tones_.front().startFrame >= cursor_) {
    tones_.clear();
    return;
  }
  Tone fading = tones_.front();
  fading.endFrame = std::min(fading.endFrame, cursor_ + static_cast<std::int64_t>(std::ceil(fading.rampFrames)));
  tones_.assign(1, fading);
}

double Synthesiser::Sample(Tone& tone, std::int64_t frame) const {
  // The wave is high in the first half of each cycle; the frame covers [phase, phase + step).
  const double a = tone.phase, b = tone.phase + tone.phaseStep;
  const double high = Overlap(a, b, 0, 0.5) + Overlap(a, b, 1, 1.5);
  const double level = 2 * high / tone.phaseStep - 1;
  tone.phase = b - std::floor(b);
  const double fromStart = static_cast<double>(frame - tone.startFrame) + 0.5;
  const double toEnd = static_cast<double>(tone.endFrame - frame) - 0.5;
  const double gain = std::min({1.0, fromStart / tone.rampFrames, toEnd / tone.rampFrames});
  return amplitude_ * level * gain;
}

void Synthesiser::Render(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, ++cursor_) {
    while (!tones_.empty() && tones_.front().endFrame <= cursor_) tones_.pop_front();
    double value = 0;
    if (!tones_.empty() && tones_.front().startFrame <= cursor_) value = Sample(tones_.front(), cursor_);
    out[i] = static_cast<std::int16_t>(std::lround(value));
  }
  while (!tones_.empty() && tones_.front().endFrame <= cursor_) tones_.pop_front();
}

}  // namespace platform::sound
