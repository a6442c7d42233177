// \QUORRAX.CFG as the start-up reads it, and the start-up's next steps that use the home
// folder it names: ALARMX.DAT and MENU.DAT there (both created when missing).
#include "fuzz/fuzz_support.h"
#include "menu/core/startup.h"
#include "menu/data/menu_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::FuzzDrive drive;
  drive.Folder().Write("QUORRAX.CFG", input);
  platform::Platform& p = drive.Get();

  menu::MenuState state;
  bool read = false;
  fuzz::RunToControlTransfer([&] {
    menu::ReadConfiguration(state, p);
    read = true;
  });
  if (!read) return 0;
  fuzz::Check(!state.homeDir.empty() && state.homeDir.back() == '\\', "the home folder ends in a backslash",
              state.homeDir);
  fuzz::RunToControlTransfer([&] {
    menu::ReadAlarmSettings(state, p);
    menu::LoadMenuFile(state, p);
  });
  return 0;
}
