// The menu program's one handler for run-time errors: the notice, and the end of the program.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* FATAL_MESSAGE =
    "FATAL ERROR! Please check file locations and paths for possible errors..";
inline constexpr const char* FATAL_ERROR_OCCURRED = " Error occurred: ";
inline constexpr const char* FATAL_AT = " at ";
// The program's exit status after a fatal error.
inline constexpr int FATAL_EXIT_STATUS = 1;

// Shows the notice for this error and ends the program (throws ProgramEnd).
[[noreturn]] void FatalError(MenuState& state, platform::Platform& p, const platform::DosError& error);

}  // namespace menu
