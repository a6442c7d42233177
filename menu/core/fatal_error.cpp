// The fatal error notice: the screen cleared in the colours in force, the two lines, a short
// pause, files closed, border 0, and the end of the program with the notice left on screen.
#include "menu/core/fatal_error.h"

#include <chrono>

namespace menu {
namespace {

// Long enough to see the notice before anything else happens; it stays on screen anyway.
constexpr std::chrono::milliseconds NOTICE_PAUSE{300};

}  // namespace

void FatalError(MenuState& state, platform::Platform& p, const platform::DosError& error) {
  // Nothing else may run now: no function-key screen, no further handler.
  state.fatalHandlerInstalled = false;
  p.console.ClearTraps();
  p.console.ResetWindow();
  p.console.ClearWindow();
  p.console.Print(FATAL_MESSAGE);
  p.console.NewLine();
  p.console.Print(FATAL_ERROR_OCCURRED);
  p.console.PrintNumber(error.number);
  p.console.Print(FATAL_AT);
  p.console.PrintNumber(error.where);
  p.console.NewLine();
  p.console.Flush();
  p.clock.SleepUntil(p.clock.Now() + NOTICE_PAUSE);
  p.dos.CloseAll();
  p.console.SetBorder(0);
  p.console.Flush();
  throw platform::ProgramEnd{FATAL_EXIT_STATUS};
}

}  // namespace menu
