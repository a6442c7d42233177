// The screen blanker's notice: shown for ten seconds, then the screen goes black.
#pragma once

#include "platform/platform.h"

namespace menu {

inline constexpr int NOTICE_TIME = 10;  // seconds
inline constexpr const char* BLANKER_LINES[4] = {
    "                                                  ",
    "         BLANKING SCREEN TO PREVENT DAMAGE        ",
    "              ANY KEY RESTORES DISPLAY            ",
    "                                                  "};

// Escape during the notice restarts the program; other keys are dropped.
void BlankScreen(platform::Platform& p);

}  // namespace menu
