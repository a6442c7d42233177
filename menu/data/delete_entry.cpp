// The delete editor: confirmation, the blinking busy lines, the gap closed, the file rewritten.
#include "menu/data/delete_entry.h"

#include "menu/data/editor_prompts.h"
#include "menu/data/menu_file.h"

namespace menu {
namespace {

// Removes the highlighted entry once the user confirms, then restarts so that the menu is loaded
// again from the rewritten file.
constexpr int PROMPT_COL = 26;
constexpr int BLINKING_YELLOW = 14 + 16;

}  // namespace

void DeleteMenuEntry(MenuState& state, platform::Platform& p) {
  if (!ConfirmOverInstructionBox(p, PROMPT_COL, DELETE_PROMPT, state.menuTable.At(state.currentEntry, 1))) {
    throw platform::Restart{};
  }
  p.console.Locate(18, PROMPT_COL);
  p.console.ShowCursor(false);
  p.console.SetColor(BLINKING_YELLOW, 0);
  p.console.Print(DELETE_BUSY_1);
  p.console.Locate(20, PROMPT_COL);
  p.console.ShowCursor(false);
  p.console.Print(DELETE_BUSY_2);
  // Runs upwards so that each entry is copied before it is overwritten: deleting 3 of 5 moves 4 to
  // 3, then 5 to 4.
  for (int e = state.currentEntry + 1; e <= state.entryCount; ++e) state.menuTable.Entry(e - 1) = state.menuTable.Entry(e);
  // Clears the leftover copy, which WriteMenuFile would otherwise write as a duplicate.
  if (state.entryCount > 0) state.menuTable.Entry(state.entryCount) = MenuEntry{};
  WriteMenuFile(state, p);
  p.console.Delay(2);
  throw platform::Restart{};
}

}  // namespace menu
