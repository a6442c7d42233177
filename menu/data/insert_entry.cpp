// The insert editor: confirmation, the input window with the title and up to nine commands,
// the return question, and the update of the menu file.
#include "menu/data/insert_entry.h"

#include "menu/data/editor_prompts.h"
#include "menu/data/menu_file.h"
#include "menu/screens/shadow_box.h"
#include "platform/text/text_encoding.h"

namespace menu {
namespace {

// Adds an entry after the highlighted one, or as the first in an empty menu. InsertMenuEntry
// confirms, collects the whole entry in a local copy, and only then shifts the table and rewrites
// the file. Each way out throws Restart, so cancelling before the write leaves the file as it was,
// and the start-up sequence reloads the table.
constexpr int WINDOW_LEFT = 21, WINDOW_RIGHT = 59, WINDOW_TOP = 5, WINDOW_BOTTOM = 19;
constexpr int LABEL_COL = 26, RETURN_QUESTION_COL = 24, BUSY_COL = 28;

// A full table has no room: the user is told so and nothing changes.
[[noreturn]] void RefuseFullMenu(platform::Platform& p) {
  p.console.SetColor(11, 0);
  for (int line = 0; line < 3; ++line) {
    p.console.Locate(18 + line, 25);
    p.console.Print(MENU_FULL_LINES[line]);
  }
  p.console.WaitKey();
  throw platform::Restart{};
}

// The answer as typed: a command keeps its case; the caller makes a title upper case.
std::string ReadField(platform::Platform& p, int row, const char* label) {
  p.console.Locate(row, LABEL_COL);
  p.console.SetColor(3, 0);
  p.console.Print(label);
  p.console.SetColor(15);
  return p.console.FieldInput();
}

// Reads the title in row 7 and up to nine commands in rows 8 to 16. An empty title cancels the
// insert.
MenuEntry ReadNewEntry(platform::Platform& p) {
  MenuEntry entry{};
  p.console.SetColor(14, 0);
  for (int row = WINDOW_TOP; row <= WINDOW_BOTTOM - 1; ++row) {
    p.console.Locate(row, WINDOW_LEFT + 1);
    p.console.Print(std::string(37, ' '));
  }
  DrawShadowBox(p.console, 0, 7, WINDOW_LEFT, WINDOW_RIGHT, WINDOW_TOP, WINDOW_BOTTOM);
  std::string title = UpperCase(ReadField(p, 7, TITLE_LABEL));
  if (title.empty()) throw platform::Restart{};
  entry[0] = platform::FitCharacters(title, TITLE_WIDTH);
  for (int field = 2; field <= FIELDS_PER_ENTRY; ++field) {
    entry[field - 1] = ReadField(p, field + 6, COMMAND_LABEL);
    // An empty command ends the list, and its slot is used for the answer to the return question.
    // After nine filled commands the loop ends without asking.
    if (!entry[field - 1].empty()) continue;
    p.console.Locate(std::nullopt, RETURN_QUESTION_COL);
    p.console.ShowCursor(true);
    p.console.Print(RETURN_QUESTION);
    // Anything but N, including just Enter, counts as yes.
    if (UpperCase(p.console.FieldInput()) != "N") entry[field - 1] = RETURN_COMMAND;
    break;
  }
  return entry;
}

void ShowUpdateNotice(platform::Platform& p) {
  DrawShadowBox(p.console, 0, 3, WINDOW_LEFT, WINDOW_RIGHT, 10, 15);
  p.console.SetColor(std::nullopt, 0);
  for (int row = 11; row <= 14; ++row) {
    p.console.Locate(row, WINDOW_LEFT + 1);
    p.console.ShowCursor(false);
    p.console.Print(std::string(37, ' '));
  }
  p.console.SetColor(15, 0);
  p.console.Locate(12, BUSY_COL);
  p.console.Print(INSERT_BUSY_1);
  p.console.Locate(13, BUSY_COL);
  p.console.Print(INSERT_BUSY_2);
}

}  // namespace

void InsertMenuEntry(MenuState& state, platform::Platform& p) {
  std::string& highlighted = state.menuTable.At(state.currentEntry, 1);
  // Blanks keep the title's part of the red confirmation field at its full twelve cells.
  if (highlighted.empty()) highlighted = std::string(TITLE_WIDTH, ' ');
  // Checked before any question is asked; it also guarantees that slot j + 1 below is at most 60.
  if (state.entryCount >= MAX_ENTRIES) RefuseFullMenu(p);
  const char* prompt = state.entryCount > 0 ? INSERT_AFTER_PROMPT : INSERT_INITIAL_PROMPT;
  if (!ConfirmOverInstructionBox(p, 25, prompt, highlighted)) throw platform::Restart{};
  const MenuEntry newEntry = ReadNewEntry(p);
  ShowUpdateNotice(p);
  // In an empty menu currentEntry is still 1, so 0 is needed for the new entry to land in slot 1.
  const int insertionPoint = state.entryCount == 0 ? 0 : state.currentEntry;
  // Runs downwards so that no entry is overwritten before it is copied. Inserting after 2 of 3
  // moves 3 to 4 and frees slot 3.
  for (int j = state.entryCount; j >= insertionPoint + 1; --j) state.menuTable.Entry(j + 1) = state.menuTable.Entry(j);
  state.menuTable.Entry(insertionPoint + 1) = newEntry;
  // entryCount is not raised: writing goes by titles over all slots, and the restart counts the
  // lines again.
  WriteMenuFile(state, p);
  p.console.Delay(2);
  throw platform::Restart{};
}

}  // namespace menu
