// The main screen picture: frame, page tabs, shaded menu area, the three panels, the date and
// time boxes and the key legend, put on the screen in one copy.
#pragma once

#include "platform/console/screen.h"
#include "platform/platform.h"

namespace menu {

extern const platform::ScreenImage MAIN_SCREEN_IMAGE;
// The bottom frame row: the row an 80 x 24 terminal leaves off, on the main screen and on every
// screen drawn over it.
inline constexpr int MAIN_SCREEN_SPARE_ROW = 25;

// Every cell of the screen replaced; cursor and colours are left as they were. The console is
// told the row to spare.
void DrawMainScreen(platform::Platform& p);

}  // namespace menu
