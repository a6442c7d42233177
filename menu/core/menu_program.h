// The menu program's run: the start-up sequence, again after every restart, until it ends.
#pragma once

#include "platform/platform.h"

namespace menu {

// Returns the program's exit status.
int RunMenuProgram(platform::Platform& p);

}  // namespace menu
