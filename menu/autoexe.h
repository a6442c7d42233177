// AUTOEXE.BAT, the menu program's one way of handing work to the batch file that started it:
// the lines of each variant, their writing, and the chirp that goes with a hand-over.
#pragma once

#include <string>
#include <vector>

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* LAUNCH_HINT = "echo Type X to Return to Main Menu";
inline constexpr const char* EXIT_HINT = "echo Type X to return to Main Menu";

// Three rising tones of one tick: 300, 425 and 550 Hz.
void Chirp(platform::Platform& p);

// The lines of each variant.
std::vector<std::string> LaunchLines(const MenuEntry& entry);
std::vector<std::string> ExitLines();
std::vector<std::string> EventLines(const std::string& eventFile);

// Writes the lines to the file at path, replacing it.
void WriteAutoexe(const MenuState& state, platform::Platform& p, const std::string& path,
                  const std::vector<std::string>& lines);
// The event variant, written in the home directory when a timed event fires.
void WriteEventAutoexe(const MenuState& state, platform::Platform& p);

}  // namespace menu
