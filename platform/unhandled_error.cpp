// The report of a run-time error that no handler took.
#include <string>

#include "platform/platform.h"

namespace platform {

int ReportUnhandledError(Console& console, const DosError& error) {
  console.NewLine();
  console.Print("Error " + std::to_string(error.number) + " at pgm-ctr: " + std::to_string(error.where));
  console.NewLine();
  console.Flush();
  return error.number;
}

}  // namespace platform
