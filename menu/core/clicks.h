// The mouse on the main screen: a press on a button, a page tab or the key legend, and the
// wheel.
#pragma once

#include <vector>

#include "menu/menu_state.h"
#include "platform/console/mouse.h"
#include "platform/platform.h"

namespace menu {

// A press on a button highlights its entry (with the Move cue) or, on the highlighted entry,
// launches it as Enter does; so the second press of a double click launches. A press on a
// page tab highlights that page's first entry; on a key of the legend line it is that key.
// The wheel moves the highlight down and up. Anything else does nothing.
void ServeMouse(MenuState& state, platform::Platform& p, const platform::MouseEvent& event);

// The legend's keys on row 24 (ESC EXIT, F1 HELP, F2 ALARM, F3 CALDR) as cells that name keys,
// for the console while the legend shows.
std::vector<platform::Console::ClickKey> LegendClickKeys();

}  // namespace menu
