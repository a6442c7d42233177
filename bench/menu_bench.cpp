// The menu program's start-up with a full menu of 60 entries on the headless platform, up to
// its first key (Esc): configuration, alarm settings, main screen, clock, menu file, pages.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "menu/core/menu_program.h"
#include "platform/headless/headless.h"

namespace {

// A drive as the installer leaves it: \QUORRAX.CFG naming C:\UM, the menu and the alarm
// settings there, and C:\UM the current directory (the root batch file changes to it).
void PrepareDrive(const platform::TempFolder& drive) {
  std::string menu;
  for (int i = 1; i <= 60; ++i) {
    menu += "TASK " + std::to_string(i) + "     ,CD \\TASK" + std::to_string(i) + ",RUN" + std::to_string(i) + ",X\r\n";
  }
  drive.Write("QUORRAX.CFG", "C:\\UM\r\n\r\n");
  drive.Write("UM/MENU.DAT", menu);
  drive.Write("UM/ALARMX.DAT", "01-01-2000\r\n07:30\r\n07:30a\r\nOFF\r\n\r\n");
}

void BM_StartUpWith60Entries(benchmark::State& state) {
  platform::TempFolder drive;
  PrepareDrive(drive);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(drive.Path()) / "UM");
  for (auto _ : state) {
    platform::DriveMap drives;
    drives.Map('C', drive.Path());
    platform::HeadlessPlatform hp(std::move(drives));
    hp.device.Type("\x1b");
    int status = -1;
    try {
      status = menu::RunMenuProgram(hp.Get());
    } catch (const platform::HeadlessStop&) {
    }
    if (status != 0) {
      state.SkipWithError("the program did not end with status 0 on Esc");
      break;
    }
    benchmark::DoNotOptimize(status);
  }
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_StartUpWith60Entries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
