// Starting a program as a child and waiting for its end, as the command processor's run and
// the interpreter's programs both do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ChildEnd {
  int spawnError = 0;  // the errno of a start that failed; 0 when the program ran
  int status = 0;      // waitpid's status of a program that ran
};

// Where a child's standard output and error go: this program's (empty), or a file made anew.
struct ChildStreams {
  std::string outputFile;
  std::string errorFile;
};

// The signals a child must be given back at their default action (bit n - 1 for signal n):
// those with a handler here, and those of the usual ones (SIGINT, SIGQUIT, SIGPIPE, SIGTERM,
// SIGHUP and the job-control signals) that are ignored here, as the kernel lists them now;
// nullopt where it does not.
std::optional<std::uint64_t> SignalsForChildren();

// Starts `program` with `arguments` (argument 0 included) and `environment` (NAME=VALUE), with
// the usual signal handling whatever this program has set and nothing blocked, and waits for
// it to end. A program that knows which signals it handles or ignores passes what
// SignalsForChildren gave once they were set; without them they are read before each start
// (a library may have set handlers of its own meanwhile).
ChildEnd RunChild(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                  const ChildStreams& streams = {}, std::optional<std::uint64_t> signalsToDefault = std::nullopt);

}  // namespace platform
