// Reading MENU.DAT into the menu table and writing it back.
#include "menu/data/menu_file.h"

#include <vector>

#include "platform/text/text_encoding.h"

namespace menu {
namespace {

// Moves the menu between its text file and the table in MenuState. LoadMenuFile decodes the lines,
// splits them and remembers the encoding; WriteMenuFile joins the fields and encodes them the same
// way. Both look in the current directory first, then in homeDir.
constexpr int MENU_FILE = 1;

}  // namespace

std::string UpperCase(std::string_view text) { return platform::UpperCaseText(text); }

MenuEntry SplitMenuLine(std::string_view line) {
  MenuEntry entry{};
  std::size_t start = 0;
  for (int field = 0; field < FIELDS_PER_ENTRY; ++field) {
    // Searching from start + 1 skips a comma at the field's start: "EDIT,,X" gives "EDIT" and
    // ",X". After a trailing comma start equals the length, and the last field is empty.
    const std::size_t comma = line.find(',', start + 1);
    if (comma == std::string_view::npos) {
      entry[field] = std::string(line.substr(start));
      break;
    }
    entry[field] = std::string(line.substr(start, comma - start));
    start = comma + 1;
  }
  return entry;
}

void LoadMenuFile(MenuState& state, platform::Platform& p) {
  state.entryCount = 0;
  if (!p.dos.FindFirst("MENU.DAT").empty()) {
    p.dos.Open(MENU_FILE, "MENU.DAT", platform::OpenMode::Input);
  } else {
    // Append creates a missing file, so a first run loads an empty menu.
    p.dos.Open(MENU_FILE, state.homeDir + "menu.dat", platform::OpenMode::Append);
    p.dos.Close(MENU_FILE);
    p.dos.Open(MENU_FILE, state.homeDir + "MENU.DAT", platform::OpenMode::Input);
  }
  std::vector<std::string> lines;
  while (!p.dos.AtEnd(MENU_FILE) && lines.size() < MAX_ENTRIES) lines.push_back(p.dos.ReadLine(MENU_FILE));
  p.dos.Close(MENU_FILE);
  platform::TextLines text = platform::DecodeLines(std::move(lines));
  state.menuFileEncoding = text.encoding;
  for (const std::string& line : text.lines) {
    // Empty lines count as well and take a slot.
    ++state.entryCount;
    MenuEntry& entry = state.menuTable.Entry(state.entryCount);
    entry = SplitMenuLine(line);
    entry[0] = UpperCase(entry[0]);
  }
}

// An entry with an empty title (an empty line in the file) is skipped, so that the entries
// after it are kept.
void WriteMenuFile(MenuState& state, platform::Platform& p) {
  const std::string path = p.dos.FindFirst("MENU.DAT").empty() ? state.homeDir + "menu.dat" : "MENU.DAT";
  std::vector<std::string> lines;
  // Covers all slots instead of entryCount, which is out of date after an insert or delete.
  for (int e = 1; e <= MAX_ENTRIES; ++e) {
    const MenuEntry& entry = state.menuTable.Entry(e);
    if (entry[0].empty()) continue;
    std::string line = entry[0];
    for (int f = 1; f < FIELDS_PER_ENTRY; ++f) {
      // Empty commands leave no gap, so later ones move up a field on the next load.
      if (!entry[f].empty()) line += "," + entry[f];
    }
    lines.push_back(std::move(line));
  }
  p.dos.Open(MENU_FILE, path, platform::OpenMode::Replace);
  for (const std::string& line : platform::EncodeLines(lines, state.menuFileEncoding)) {
    p.dos.Write(MENU_FILE, line);
    p.dos.EndLine(MENU_FILE);
  }
  p.dos.Close(MENU_FILE);
  p.dos.CloseAll();
}

}  // namespace menu
