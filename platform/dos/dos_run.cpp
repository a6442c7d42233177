// Commands: the command processor named by COMSPEC runs with "/C" and a command line, with
// the terminal handed to it, and the program waits for it to end.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/console.h"
#include "platform/dos/child_process.h"
#include "platform/dos/dos.h"

namespace platform {
namespace {

constexpr std::size_t MAX_COMMAND_CHARS = 124;

// The terminal belongs to the child from construction to destruction (without a console,
// the child gets it as it is).
class TerminalForChild {
 public:
  explicit TerminalForChild(Console* console) : console_(console) {
    if (console_ != nullptr) console_->SuspendForChild();
  }
  ~TerminalForChild() {
    if (console_ != nullptr) console_->ResumeAfterChild();
  }
  TerminalForChild(const TerminalForChild&) = delete;
  TerminalForChild& operator=(const TerminalForChild&) = delete;

 private:
  Console* console_;
};

// The terminal's interrupt and quit keys are meant for the child while it runs: the program
// ignores them meanwhile, as system(3) does.
class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInterrupt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~TerminalSignalsIgnored() {
    sigaction(SIGINT, &savedInterrupt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

 private:
  struct sigaction savedInterrupt_ {};
  struct sigaction savedQuit_ {};
};

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// Starts the program with the arguments and environment and waits for it; 0 or the error number.
int SpawnAndWait(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment) {
  const ChildEnd end = RunChild(program, std::move(arguments), std::move(environment));
  if (end.spawnError == ENOENT || end.spawnError == EACCES || end.spawnError == ENOEXEC) return err::FILE_NOT_FOUND;
  return end.spawnError != 0 ? ErrorNumberFromErrno(end.spawnError) : 0;
}

}  // namespace

void Dos::RunCommand(std::string_view command, const std::source_location& where) {
  const auto comspec = env_.Get("COMSPEC");
  if (!comspec || comspec->empty()) RaiseError(err::BAD_ARGUMENT, where);
  // A host path, or a DOS path on a mapped drive.
  std::string program;
  if (comspec->front() == '/') {
    program = *comspec;
  } else if (Resolved resolved; TryResolve(ParseDosPath(*comspec), resolved) == 0) {
    program = resolved.hostPath;
  }
  if (!IsExecutableFile(program)) RaiseError(err::FILE_NOT_FOUND, where);

  // The child starts in the host working directory, which is the current directory, and
  // with the other drives' directories. The file a parent named for this program's own end is
  // not the child's to write.
  std::vector<std::string> arguments{program, "/C", std::string(command.substr(0, MAX_COMMAND_CHARS))};
  Environment childEnv = env_;
  childEnv.Unset(std::string(DIRECTORY_FILE_VARIABLE));
  for (const auto& [name, value] : env_.Vars()) {
    if (name.starts_with(DIRECTORY_VARIABLE_PREFIX)) childEnv.Unset(name);
  }
  for (const auto& [name, value] : DirectoryVariables()) childEnv.Set(name, value);
  for (const auto& [name, value] : drives_.Variables()) childEnv.Set(name, value);
  int error = 0;
  {
    TerminalForChild terminal(console_);
    TerminalSignalsIgnored signalsIgnored;
    error = SpawnAndWait(program, std::move(arguments), childEnv.ToStrings());
  }
  if (error != 0) RaiseError(error, where);
}

}  // namespace platform
