// The main loop: where the menu program waits for keys while its menu is on the screen.
#pragma once

#include "menu/core/menu_state.h"
#include "platform/platform.h"

namespace menu {

// Never returns: it ends the program or restarts it.
[[noreturn]] void MainLoop(MenuState& state, platform::Platform& p);

}  // namespace menu
