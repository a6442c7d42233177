// A child program started with posix_spawn and waited for.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

namespace platform {

// `program` is used as a path, with no search through PATH, and `arguments` must include the
// child's argv[0]. Both vectors are taken by value because the argument arrays need writable
// character pointers.
ChildEnd RunChild(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                  const ChildStreams& streams) {
  std::vector<char*> argv, envp;
  // The pointers lead into the strings themselves, so neither vector may change until the spawn is
  // done.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across an exec, so they are put back to their defaults for the
  // child.
  for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&defaults, signal);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  // Without these flags the signal set and the mask above would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An existing file is emptied, and a symbolic link as the last part of the path makes the open
  // fail.
  constexpr int CREATED = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
  if (!streams.outputFile.empty()) posix_spawn_file_actions_addopen(&actions, 1, streams.outputFile.c_str(), CREATED, 0600);
  // One open shared by both streams keeps a single file position; two separate opens would write
  // over each other's output.
  if (!streams.errorFile.empty() && streams.errorFile == streams.outputFile) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else if (!streams.errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, streams.errorFile.c_str(), CREATED, 0600);
  }

  ChildEnd end;
  pid_t child = 0;
  // The error number is the return value, not errno.
  end.spawnError = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (end.spawnError != 0) return end;
  // A signal can interrupt the wait, which then starts again. The status is the raw one from
  // waitpid.
  while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
  }
  return end;
}

}  // namespace platform
