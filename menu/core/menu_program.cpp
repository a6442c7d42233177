// The loop of starts: a restart runs the start-up sequence again from its first step; the end
// of the program and run-time errors arrive here as exceptions.
#include "menu/core/menu_program.h"

#include "menu/core/fatal_error.h"
#include "menu/core/menu_state.h"
#include "menu/core/startup.h"

namespace menu {

int RunMenuProgram(platform::Platform& p) {
  MenuState state;
  for (;;) {
    try {
      RunStartupSequence(state, p);
    } catch (const platform::Restart&) {
      continue;
    } catch (const platform::ProgramEnd& end) {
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
