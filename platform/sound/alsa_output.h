// QUORRA_SOUND=alsa and alsa:DEVICE (and the first choice of auto): the tone queue played on an
// ALSA device through libasound, from a thread of its own so that the program never waits on
// the device.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/sound/bell_output.h"

namespace platform::sound {

class AlsaOutput final : public FailingOutput {
 public:
  // The device opens at the first tone; one that does not open, or fails later, makes the
  // output Failed(), without a word on the terminal.
  AlsaOutput(std::string device, Clock& clock, int volumePercent);
  // The tones still queued play to their end, for at most a second.
  ~AlsaOutput() override;
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  void Tone(double frequencyHz, double ticks, MonoTime start, Attention attention) override;
  void Music(std::string_view) override {}
  void Silence() override;
  bool Failed() const override;

  // For measurements: how long after its call the first tone after a pause was handed to the
  // device in its first sample (zero until one has been).
  MonoTime LastStartDelay() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sound
