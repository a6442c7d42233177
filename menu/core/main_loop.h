// The main loop: the menu on the screen, the keyboard polled, the clock kept, keys dispatched.
#pragma once

#include <string>

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr int IDLE_LIMIT = 900;  // seconds without a key before the screen is blanked

// Never returns: it ends the program or restarts it.
[[noreturn]] void MainLoop(MenuState& state, platform::Platform& p);

// A key as the loop compares it: a one-character key in upper case; an extended key unchanged.
platform::Key DispatchKey(const platform::Key& k);

// The type-ahead search for key k: walks the highlight down to the next title that begins
// with the search text, or back to entry 1 (then the loop starts again at its reset).
void TypeAheadSearch(MenuState& state, platform::Platform& p, const platform::Key& k);

}  // namespace menu
