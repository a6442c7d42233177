// The shared pieces of the fuzz targets: the fresh drive, the input's parts, the key script.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "platform/text/cp437.h"

namespace fuzz {
namespace {

constexpr unsigned char EXTENDED_KEY = 0xE0;
constexpr unsigned char PAUSE = 0xFF;
constexpr int CTRL_NUL = 3;  // Ctrl-@: the PC gives it as character 0 and code 3
constexpr double GRACE_SECONDS = 10;

}  // namespace

InFolder::InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

InFolder::~InFolder() { std::filesystem::current_path(previous_); }

FuzzDrive::FuzzDrive() {
  platform::DriveMap drives;
  drives.Map('C', folder_.Path());
  platform_ = std::make_unique<platform::HeadlessPlatform>(std::move(drives));
  platform_->clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 0});
}

FileAndKeys SplitFileAndKeys(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return {input, {}};
  return {input.substr(0, nul), input.substr(nul + 1)};
}

void ScriptKeys(platform::HeadlessDevice& device, std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto byte = static_cast<unsigned char>(keys[i]);
    if (byte == EXTENDED_KEY && i + 1 < keys.size()) {
      device.PressExtended(static_cast<unsigned char>(keys[++i]));
    } else if (byte == 0) {
      device.PressExtended(CTRL_NUL);
    } else if (byte == PAUSE) {
      device.Pause(1);
    } else if (byte >= 0x80) {
      // A typed character arrives as UTF-8, as the key decoder gives it: a byte from 0x80 up
      // types the character of that code page 437 glyph.
      device.Press(platform::Key(platform::Cp437Utf8(byte)));
    } else {
      device.Press(platform::Key(1, keys[i]));
    }
  }
  device.SetGraceAfterScript(GRACE_SECONDS);
}

void Check(bool holds, const char* property, std::string_view detail) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s: %.*s\n", property, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace fuzz
