// The help viewer: QUORRAX.HLP page by page, headings in white, on a light grey screen.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr int HELP_PAGE_LINES = 22;
inline constexpr const char* HELP_FILE = "QUORRAX.HLP";

// The F1 handler; ends with a restart.
[[noreturn]] void ShowHelp(MenuState& state, platform::Platform& p);

}  // namespace menu
