// QUORRA_SOUND=bell, and the last resort of the audio outputs: the terminal bell, rung for the
// alerts only (a bell at every click would ring at every key), at most twice a second.
#pragma once

#include <functional>
#include <memory>

#include "platform/sound/speaker.h"

namespace platform::sound {

// `ring` sends the bell to the terminal.
std::unique_ptr<SoundOutput> MakeBellOutput(std::function<void()> ring);

// Plays through `primary` while it works and through `fallback` once it has failed, for good.
class FailingOutput : public SoundOutput {
 public:
  // Whether the output has failed and will play nothing more.
  virtual bool Failed() const = 0;
};
std::unique_ptr<SoundOutput> MakeFallbackOutput(std::unique_ptr<FailingOutput> primary,
                                                std::unique_ptr<SoundOutput> fallback);

}  // namespace platform::sound
