// The services a program runs on, handed to its routines by reference.
#pragma once

#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/sound/speaker.h"

namespace platform {

struct Platform {
  Clock& clock;
  Console& console;
  Speaker& speaker;
  Dos& dos;
};

// The unhandled-error report: a new line, "Error", the number, " at pgm-ctr:" and the place,
// printed on the console. Returns the exit status the program ends with.
int ReportUnhandledError(Console& console, const DosError& error);

}  // namespace platform
