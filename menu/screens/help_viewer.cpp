// Showing the help file: each line after three blanks, a pause every 22 lines read, Escape at
// a pause leaves at once.
#include "menu/screens/help_viewer.h"

#include <vector>

#include "menu/autoexe.h"
#include "platform/text/text_encoding.h"

namespace menu {
namespace {

constexpr int HELP_FILE_NUMBER = 1;
constexpr int HELP_BORDER = 4;
constexpr char ESCAPE = 27;
// The pages leave the bottom row empty at every pause (the cursor waits there).
constexpr int HELP_SPARE_ROW = 25;

// A help line's tabs as blanks to the next of the stops every eight columns, counted from the
// line's first column after the three blanks before it.
std::string ExpandTabs(std::string_view line) {
  std::string expanded;
  std::size_t col = 3;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = platform::CharacterAt(line, at).length;
    if (line[at] == '\t') {
      do {
        expanded += ' ';
      } while (++col % 8 != 0);
    } else {
      expanded.append(line.substr(at, length));
      ++col;
    }
    at += length;
  }
  return expanded;
}

}  // namespace

void ShowHelp(MenuState& state, platform::Platform& p) {
  platform::Console& console = p.console;
  console.SetClickKeys({});  // the key legend is covered
  console.SetBorder(HELP_BORDER);
  console.SetColor(std::nullopt, 7);
  console.ResetWindow();
  console.ClearWindow();
  console.SetSpareRow(HELP_SPARE_ROW);
  Chirp(p);
  int lineCounter = 1;
  char lastKey = 0;  // no key before the first pause
  // The whole file first, to tell UTF-8 from a help file brought from DOS.
  std::vector<std::string> bytes;
  p.dos.Open(HELP_FILE_NUMBER, state.homeDir + HELP_FILE, platform::OpenMode::Input);
  while (!p.dos.AtEnd(HELP_FILE_NUMBER)) bytes.push_back(p.dos.ReadLine(HELP_FILE_NUMBER));
  p.dos.Close(HELP_FILE_NUMBER);
  for (const std::string& line : platform::DecodeLines(std::move(bytes)).lines) {
    ++lineCounter;
    if (lineCounter % HELP_PAGE_LINES == 0) {
      console.NewLine();
      lastKey = console.WaitKeys(1)[0];
      console.ClearWindow();
      console.NewLine();
      console.NewLine();
    }
    if (lastKey == ESCAPE) break;
    console.SetColor(!line.empty() && line[0] == '-' ? 15 : 0);
    console.Print("   ");
    console.PrintText(ExpandTabs(line));
    console.NewLine();
  }
  if (lastKey != ESCAPE) console.WaitKeys(1);
  throw platform::Restart{};
}

}  // namespace menu
