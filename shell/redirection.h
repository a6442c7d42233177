// Redirection of standard input and output for one command: > >> < with DOS paths and the
// devices, and the temporary files through which DOS pipes one command into the next.
#pragma once

#include "shell/shell_state.h"

namespace shell {

// Standard input and output (descriptors 0 and 1) as a command's redirections want them, put
// back when the scope ends. Built-in commands write to descriptor 1; programs inherit both.
class StreamScope {
 public:
  explicit StreamScope(ShellState& state) : state_(state) {}
  ~StreamScope();
  StreamScope(const StreamScope&) = delete;
  StreamScope& operator=(const StreamScope&) = delete;

  // False, with DOS's message printed, when the target cannot be opened or is no regular
  // file (a FIFO, a device, a folder: "Access denied").
  bool Redirect(const Redirection& redirection);
  // Descriptor `fd` (kept open by the caller) as standard input or output. False, with DOS's
  // message printed and the stream left as it is, when the stream cannot be kept aside to be
  // put back afterwards.
  bool Use(int target, int fd);

 private:
  bool Save(int target);
  ShellState& state_;
  int savedIn_ = -1;
  int savedOut_ = -1;
};

// An unnamed temporary file: the output of one command of a pipe, read by the next. -1 when
// none can be made.
int MakePipeFile();

}  // namespace shell
