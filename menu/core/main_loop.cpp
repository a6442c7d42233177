// The main loop. It waits for keys with a short time-out instead of spinning; Esc ends the
// program.
#include "menu/core/main_loop.h"

#include <chrono>

namespace menu {
namespace {

constexpr std::chrono::milliseconds KEY_WAIT{100};

}  // namespace

void MainLoop(MenuState&, platform::Platform& p) {
  for (;;) {
    const platform::Key k = p.console.PollKey(KEY_WAIT);
    if (k == "\x1b") throw platform::ProgramEnd{0};
  }
}

}  // namespace menu
