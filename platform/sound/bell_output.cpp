// The terminal bell for alerts, and the chain that falls back to it when the device fails.
#include "platform/sound/bell_output.h"

#include <chrono>
#include <optional>

namespace platform::sound {
namespace {

// Rings the terminal bell for alert tones, and passes calls on to one of two outputs. The choice
// is made anew at each call by asking the primary whether it has failed, so a primary that fails
// midway is left at the next call, and tones it had already been handed are not repeated on the
// fallback.
constexpr MonoTime BELL_SPACING = std::chrono::milliseconds(500);

class BellOutput final : public SoundOutput {
 public:
  explicit BellOutput(std::function<void()> ring) : ring_(std::move(ring)) {}
  void Tone(double, double, MonoTime start, Attention attention) override {
    if (attention != Attention::ALERT) return;
    // Measured from the last alert that rang, not the last one asked for: alerts that start at 0,
    // 200, 400 and 600 ms ring at 0 and 600.
    if (lastBell_ && start - *lastBell_ < BELL_SPACING) return;
    lastBell_ = start;
    ring_();
  }
  void Music(std::string_view) override {}
  void Silence() override {}

 private:
  std::function<void()> ring_;
  std::optional<MonoTime> lastBell_;
};

class FallbackOutput final : public SoundOutput {
 public:
  FallbackOutput(std::unique_ptr<FailingOutput> primary, std::unique_ptr<SoundOutput> fallback)
      : primary_(std::move(primary)), fallback_(std::move(fallback)) {}
  void Tone(double frequencyHz, double ticks, MonoTime start, Attention attention) override {
    Current().Tone(frequencyHz, ticks, start, attention);
  }
  void Music(std::string_view text) override { Current().Music(text); }
  void Silence() override { Current().Silence(); }

 private:
  // No switch is remembered here: staying with the fallback relies on Failed() remaining true once
  // it has been.
  SoundOutput& Current() { return primary_->Failed() ? *fallback_ : *primary_; }
  std::unique_ptr<FailingOutput> primary_;
  std::unique_ptr<SoundOutput> fallback_;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeBellOutput(std::function<void()> ring) {
  return std::make_unique<BellOutput>(std::move(ring));
}

std::unique_ptr<SoundOutput> MakeFallbackOutput(std::unique_ptr<FailingOutput> primary,
                                                std::unique_ptr<SoundOutput> fallback) {
  return std::make_unique<FallbackOutput>(std::move(primary), std::move(fallback));
}

}  // namespace platform::sound
