// The main screen picture: frame, page tabs, shaded menu area, the three panels, the date and
// time boxes and the key legend, put on the screen in one copy.
#pragma once

#include "platform/platform.h"
#include "platform/screen.h"

namespace menu {

extern const platform::ScreenImage MAIN_SCREEN_IMAGE;

// Every cell of the screen replaced; cursor and colours are left as they were.
void DrawMainScreen(platform::Platform& p);

}  // namespace menu
