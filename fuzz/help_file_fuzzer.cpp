// QUORRAX.HLP shown by the help viewer, page by page, with the input's keys at the pauses.
#include "fuzz/fuzz_support.h"
#include "menu/screens/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FileAndKeys input = fuzz::SplitFileAndKeys(data, size);
  fuzz::FuzzDrive drive;
  drive.Folder().Write(menu::HELP_FILE, input.file);
  fuzz::ScriptKeys(drive.P().device, input.keys);
  menu::MenuState state;
  fuzz::RunToControlTransfer([&] { menu::ShowHelp(state, drive.Get()); });
  return 0;
}
