// MENU.DAT: any line split into an entry, and any file loaded into the menu table from a real
// file, as the start-up loads it.
#include <string>

#include "fuzz/fuzz_support.h"
#include "menu/data/menu_file.h"

namespace {

// The fields of an entry, joined again with the commas that separated them, are the start of
// the line: nothing is lost or invented before the part that is ignored.
void CheckSplit(std::string_view line) {
  const menu::MenuEntry entry = menu::SplitMenuLine(line);
  int last = -1;
  for (int f = 0; f < menu::FIELDS_PER_ENTRY; ++f) {
    if (!entry[f].empty()) last = f;
  }
  std::string joined;
  for (int f = 0; f <= last; ++f) joined += (f > 0 ? "," : "") + entry[f];
  fuzz::Check(line.starts_with(joined), "the fields joined are the start of the line", joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckSplit(input);

  fuzz::FuzzDrive drive;
  drive.Folder().Write("MENU.DAT", input);
  menu::MenuState state;
  fuzz::RunToControlTransfer([&] { menu::LoadMenuFile(state, drive.Get()); });
  fuzz::Check(state.entryCount >= 0 && state.entryCount <= menu::MAX_ENTRIES, "at most 60 entries are loaded");
  for (int e = 1; e <= state.entryCount; ++e) {
    const std::string& title = state.menuTable.Entry(e)[0];
    fuzz::Check(title == menu::UpperCase(title), "a loaded title is in upper case", title);
  }
  return 0;
}
