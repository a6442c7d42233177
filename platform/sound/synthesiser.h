// The PC speaker's square wave as samples: tones placed on a line of frames, rendered at their
// exact frequency with a short ramp at each edge, and silence wherever no tone lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/clock.h"

namespace platform::sound {

inline constexpr int SAMPLE_RATE = 44100;
inline constexpr int DEFAULT_VOLUME_PERCENT = 40;

// The number of frames in a span of monotonic time, rounded to the nearest frame.
std::int64_t FramesIn(MonoTime span);

class Synthesiser {
 public:
  // The square wave swings between -volume% and +volume% of full scale.
  explicit Synthesiser(int volumePercent);

  // Places a tone of `frames` frames at `startFrame`; tones come in time order. A start that
  // the render has passed (or that lies inside the previous tone) moves later to the first free
  // frame; the frames it moved are returned.
  std::int64_t Add(std::int64_t startFrame, std::int64_t frames, double frequencyHz);
  // Places a tone of `ticks` timer ticks (at least 1/32 tick) that starts at `start` on the
  // monotonic clock, through the origin: the frame that a moment of the clock falls on.
  // A tone that would come late moves the origin on with it, so the tones after it keep their
  // distance.
  void Place(double frequencyHz, double ticks, MonoTime start);
  // From now on `time` on the monotonic clock falls on `frame`.
  void SetOrigin(MonoTime time, std::int64_t frame) {
    originTime_ = time;
    originFrame_ = frame;
  }
  // The frame a moment of the monotonic clock falls on.
  std::int64_t FrameAt(MonoTime t) const { return originFrame_ + FramesIn(t - originTime_); }

  // Drops every tone that has not been rendered yet; one that is playing fades out at once.
  void Clear();
  // Writes the next `count` frames into `out` and moves the cursor on.
  void Render(std::int16_t* out, std::size_t count);

  // The next frame Render writes.
  std::int64_t Cursor() const { return cursor_; }
  // Whether a tone, or part of one, is still to be rendered.
  bool Pending() const { return !tones_.empty(); }
  // The frame after the last tone placed (the cursor when none is pending).
  std::int64_t End() const { return tones_.empty() ? cursor_ : tones_.back().endFrame; }

 private:
  struct Tone {
    std::int64_t startFrame, endFrame;
    double phaseStep;   // cycles per frame
    double rampFrames;  // the length of the fade in and out
    double phase = 0;  // where in its cycle the wave is at the cursor
  };
  double Sample(Tone& tone, std::int64_t frame) const;

  double amplitude_;
  std::int64_t cursor_ = 0;
  MonoTime originTime_{0};
  std::int64_t originFrame_ = 0;
  std::deque<Tone> tones_;
};

}  // namespace platform::sound
