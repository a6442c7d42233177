// The insert editor: a new entry after the highlighted one.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* INSERT_AFTER_PROMPT = " Insert Menu Entry just after: ";
inline constexpr const char* INSERT_INITIAL_PROMPT = "  Insert Initial Menu Entry?   ";
inline constexpr const char* TITLE_LABEL = "TITLE: ";
inline constexpr const char* COMMAND_LABEL = "NEXT COMMAND: ";
inline constexpr const char* RETURN_QUESTION = "Return to Quorra after? <Y/n> ";
inline constexpr const char* INSERT_BUSY_1 = "Updating your Menu.dat file";
inline constexpr const char* INSERT_BUSY_2 = "    One moment please..   ";
// Shown over the instruction box when the table has no room for another entry.
inline constexpr const char* MENU_FULL_LINES[3] = {" The menu is full: 60 entries.  ", " Delete one to make room for a  ",
                                                   " new one. Press any key...      "};

// Asks, reads the new entry, rewrites MENU.DAT and restarts; every way out restarts.
[[noreturn]] void InsertMenuEntry(MenuState& state, platform::Platform& p);

}  // namespace menu
