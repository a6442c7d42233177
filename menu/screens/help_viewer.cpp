// Showing the help file: each line after three blanks, a pause every 22 lines read, Escape at
// a pause leaves at once.
#include "menu/screens/help_viewer.h"

#include "menu/core/launch.h"

namespace menu {
namespace {

constexpr int HELP_FILE_NUMBER = 1;
constexpr int HELP_BORDER = 4;
constexpr char ESCAPE = 27;
// The pages leave the bottom row empty at every pause (the cursor waits there).
constexpr int HELP_SPARE_ROW = 25;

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
  p.dos.Open(HELP_FILE_NUMBER, state.homeDir + HELP_FILE, platform::OpenMode::Input);
  while (!p.dos.AtEnd(HELP_FILE_NUMBER)) {
    const std::string line = p.dos.ReadLine(HELP_FILE_NUMBER);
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
    console.Print("   " + line);
    console.NewLine();
  }
  if (lastKey != ESCAPE) console.WaitKeys(1);
  throw platform::Restart{};
}

}  // namespace menu
