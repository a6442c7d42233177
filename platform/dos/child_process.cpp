// A child program started with vfork and execve and waited for. The child shares this
// program's memory until its execve, so no handler of ours may do its work in it: a handler
// that begins with SignalIsOurs ends the child as the default action would; any other handled
// signal is put back to its default in the child, with every signal blocked across the vfork.
// The signals a program expects at their default and this one ignores are put back too. The
// kernel's list of dispositions (/proc/self/status), or the caller's own, replaces a sigaction
// call for every signal number, which is what posix_spawn does.
#include "platform/dos/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// The signals a child gets at their default action even where this program ignores them.
constexpr int DEFAULT_SIGNALS[] = {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int HIGHEST_SIGNAL = 64;

std::optional<std::uint64_t> HexField(const char* text, const char* name) {
  const char* at = std::strstr(text, name);
  if (at == nullptr) return std::nullopt;
  at += std::strlen(name);
  while (*at == ' ' || *at == '\t') ++at;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(at, &end, 16);
  if (end == at || errno != 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ChildSignals> SignalsForChildren(std::uint64_t selfChecking) {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[4096];
  std::size_t size = 0;
  ssize_t got;
  while (size < sizeof text - 1 && ((got = read(fd, text + size, sizeof text - 1 - size)) > 0 || (got < 0 && errno == EINTR))) {
    if (got > 0) size += static_cast<std::size_t>(got);
  }
  close(fd);
  text[size] = '\0';
  const auto blocked = HexField(text, "\nSigBlk:"), ignored = HexField(text, "\nSigIgn:"),
             caught = HexField(text, "\nSigCgt:");
  if (!blocked || !ignored || !caught) return std::nullopt;
  ChildSignals signals;
  const std::uint64_t unguarded = *caught & ~selfChecking;
  signals.toDefault = unguarded;
  for (const int signal : DEFAULT_SIGNALS) signals.toDefault |= *ignored & SignalBit(signal);
  signals.blockAcrossStart = unguarded != 0;
  signals.clearMask = signals.blockAcrossStart || *blocked != 0;
  return signals;
}

namespace {
// The process whose handlers these are; 0 until one says so.
pid_t signalsProcess = 0;
}  // namespace

void ServeSignalsInThisProcess() { signalsProcess = getpid(); }

bool SignalIsOurs(int signal) {
  const int savedErrno = errno;
  const pid_t self = getpid();  // a system call: a vfork child has a pid of its own
  if (signalsProcess == 0 || self == signalsProcess) return true;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);  // the child's own table: vfork does not share it
  kill(self, signal);                      // delivered when the handler returns
  errno = savedErrno;
  return false;
}

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

constexpr int CREATED = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;

// The portable way, where the kernel does not list the dispositions.
int Spawn(pid_t& child, const std::string& program, char* const argv[], char* const envp[], const ChildStreams& streams) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : DEFAULT_SIGNALS) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!streams.outputFile.empty()) posix_spawn_file_actions_addopen(&actions, 1, streams.outputFile.c_str(), CREATED, 0600);
  if (!streams.errorFile.empty() && streams.errorFile == streams.outputFile) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else if (!streams.errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, streams.errorFile.c_str(), CREATED, 0600);
  }
  const int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// Opens `file` as the child's descriptor `fd`; false with errno set when it cannot.
bool OpenAs(int fd, const char* file) {
  const int opened = open(file, CREATED, 0600);
  if (opened < 0) return false;
  if (opened == fd) return true;
  const bool moved = dup2(opened, fd) == fd;
  const int error = errno;
  close(opened);
  errno = error;
  return moved;
}

int VforkSpawn(pid_t& child, const std::string& program, char* const argv[], char* const envp[],
               const ChildStreams& streams, const ChildSignals& signals) {
  // Everything the child does is prepared here: between vfork and execve it only makes calls.
  int toDefault[HIGHEST_SIGNAL];
  int count = 0;
  for (int signal = 1; signal <= HIGHEST_SIGNAL; ++signal) {
    const bool reset = (signals.toDefault & SignalBit(signal)) != 0 && signal != SIGKILL && signal != SIGSTOP;
    if (reset) toDefault[count++] = signal;
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigset_t all, noneBlocked, saved;
  sigfillset(&all);
  sigemptyset(&noneBlocked);
  const char* path = program.c_str();
  const char* outputFile = streams.outputFile.empty() ? nullptr : streams.outputFile.c_str();
  const char* errorFile = streams.errorFile.empty() ? nullptr : streams.errorFile.c_str();
  const bool errorToOutput = errorFile != nullptr && streams.errorFile == streams.outputFile;
  const bool block = signals.blockAcrossStart, clearMask = signals.clearMask;
  volatile int execError = 0;

  if (block) pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t pid = vfork();
  if (pid == 0) {
    for (int i = 0; i < count; ++i) sigaction(toDefault[i], &byDefault, nullptr);
    if (clearMask) sigprocmask(SIG_SETMASK, &noneBlocked, nullptr);
    const bool streamsReady = (outputFile == nullptr || OpenAs(1, outputFile)) &&
                              (errorFile == nullptr || (errorToOutput ? dup2(1, 2) == 2 : OpenAs(2, errorFile)));
    if (streamsReady) execve(path, argv, envp);
    execError = errno;
    _exit(127);
  }
  const int forkError = pid < 0 ? errno : 0;
  if (block) pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (forkError != 0) return forkError;
  if (execError != 0) {
    // The child ended at once: collect it, so that the caller sees a program that never ran.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return execError;
  }
  child = pid;
  return 0;
}

}  // namespace

ChildEnd RunChild(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> environment,
                  const ChildStreams& streams, std::optional<ChildSignals> signals) {
  std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
  ChildEnd end;
  pid_t child = 0;
  if (!signals) signals = SignalsForChildren();
  end.spawnError = signals ? VforkSpawn(child, program, argv.data(), envp.data(), streams, *signals)
                           : Spawn(child, program, argv.data(), envp.data(), streams);
  if (end.spawnError != 0) return end;
  while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
  }
  return end;
}

}  // namespace platform
