// The delete editor: the highlighted entry removed after confirmation.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* DELETE_PROMPT = "      Delete Menu Entry:     ";
inline constexpr const char* DELETE_BUSY_1 = " Updating your Menu.dat file";
inline constexpr const char* DELETE_BUSY_2 = "      One moment please   ";

// Asks, closes the gap, rewrites MENU.DAT and restarts; every way out restarts.
[[noreturn]] void DeleteMenuEntry(MenuState& state, platform::Platform& p);

}  // namespace menu
