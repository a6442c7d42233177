// The real platform of a program, put together in the order its parts depend on each other.
#include "platform/host_platform.h"

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/sound/sound_setting.h"
#include "platform/terminal/terminal_device.h"

namespace platform {
namespace {

// Everything runs on the program's thread, and the speaker flushes the console before a tone,
// so the bell goes out between two whole writes of the terminal.
void RingTerminalBell() {
  const char bell = '\a';
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, &bell, 1);
}

// Each growth of the heap, and each hand-back to the kernel after a large buffer is freed, is a
// system call: one growth of this size covers a program's start, and what is freed stays for
// reuse. Set before anything is allocated, the C++ runtime's exception buffer included (its
// constructor runs after those with a priority), in the two programs this file is linked into.
[[gnu::constructor(101)]] void SizeHeapForRun() {
  constexpr int HEAP_GROWTH = 512 * 1024, HEAP_KEPT = 4 * 1024 * 1024;
  mallopt(M_TOP_PAD, HEAP_GROWTH);
  mallopt(M_TRIM_THRESHOLD, HEAP_KEPT);
}

}  // namespace

struct HostPlatform::Parts {
  HostClock clock;
  std::unique_ptr<TerminalDevice> device;
  std::unique_ptr<Console> console;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<Dos> dos;
};

std::unique_ptr<HostPlatform> HostPlatform::Create(const std::string& programName, std::string& problem) {
  Environment env = Environment::FromProcess();
  DriveMap drives = DriveMap::FromEnvironment(env);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr || !drives.Locate(cwd)) {
    problem = programName + ": the current folder lies on no drive. The drives are:";
    for (const auto& [letter, folder] : drives.Drives()) problem += std::string(" ") + letter + ": " + Visible(folder);
    problem += ". Start " + programName +
               " in one of them, or map a drive to a folder with QUORRA_DRIVE_<letter>=<folder>.";
    return nullptr;
  }
  auto parts = std::make_unique<Parts>();
  // The sound settings are read, and what is wrong with them said, before the terminal is ours.
  std::vector<std::string> soundWarnings;
  const sound::SoundSetting soundSetting = sound::ReadSoundSetting(env, soundWarnings);
  auto soundOutput = sound::MakeSoundOutput(soundSetting, parts->clock, RingTerminalBell, soundWarnings);
  for (const std::string& warning : soundWarnings) std::fprintf(stderr, "%s: %s\n", programName.c_str(), warning.c_str());
  parts->device = TerminalDevice::Open(parts->clock, problem);
  if (!parts->device) return nullptr;
  parts->console = std::make_unique<Console>(*parts->device, parts->clock);
  parts->speaker = std::make_unique<Speaker>(*parts->console, std::move(soundOutput));
  parts->dos = std::make_unique<Dos>(std::move(drives), std::move(env), *parts->console);
  return std::unique_ptr<HostPlatform>(new HostPlatform(std::move(parts)));
}

HostPlatform::HostPlatform(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)),
      platform_{parts_->clock, *parts_->console, *parts_->speaker, *parts_->dos} {}

// DOS keeps the current directory when a program ends: the directories go to the parent
// that asked for them (QUORRA_CWD_FILE), so that it goes on there.
HostPlatform::~HostPlatform() {
  if (parts_->dos) {
    parts_->dos->CloseAll();
    parts_->dos->LeaveDirectories();
  }
  // The program's run ends here: what the terminal device set up for it goes with the process.
  parts_->device->EndWithProcess();
}

}  // namespace platform
