// MENU.DAT: any line split into an entry, and any file loaded into the menu table from a real
// file, as the start-up loads it; the table written back (as the editors save it) loads again
// as the same entries.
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
  if (state.entryCount == 0) return 0;

  fuzz::RunToControlTransfer([&] { menu::WriteMenuFile(state, drive.Get()); });
  menu::MenuState reloaded;
  fuzz::RunToControlTransfer([&] { menu::LoadMenuFile(reloaded, drive.Get()); });
  int next = 1;
  for (int e = 1; e <= state.entryCount; ++e) {
    const menu::MenuEntry& entry = state.menuTable.Entry(e);
    if (entry[0].empty()) continue;  // an empty line is not written
    fuzz::Check(next <= reloaded.entryCount, "every entry with a title is loaded again", entry[0]);
    fuzz::Check(reloaded.menuTable.Entry(next) == entry, "an entry loads again as it was written", entry[0]);
    ++next;
  }
  fuzz::Check(next == reloaded.entryCount + 1, "no entry is added by writing the file");
  return 0;
}
