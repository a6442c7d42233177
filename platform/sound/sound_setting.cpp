// QUORRA_SOUND and QUORRA_VOLUME read, and the output chain they name put together.
#include "platform/sound/sound_setting.h"

#include <charconv>

#include "platform/sound/alsa_output.h"
#include "platform/sound/bell_output.h"
#include "platform/sound/synthesiser.h"
#include "platform/sound/wav_output.h"

namespace platform::sound {
namespace {

// Turns the two environment variables into a setting, and a setting into a ready output. Reading
// does not fail: a value that does not parse adds a warning and leaves the default in place.
// Building tries the log or WAV file first where one is named, and whatever cannot be made ends in
// the same tail as auto, an ALSA output with the bell or silence behind it.
constexpr const char* ALLOWED_VALUES = "auto, alsa, alsa:DEVICE, bell, wav:PATH, log:PATH and off";
constexpr const char* DEFAULT_DEVICE = "default";

struct Prefix {
  std::string_view text;
  OutputKind kind;
};
constexpr Prefix WITH_TARGET[] = {{"alsa:", OutputKind::ALSA}, {"wav:", OutputKind::WAV}, {"log:", OutputKind::LOG}};
constexpr Prefix ALONE[] = {{"auto", OutputKind::AUTO}, {"alsa", OutputKind::ALSA}, {"bell", OutputKind::BELL},
                            {"off", OutputKind::OFF}};

std::optional<SoundSetting> ParseOutput(const std::string& value) {
  for (const Prefix& p : ALONE) {
    if (value == p.text) return SoundSetting{p.kind, p.kind == OutputKind::ALSA ? DEFAULT_DEVICE : "", 0};
  }
  for (const Prefix& p : WITH_TARGET) {
    // The strict size comparison demands at least one character after the colon: "alsa:hw:0" gives
    // the target "hw:0", while a bare "wav:" matches nothing and is reported.
    if (value.size() > p.text.size() && value.compare(0, p.text.size(), p.text) == 0) {
      return SoundSetting{p.kind, value.substr(p.text.size()), 0};
    }
  }
  return std::nullopt;
}

std::optional<int> ParseVolume(const std::string& value) {
  int volume = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), volume);
  // The whole string has to be consumed, so "40%" is refused although 40 was read; "-5" parses and
  // fails on the range. from_chars takes no leading space or plus sign either.
  if (error != std::errc{} || end != value.data() + value.size() || volume < 0 || volume > 100) return std::nullopt;
  return volume;
}

std::unique_ptr<SoundOutput> AfterTheDevice(std::function<void()> ringBell) {
  // An empty function must not reach the bell output, which calls it unchecked at the first alert.
  return ringBell ? MakeBellOutput(std::move(ringBell)) : MakeSilentOutput();
}

}  // namespace

SoundSetting ReadSoundSetting(const Environment& env, std::vector<std::string>& warnings) {
  SoundSetting setting;
  const std::string output = env.Get("QUORRA_SOUND").value_or("");
  if (!output.empty()) {
    if (auto parsed = ParseOutput(output)) {
      setting = *parsed;
    } else {
      warnings.push_back("QUORRA_SOUND=" + Visible(output) + " is not understood; the allowed values are " +
                         ALLOWED_VALUES + ". Using auto.");
    }
  }
  // Has to follow the assignment above, since ParseOutput leaves the volume at 0.
  setting.volumePercent = DEFAULT_VOLUME_PERCENT;
  const std::string volume = env.Get("QUORRA_VOLUME").value_or("");
  if (!volume.empty()) {
    if (auto parsed = ParseVolume(volume)) {
      setting.volumePercent = *parsed;
    } else {
      warnings.push_back("QUORRA_VOLUME=" + Visible(volume) + " is not a whole number from 0 to 100. Using " +
                         std::to_string(DEFAULT_VOLUME_PERCENT) + ".");
    }
  }
  return setting;
}

std::unique_ptr<SoundOutput> MakeSoundOutput(const SoundSetting& setting, Clock& clock,
                                             std::function<void()> ringBell, std::vector<std::string>& warnings) {
  switch (setting.kind) {
    case OutputKind::OFF:
      return MakeSilentOutput();
    case OutputKind::LOG: {
      std::string problem;
      if (auto log = MakeLogFileOutput(setting.target, problem)) return log;
      warnings.push_back("QUORRA_SOUND=log:" + Visible(setting.target) + ": " + problem + ". Using auto.");
      // Leaves the switch for the device chain below; ringBell has not been moved from on this
      // path, so the bell is still there to fall back to.
      break;
    }
    case OutputKind::BELL:
      return AfterTheDevice(std::move(ringBell));
    case OutputKind::WAV: {
      std::string problem;
      if (auto wav = MakeWavOutput(setting.target, clock, setting.volumePercent, problem)) return wav;
      warnings.push_back("QUORRA_SOUND=wav:" + Visible(setting.target) + ": " + problem + ". Using auto.");
      break;
    }
    case OutputKind::ALSA:
    case OutputKind::AUTO:
      break;
  }
  // Only an ALSA setting's target names a device. After a failed log or WAV the target is still a
  // file path, which must not be opened as one.
  const std::string device = setting.kind == OutputKind::ALSA ? setting.target : DEFAULT_DEVICE;
  return MakeFallbackOutput(std::make_unique<AlsaOutput>(device, clock, setting.volumePercent),
                            AfterTheDevice(std::move(ringBell)));
}

}  // namespace platform::sound
