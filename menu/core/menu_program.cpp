// The loop of starts: a restart runs the start-up sequence again from its first step; the end
// of the program and run-time errors arrive here as exceptions.
#include "menu/core/menu_program.h"

#include "menu/core/fatal_error.h"
#include "menu/core/startup.h"
#include "menu/menu_state.h"

namespace menu {

int RunMenuProgram(platform::Platform& p) {
  MenuState state;
  // Until a new AUTOEXE.BAT is written, the batch file that started the program must not go
  // on: it would run the AUTOEXE.BAT of an earlier run (its commands again, then X, then the
  // same failure, for ever). Every end but the normal ones leaves the user at the prompt.
  p.dos.SetBatchEndOnExit(true);
  // The menu's screens take the mouse; the device turns it off for children and at the end.
  p.console.EnableMouse(true);
  for (;;) {
    try {
      RunStartupSequence(state, p);
    } catch (const platform::Restart&) {
      continue;
    } catch (const platform::ProgramEnd& end) {
      // The launch, the exit and the event end with status 0, AUTOEXE.BAT written.
      p.dos.SetBatchEndOnExit(end.status != 0);
      p.console.Flush();
      return end.status;
    } catch (const platform::DosError& error) {
      if (!state.fatalHandlerInstalled) return platform::ReportUnhandledError(p.console, error);
      try {
        FatalError(state, p, error);
      } catch (const platform::ProgramEnd& end) {
        return end.status;
      } catch (const platform::DosError& inner) {
        return platform::ReportUnhandledError(p.console, inner);
      }
    }
  }
}

}  // namespace menu
