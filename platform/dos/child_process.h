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

// Bit n - 1 stands for signal n.
constexpr std::uint64_t SignalBit(int signal) { return std::uint64_t{1} << (signal - 1); }

// What a child's start does to its signals between vfork and execve (execve itself puts every
// handled signal back to its default; the ignored ones and the mask survive it).
struct ChildSignals {
  // Put back to their default action: the usual ones (SIGINT, SIGQUIT, SIGPIPE, SIGTERM,
  // SIGHUP and the job-control signals) that are ignored here, and the ones with a handler
  // that could run in the child before its execve.
  std::uint64_t toDefault = 0;
  // Such a handler exists: every signal is blocked from the vfork until the child has put them
  // back (a handler of ours must not run in a child that shares our memory).
  bool blockAcrossStart = true;
  // The child starts with nothing blocked: set where signals are blocked across the start or
  // were blocked here when the list was read.
  bool clearMask = true;
};

// The child's signals as the kernel lists this program's now (/proc/self/status); nullopt
// where it does not. `selfChecking`: the signals whose handlers begin with SignalIsOurs, which
// need neither a reset nor the block.
std::optional<ChildSignals> SignalsForChildren(std::uint64_t selfChecking = 0);

// For a program whose handlers begin with SignalIsOurs: this process is theirs. Called once,
// before they are installed.
void ServeSignalsInThisProcess();

// A handler's first test. True in the process that called ServeSignalsInThisProcess (or where
// none did). Elsewhere, which is a child between vfork and execve sharing that process's
// memory, the signal is put back to its default action and sent again, so that the child ends
// or stops exactly as without the handler once the handler returns, which it must do at once.
// Async-signal-safe; errno is kept.
bool SignalIsOurs(int signal);

// Starts `program` with `arguments` (argument 0 included) and `environment` (NAME=VALUE), with
// the usual signal handling whatever this program has set and nothing blocked, and waits for
// it to end. A program that keeps its handlers, ignored signals and mask as they are passes
// what SignalsForChildren gave once they were set; without it they are read before each start
// (a library may have set handlers of its own meanwhile), with every handler reset.
ChildEnd RunChild(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                  const ChildStreams& streams = {}, std::optional<ChildSignals> signals = std::nullopt);

}  // namespace platform
