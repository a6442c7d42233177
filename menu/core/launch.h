// The two ways the main loop ends the program: running the highlighted entry through
// AUTOEXE.BAT (with the optional parameter prompt), and the exit to the command prompt.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* PARAMETER_PROMPT = "     Please enter desired Command Parameters     ";

// Enter: writes the launch variant of AUTOEXE.BAT in the current directory and ends the program.
[[noreturn]] void LaunchEntry(MenuState& state, platform::Platform& p);
// Esc: writes the exit variant and ends the program.
[[noreturn]] void ExitToDos(MenuState& state, platform::Platform& p);
}  // namespace menu
