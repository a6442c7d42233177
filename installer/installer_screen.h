// The installer's screen picture, its help key and its abort key.
#pragma once

#include <vector>

#include "platform/console/screen.h"
#include "platform/platform.h"

namespace installer {

extern const platform::ScreenImage INSTALLER_SCREEN_IMAGE;
// The last of the shaded rows below the panel: the row an 80 x 24 terminal leaves off, so that
// the title, the panel and the key legend on row 25 all stay.
inline constexpr int INSTALLER_SPARE_ROW = 23;

inline constexpr const char* HELP_TITLE = "<HELP>";
inline constexpr const char* HELP_LINES[] = {
    " This Installation Utility performs an ", " INSTALL of the Quorra Task Manager ",
    " on your System after asking you a few ", " questions about the desired locations.",
    " It will install Files where you want  ", " them to be, and will then create two  ",
    " small Files, QUORRAX.CFG & X.BAT, and ", " place them in the ROOT Directory to   ",
    " properly control Quorra operation. ",     " When Installation is complete, simply ",
    " type X to activate and run the program."};

// Every cell replaced; cursor, colours and text window are left as they were.
void DrawInstallerScreen(platform::Platform& p);
// The panel of row 25 as keys for the mouse: a press on F1=HELP, F2=ABORT or [ENTER] is that key.
std::vector<platform::Console::ClickKey> PanelClickKeys();
// F1: the help text, then the installation starts over (throws Restart).
[[noreturn]] void ShowInstallerHelp(platform::Platform& p);
// F2, and the end after the completion screen: a blank screen, cursor on row 24, program end.
[[noreturn]] void EndInstaller(platform::Platform& p);

}  // namespace installer
