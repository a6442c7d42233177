// The two ways the main loop ends the program: running the highlighted entry through
// AUTOEXE.BAT (with the optional parameter prompt), and the exit to the command prompt.
#pragma once

#include <string>
#include <vector>

#include "menu/core/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* LAUNCH_HINT = "echo Type X to Return to Main Menu";
inline constexpr const char* EXIT_HINT = "echo Type X to return to Main Menu";
inline constexpr const char* PARAMETER_PROMPT = "     Please enter desired Command Parameters     ";

// Three rising tones of one tick: 300, 425 and 550 Hz.
void Chirp(platform::Platform& p);

// Enter: writes the launch variant of AUTOEXE.BAT in the current directory and ends the program.
[[noreturn]] void LaunchEntry(MenuState& state, platform::Platform& p);
// Esc: writes the exit variant and ends the program.
[[noreturn]] void ExitToDos(MenuState& state, platform::Platform& p);
// The event variant, written in the home directory when a timed event fires.
void WriteEventAutoexe(const MenuState& state, platform::Platform& p);

// The lines of each variant.
std::vector<std::string> LaunchLines(const MenuEntry& entry);
std::vector<std::string> ExitLines();
std::vector<std::string> EventLines(const std::string& eventFile);

}  // namespace menu
