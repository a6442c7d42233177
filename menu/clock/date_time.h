// The live clock of the main screen: the date and the 12-hour time on row 23.
#pragma once

#include <string>

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

// MM-DD-YY from the system date text MM-DD-YYYY.
std::string ShortDate(const std::string& systemDate);
// The time as shown: the 12-hour hour as a number is printed (a leading blank, no leading
// zero), then ":MM:SS" and "a" or "p". 09:05:30 gives " 9:05:30a".
std::string TimeDisplayText(const std::string& systemTime);

// Paints both fields; leaves the colours at 15 on 0 and the cursor after the time field.
void ShowDateTime(const MenuState& state, platform::Platform& p);

}  // namespace menu
