// Starting a program as a child and waiting for its end, as the command processor's run and
// the interpreter's programs both do.
#pragma once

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

// Starts `program` with `arguments` (argument 0 included) and `environment` (NAME=VALUE), with
// the usual signal handling whatever this program has set and nothing blocked, and waits for
// it to end.
ChildEnd RunChild(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                  const ChildStreams& streams = {});

}  // namespace platform
