// A program running in a detached tmux pane on a private tmux server: keys in, the screen read
// back cell by cell, waits with a deadline, the pane's end and exit status, and cleanup.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/pane_screen.h"

namespace e2e {

// The program's clock under libfaketime: it starts at `start` (local time in `timeZone`) and
// runs `speed` times as fast as the real one; child processes keep the fake clock.
struct FakeClock {
  std::string start;  // "2026-12-22 23:59:55"
  double speed = 1.0;
  std::string timeZone = "UTC";
};

struct SessionOptions {
  std::vector<std::string> command;  // program and arguments, run without a shell
  std::filesystem::path workingFolder;
  // Variables the session adds for its program, over the server's environment.
  std::map<std::string, std::string> environment;
  // The tmux server's whole environment (tmux adds TERM and its own variables for the pane);
  // without it the server gets PATH, LANG=C.UTF-8, TZ=UTC and a HOME in the session's folder.
  std::optional<std::map<std::string, std::string>> serverEnvironment;
  int width = 80;
  int height = 25;
  std::optional<FakeClock> fakeClock;
};

// The pane and its program. The program runs under a small shell that records how it ended
// (tmux itself loses a pane's exit status when the status comes in just after the terminal
// closed), so a status above 128 counts as the signal status - 128, as in the shell.
struct PaneState {
  bool dead = false;     // the program has ended and the pane's terminal is closed
  int exitStatus = -1;   // when dead and ended by exit
  int signal = 0;        // when dead and ended by a signal
  pid_t pid = 0;         // the pane's process: the recording shell
  int width = 0, height = 0;
  bool alternateScreen = false;  // the program switched to the terminal's alternate screen
};

inline constexpr std::chrono::milliseconds DEFAULT_WAIT{30000};

class TmuxSession {
 public:
  // Starts the server and the program; a failed start is tried once more. On failure records a
  // test failure with tmux's error output and exit status, and returns null.
  static std::unique_ptr<TmuxSession> Start(const SessionOptions& options);
  // Ends the server and everything in it, and removes the session's folder.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The session's private folder (socket, configuration): a place for a test's own files too.
  const std::filesystem::path& Folder() const { return folder_; }

  // The program's process (the recording shell's child); 0 once it has ended.
  pid_t ProgramPid() const;
  // The tmux server's process.
  pid_t ServerPid() const { return serverPid_; }

  // The variables of tmux's global environment (show-environment -g), as NAME=value; a variable
  // tmux marks as removed comes as -NAME.
  testing::AssertionResult GlobalEnvironment(std::vector<std::string>& variables);
  // One of tmux's formats expanded for the pane ("#{mouse_any_flag}"), without the newline.
  testing::AssertionResult PaneFormat(std::string_view format, std::string& value);

  // Keys. Text goes literally; names are tmux's key names (Enter, Escape, Up, F1, S-F1, KP5 ...).
  testing::AssertionResult SendText(std::string_view text);
  testing::AssertionResult SendKeys(std::initializer_list<std::string_view> names);

  // The screen and the pane's state at one moment (read in one tmux call, so they agree). The
  // cursor's visibility is the program's only while it runs: tmux hides it when the pane dies.
  Screen Capture();
  PaneState State();
  // The screen and state of the latest capture or wait.
  const Screen& Last() const { return last_; }
  const PaneState& LastState() const { return lastState_; }

  // Polls the screen until `condition` holds, at most `timeout`. On failure the message holds
  // what was awaited and the last screen, or tmux's error when the pane could not be read. A wait
  // ends at once when the program has ended without the screen showing what was awaited.
  testing::AssertionResult WaitFor(std::string_view what, const std::function<bool(const Screen&)>& condition,
                                   std::chrono::milliseconds timeout = DEFAULT_WAIT);
  // Until the pane's program has ended; Last() is then what it left on the screen.
  testing::AssertionResult WaitForExit(std::chrono::milliseconds timeout = DEFAULT_WAIT);
  // Until the screen has not changed for `quiet` (rows in `ignoredRows` may change meanwhile).
  testing::AssertionResult WaitForQuiet(std::chrono::milliseconds quiet, const std::set<int>& ignoredRows = {},
                                        std::chrono::milliseconds timeout = DEFAULT_WAIT);

  // Resizes the window (and so the pane); the program gets SIGWINCH.
  testing::AssertionResult Resize(int width, int height);

  // The last screen and pane state as text, for failure messages.
  std::string Report() const;

 private:
  TmuxSession() = default;
  struct Result {
    std::vector<std::string> args;  // the tmux command after the socket and configuration
    int status = -1;   // the exit status, -1 when tmux did not exit normally
    int signal = 0;    // the signal that ended tmux
    std::string out, err;
  };
  Result Tmux(const std::vector<std::string>& args) const;
  testing::AssertionResult Check(const Result& result, std::string_view what) const;
  // Reads the screen and the pane's state into last_ and lastState_.
  testing::AssertionResult Read();

  std::filesystem::path folder_;
  std::filesystem::path socket_;
  std::filesystem::path config_;
  std::filesystem::path statusFile_;  // the program's end, written by the recording shell
  std::vector<std::string> serverEnvironment_;
  std::string pane_;       // tmux's pane id, "%0"
  pid_t serverPid_ = 0;
  pid_t panePid_ = 0;
  Screen last_;
  PaneState lastState_;
};

// How a program ran: its exit status (-1 when it could not be started or was killed), the signal
// that ended it, and its output.
struct ProcessResult {
  int status = -1;
  int signal = 0;
  std::string out, err;
};
// Runs a program (found on PATH) with exactly the given environment, its input empty, its output
// collected.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Waits until a file exists, at most `timeout`.
testing::AssertionResult WaitForFile(const std::filesystem::path& path,
                                     std::chrono::milliseconds timeout = DEFAULT_WAIT);

// Whether a process runs (one that has ended but is not yet reaped does not).
bool ProcessRuns(pid_t pid);
// The processes whose parent is `pid` (read from /proc).
std::vector<pid_t> ChildProcesses(pid_t pid);
// A process's name as the kernel keeps it (/proc/<pid>/comm), "" when there is no such process.
std::string ProcessName(pid_t pid);
// The child of `parent` with this name, if there is one.
std::optional<pid_t> FindChild(pid_t parent, std::string_view name);

// Whether a tmux key name is one the harness knows (so that a typo is not typed as text).
bool IsKeyName(std::string_view name);

}  // namespace e2e
