// The alarm or event that comes due while the main loop runs.
#pragma once

#include "menu/core/menu_state.h"
#include "platform/platform.h"

namespace menu {

// Armed, today's date equal to the alarm date, and the current HH:MM equal to the alarm time.
bool CheckAlarmDue(const MenuState& state, platform::Platform& p);

}  // namespace menu
