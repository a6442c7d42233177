// What the fuzz targets share: a fresh drive C: with the headless platform on it, the
// program's own control transfers taken as ordinary ends, an input cut into a file and a key
// script, and the check that stops a run where a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/headless/headless.h"

namespace fuzz {

// The working directory is `folder` while this lives, then again what it was.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// A drive C: in a new temporary folder, the working directory while it lives, and the headless
// platform on it, its clock at 12-22-2026 10:30:00. Everything goes when it ends.
class FuzzDrive {
 public:
  FuzzDrive();
  FuzzDrive(const FuzzDrive&) = delete;
  FuzzDrive& operator=(const FuzzDrive&) = delete;

  platform::HeadlessPlatform& P() { return *platform_; }
  platform::Platform& Get() { return platform_->Get(); }
  const platform::TempFolder& Folder() const { return folder_; }

 private:
  platform::TempFolder folder_;
  InFolder working_{folder_.Path()};
  std::unique_ptr<platform::HeadlessPlatform> platform_;
};

// Runs one activity of the program. Restart, ProgramEnd, MainLoopReset, a numbered run-time
// error and the end of the key script are how the program itself leaves a routine, so they
// end the activity; any other exception goes on to libFuzzer, which reports it.
template <typename F>
void RunToControlTransfer(F&& activity) {
  try {
    activity();
  } catch (const platform::Restart&) {
  } catch (const platform::ProgramEnd&) {
  } catch (const platform::MainLoopReset&) {
  } catch (const platform::DosError&) {
  } catch (const platform::HeadlessStop&) {
  }
}

// An input of the file targets: the file's contents up to the first NUL byte, and the keys
// after it.
struct FileAndKeys {
  std::string_view file;
  std::string_view keys;
};
FileAndKeys SplitFileAndKeys(const std::uint8_t* data, std::size_t size);

// The keys of a script, one a byte: 0xE0 and the next byte are that extended key (F1 is 0xE0
// 0x3B, Up 0xE0 0x48), NUL is Ctrl-@ (as the PC gives it, extended code 3), 0xFF is a second
// without a key; a byte from 0x80 up is the character of that code page 437 glyph (typed as
// UTF-8, as the key decoder gives it); every other byte is that character.
// The program may go on for ten seconds (on the headless clock) after the last one.
void ScriptKeys(platform::HeadlessDevice& device, std::string_view keys);

// Reports the property that failed and aborts, so that libFuzzer keeps the input.
void Check(bool holds, const char* property, std::string_view detail = {});

}  // namespace fuzz
