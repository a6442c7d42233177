// The speaker's output as the user chose it: QUORRA_SOUND (auto, alsa, alsa:DEVICE, bell,
// wav:PATH, log:PATH, off) and QUORRA_VOLUME (0 to 100).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/sound/speaker.h"

namespace platform::sound {

enum class OutputKind { AUTO, ALSA, BELL, WAV, LOG, OFF };

struct SoundSetting {
  OutputKind kind = OutputKind::AUTO;
  std::string target;  // the ALSA device, or the file of wav: and log:
  int volumePercent = 0;
};

// A value that is not understood is described in `warnings` (for standard error, before the
// terminal is taken) and the default is used instead.
SoundSetting ReadSoundSetting(const Environment& env, std::vector<std::string>& warnings);

// The output of a setting. auto is the audio device while it works, else the terminal bell
// for the alerts; `ringBell` sends the bell (null: there is no terminal to ring). A WAV file
// that cannot be made is described in `warnings` and auto is used.
std::unique_ptr<SoundOutput> MakeSoundOutput(const SoundSetting& setting, Clock& clock,
                                             std::function<void()> ringBell, std::vector<std::string>& warnings);

}  // namespace platform::sound
