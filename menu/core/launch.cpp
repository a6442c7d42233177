// The command launch and the exit to the command prompt: AUTOEXE.BAT written, the screen left
// as the prompt expects it, and the program's end.
#include "menu/core/launch.h"

#include "menu/autoexe.h"
#include "menu/data/menu_file.h"
#include "menu/screens/shadow_box.h"

namespace menu {
namespace {

constexpr double PROMPT_TONE_HZ = 864;
constexpr int PROMPT_LEFT = 16, PROMPT_RIGHT = 66, PROMPT_TOP = 10, PROMPT_BOTTOM = 16;
constexpr int PROMPT_TEXT_COL = 17, PROMPT_FIELD_ROW = 14, PROMPT_FIELD_COL = 25;
constexpr int PROMPT_WIDTH = 49;

// A title whose first "-" is followed by blanks and control characters only.
bool WantsParameters(const std::string& title) {
  const std::size_t dash = title.find('-');
  if (dash == std::string::npos) return false;
  for (std::size_t i = dash + 1; i < title.size(); ++i) {
    if (static_cast<unsigned char>(title[i]) > 32) return false;
  }
  return true;
}

void AskForParameters(MenuState& state, platform::Platform& p) {
  MenuEntry& entry = state.menuTable.Entry(state.currentEntry);
  p.speaker.Sound(PROMPT_TONE_HZ, 1);
  p.console.SetColor(0, 7);
  p.console.Locate(1, 1);
  int field = 0;  // the first field, 2-10, that is empty or the return command
  for (int f = 2; f <= FIELDS_PER_ENTRY; ++f) {
    if (entry[f - 1].empty() || IsReturnCommand(entry[f - 1])) {
      field = f;
      break;
    }
  }
  if (field == 0) return;
  std::string& completed = entry[field - 2];
  DrawShadowBox(p.console, 0, 6, PROMPT_LEFT, PROMPT_RIGHT, PROMPT_TOP, PROMPT_BOTTOM);
  p.console.SetColor(14, 0);
  for (int row = PROMPT_TOP + 1; row < PROMPT_BOTTOM; ++row) {
    p.console.Locate(row, PROMPT_TEXT_COL);
    p.console.Print(row == PROMPT_TOP + 2 ? std::string(PARAMETER_PROMPT) : std::string(PROMPT_WIDTH, ' '));
  }
  Chirp(p);
  Chirp(p);
  p.console.Locate(PROMPT_FIELD_ROW, PROMPT_FIELD_COL);
  p.console.SetColor(15, 0);
  // Upper case on the screen only: the command and the parameters keep their case.
  p.console.PrintText(" " + UpperCase(completed) + " ");
  state.paramText = p.console.FieldInput();
  completed += " " + state.paramText;
}

// Colours 7 on 0 with border 0 and a clear screen, as the command prompt expects them.
void LeaveScreen(platform::Platform& p) {
  p.console.SetColor(7, 0, 0);
  p.console.ResetWindow();
  p.console.ClearWindow();
}

}  // namespace

void LaunchEntry(MenuState& state, platform::Platform& p) {
  if (WantsParameters(state.menuTable.At(state.currentEntry, 1))) AskForParameters(state, p);
  WriteAutoexe(state, p, "AUTOEXE.BAT", LaunchLines(state.menuTable.Entry(state.currentEntry)));
  p.dos.CloseAll();
  LeaveScreen(p);
  p.console.EnableBlink();
  throw platform::ProgramEnd{0};
}

void ExitToDos(MenuState& state, platform::Platform& p) {
  Chirp(p);
  std::string path = "autoexe.bat";
  if (p.dos.FindFirst("MENU.DAT").empty()) {
    // The home directory becomes current, so that the root batch file's CALL AUTOEXE finds
    // the file there. Without a configuration the current directory is home already.
    if (!state.homeDir.empty()) p.dos.ChangeDirectory(state.homeDir);
    path = state.homeDir + "autoexe.bat";
  }
  WriteAutoexe(state, p, path, ExitLines());
  state.borderColor = 0;
  p.console.SetBorder(state.borderColor);
  LeaveScreen(p);
  p.dos.CloseAll();
  throw platform::ProgramEnd{0};
}

}  // namespace menu
