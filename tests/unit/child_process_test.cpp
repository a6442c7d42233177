// A child program's start: the signal handling it begins with whatever this program has set,
// its exit status, the starts that fail, and this program's own signals around it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos/child_process.h"
#include "platform/headless/headless.h"

namespace platform {
namespace {

volatile sig_atomic_t caughtSignals = 0;
void Count(int) { caughtSignals = caughtSignals + 1; }

// Sets one signal's handling for the length of a test.
class Handling {
 public:
  Handling(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &saved_);
  }
  ~Handling() { sigaction(signal_, &saved_, nullptr); }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

class Blocked {
 public:
  explicit Blocked(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t saved_{};
};

constexpr auto Bit = SignalBit;

// A field of the child's /proc status, as the child's own program saw it.
std::uint64_t StatusField(const std::string& status, const std::string& name) {
  const std::size_t at = status.find("\n" + name + ":");
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return ~std::uint64_t{0};
  return std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
}

ChildEnd Shell(const std::string& script) { return RunChild("/bin/sh", {"sh", "-c", script}, {"PATH=/usr/bin:/bin"}); }

TEST(ChildProcessTest, TheChildStartsWithNothingBlockedNoHandlerAndTheUsualSignalsAtTheirDefault) {
  TempFolder temp;
  const std::string status = temp.Path() + "/status";
  Handling terminate(SIGTERM, Count), resize(SIGWINCH, Count), interrupt(SIGINT, SIG_IGN), quit(SIGQUIT, SIG_IGN),
      user(SIGUSR1, SIG_IGN);
  Blocked blocked(SIGUSR2);
  const ChildEnd end = Shell("exec cat /proc/self/status > '" + status + "'");
  ASSERT_EQ(end.spawnError, 0);
  ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0);
  const std::string text = temp.Read("status");
  EXPECT_EQ(StatusField(text, "SigBlk"), 0u);
  EXPECT_EQ(StatusField(text, "SigCgt"), 0u);
  // A signal ignored here that no program expects at its default stays ignored, as across exec.
  EXPECT_EQ(StatusField(text, "SigIgn"), Bit(SIGUSR1));
}

// A program that knows its signals reads them once: what it passes is what the child gets
// back at the default, and the list read from the kernel holds the handled and the usual
// ignored signals, less the handlers that check their process themselves.
TEST(ChildProcessTest, TheSignalsACallerPassesAreTheOnesTheChildGetsBackAtTheirDefault) {
  TempFolder temp;
  const std::string status = temp.Path() + "/status";
  Handling terminate(SIGTERM, Count), hangUp(SIGHUP, Count), quit(SIGQUIT, SIG_IGN), user(SIGUSR1, SIG_IGN),
      other(SIGUSR2, SIG_IGN);
  const auto known = SignalsForChildren();
  ASSERT_TRUE(known.has_value());
  const std::uint64_t watched = Bit(SIGTERM) | Bit(SIGHUP) | Bit(SIGQUIT) | Bit(SIGUSR1) | Bit(SIGUSR2);
  EXPECT_EQ(known->toDefault & watched, Bit(SIGTERM) | Bit(SIGHUP) | Bit(SIGQUIT));
  EXPECT_TRUE(known->blockAcrossStart);
  const auto checking = SignalsForChildren(Bit(SIGHUP));
  ASSERT_TRUE(checking.has_value());
  EXPECT_EQ(checking->toDefault & watched, Bit(SIGTERM) | Bit(SIGQUIT));
  ChildSignals passed = *known;
  passed.toDefault |= Bit(SIGUSR1);
  const ChildEnd end = RunChild("/bin/sh", {"sh", "-c", "exec cat /proc/self/status > '" + status + "'"},
                                {"PATH=/usr/bin:/bin"}, {}, passed);
  ASSERT_EQ(end.spawnError, 0);
  const std::string text = temp.Read("status");
  EXPECT_EQ(StatusField(text, "SigCgt"), 0u);
  EXPECT_EQ(StatusField(text, "SigIgn"), Bit(SIGUSR2));
}

// Where every handler checks its process, nothing is blocked across the start and only the
// ignored signals are reset; the child still begins with the usual signals at their default
// and dies of them, and with nothing blocked where something was blocked here.
TEST(ChildProcessTest, WithSelfCheckingHandlersTheChildStillStartsWithTheUsualDefaults) {
  for (const bool blockedHere : {false, true}) {
    TempFolder temp;
    const std::string status = temp.Path() + "/status";
    Handling interrupt(SIGINT, Count), terminate(SIGTERM, Count), pipe(SIGPIPE, SIG_IGN), quit(SIGQUIT, SIG_IGN);
    std::optional<Blocked> blocked;
    if (blockedHere) blocked.emplace(SIGUSR2);
    const auto signals = SignalsForChildren(Bit(SIGINT) | Bit(SIGTERM));
    ASSERT_TRUE(signals.has_value());
    EXPECT_FALSE(signals->blockAcrossStart);
    EXPECT_EQ(signals->clearMask, blockedHere);
    const std::uint64_t watched = Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGPIPE) | Bit(SIGQUIT);
    EXPECT_EQ(signals->toDefault & watched, Bit(SIGPIPE) | Bit(SIGQUIT));
    const ChildEnd end = RunChild("/bin/sh", {"sh", "-c", "exec cat /proc/self/status > '" + status + "'"},
                                  {"PATH=/usr/bin:/bin"}, {}, signals);
    ASSERT_EQ(end.spawnError, 0);
    const std::string text = temp.Read("status");
    EXPECT_EQ(StatusField(text, "SigCgt"), 0u) << blockedHere;
    EXPECT_EQ(StatusField(text, "SigIgn") & (Bit(SIGPIPE) | Bit(SIGQUIT)), 0u) << blockedHere;
    EXPECT_EQ(StatusField(text, "SigBlk"), 0u) << blockedHere;
    for (const char* name : {"INT", "TERM", "PIPE"}) {
      const ChildEnd killed = RunChild("/bin/sh", {"sh", "-c", std::string("kill -") + name + " $$; exit 3"},
                                       {"PATH=/usr/bin:/bin"}, {}, signals);
      ASSERT_EQ(killed.spawnError, 0);
      EXPECT_TRUE(WIFSIGNALED(killed.status)) << name << " " << blockedHere;
    }
  }
}

// A handler that checks its process, run in another one (as in a child between vfork and
// execve, where no handler's work may be done): the signal's default action, there only.
TEST(ChildProcessTest, ASelfCheckingHandlerInAnotherProcessEndsItAsTheDefaultWould) {
  static volatile sig_atomic_t handled = 0;
  handled = 0;
  ServeSignalsInThisProcess();
  Handling terminate(SIGTERM, [](int signal) {
    if (SignalIsOurs(signal)) handled = handled + 1;
  });
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    errno = 0;
    raise(SIGTERM);
    _exit(handled == 0 && errno == 0 ? 3 : 4);  // reached only if the signal did not end it
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  raise(SIGTERM);
  EXPECT_EQ(handled, 1);
  // In a process that serves none, every handler is its own.
  const pid_t fresh = fork();
  ASSERT_GE(fresh, 0);
  if (fresh == 0) {
    ServeSignalsInThisProcess();
    raise(SIGTERM);
    _exit(handled == 2 ? 0 : 5);
  }
  ASSERT_EQ(waitpid(fresh, &status, 0), fresh);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ChildProcessTest, TheExitStatusAndTheSignalThatEndedTheChildAreSeen) {
  const ChildEnd exited = Shell("exit 7");
  ASSERT_EQ(exited.spawnError, 0);
  EXPECT_TRUE(WIFEXITED(exited.status) && WEXITSTATUS(exited.status) == 7);
  const ChildEnd killed = Shell("kill -TERM $$");
  ASSERT_EQ(killed.spawnError, 0);
  EXPECT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGTERM);
}

TEST(ChildProcessTest, AStartThatFailsGivesItsReasonAndLeavesNoChildBehind) {
  TempFolder temp;
  const std::string notExecutable = temp.Write("plain.txt", "text\n");
  const std::string noProgram = temp.Write("garbage", std::string("\x01\x02\x03\x04 not a program\n"));
  chmod(noProgram.c_str(), 0755);
  struct Case {
    std::string program;
    int error;
  };
  for (const Case& c : {Case{temp.Path() + "/missing", ENOENT}, Case{notExecutable, EACCES}, Case{noProgram, ENOEXEC}}) {
    EXPECT_EQ(RunChild(c.program, {c.program}, {}).spawnError, c.error) << c.program;
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.program << ": a child left to collect";
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST(ChildProcessTest, ThisProgramsSignalsArriveWhileTheChildRunsAndItsMaskIsKept) {
  caughtSignals = 0;
  Handling user(SIGUSR1, Count);
  Blocked blocked(SIGUSR2);
  const ChildEnd end = Shell("kill -USR1 $PPID; sleep 0.2");
  ASSERT_EQ(end.spawnError, 0);
  EXPECT_EQ(caughtSignals, 1);
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  EXPECT_TRUE(sigismember(&now, SIGUSR2));
  EXPECT_FALSE(sigismember(&now, SIGUSR1));
}

}  // namespace
}  // namespace platform
