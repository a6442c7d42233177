// The tmux pane harness: a private server per session, commands run as child processes, the
// screen and pane state read in one call, waits by polling against a deadline.
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The pause between two looks in the loops that wait for a file, a screen or the end of a process.
// A condition that comes true just after a look is noticed about 20 ms later, plus the time of the
// look, which for a screen is a whole run of tmux.
constexpr std::chrono::milliseconds POLL_INTERVAL{20};
// Before the second try of a failed server start: time for a passing shortage (processes, memory)
// to pass.
constexpr std::chrono::milliseconds RETRY_PAUSE{250};

// Where Debian's libfaketime package puts the library.
constexpr const char* FAKETIME_LIBRARIES[] = {
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/faketime/libfaketime.so.1",
};

// The server's settings: a plain, fixed terminal that keeps a pane after its program ended and
// leaves what the program drew exactly where it was (no "Pane is dead" line, which would scroll).
constexpr const char* TMUX_CONFIG =
    "set -g escape-time 0\n"
    "set -g default-terminal tmux-256color\n"
    "set -g default-shell /bin/sh\n"
    "set -g remain-on-exit on\n"
    "set -g remain-on-exit-format ''\n"
    "set -g status off\n"
    "set -g focus-events off\n";

}  // namespace

// Both pipes are drained in one poll loop until they reach end of file, and the child is reaped
// after that. Reading one pipe to its end before the other could hang: the child would block on
// the full second pipe while this side waited on the first. `argv` must hold at least the
// program's name. A failed start leaves status at -1 and puts the reason in `err`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  ProcessResult result;
  int outPipe[2], errPipe[2];
  // Close-on-exec drops the original pipe ends in the child; the copies made on 1 and 2 do not
  // carry the flag. Otherwise a program that goes to the background and closes just its standard
  // descriptors, as a tmux server does, would keep a write end open and the read loop would not
  // see end of file.
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order added, before the program starts. With /dev/null as
  // input, a program that reads gets end of file at once instead of taking input from the test
  // run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args, vars;
  // The pointers borrow the strings of `argv` and `env`, which outlive the call. The cast is
  // needed because the spawn interface takes `char*`, though it leaves the strings unchanged. Both
  // arrays must end in a null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno, so the message below is made from
  // `spawned`.
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's own write ends must go before reading starts: while one is open, read() cannot
  // report end of file and the loop below would not finish. A failed spawn needs them closed as
  // well, so this comes before the check.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    return result;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor, so a finished pipe stays in the array as -1. The test is
      // for any event, not just POLLIN: a hang-up without data arrives as POLLHUP, and the read
      // then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file and real errors retire the pipe; an interrupted read leaves it for the next
        // round. `open` thus goes from 2 to 0 as the pipes finish, in whichever order.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // After a normal end both entries are -1 and nothing happens here; a descriptor is left to close
  // when poll itself failed.
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // At most one of the two is set: a program that exits with 3 gives status 3 and signal 0, one
  // killed by signal 9 gives status -1 and signal 9.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

namespace {

// What a tmux server needs of the host and may lack: the cause of a failed start, if one shows.
std::string HostTrouble() {
  // stat follows links, so a link to the device passes, while a regular file that has taken its
  // place is reported. An empty answer means that no cause was found, and Start then adds nothing
  // to its message.
  struct stat null {};
  if (stat("/dev/null", &null) != 0) return "/dev/null is missing";
  if (!S_ISCHR(null.st_mode)) return "/dev/null is not a character device (a tmux server cannot start without one)";
  return "";
}

}  // namespace

// Success means that the name exists, not that its content is complete. The path is looked at
// before the deadline is checked, so even a zero timeout gives one look.
testing::AssertionResult WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::error_code ec;
  // With the error code, a lookup that fails counts as "not there yet" instead of throwing.
  while (!std::filesystem::exists(path, ec)) {
    if (Clock::now() >= deadline) {
      return testing::AssertionFailure() << path << " did not appear within " << timeout.count() << " ms";
    }
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  return testing::AssertionSuccess();
}

// A process that has ended but is not yet reaped (a zombie, whose parent may be a slow init)
// counts as gone.
bool ProcessRuns(pid_t pid) {
  // Signal 0 tests for existence without sending anything, and EPERM means the process exists but
  // belongs to another user. Zero and negative numbers are refused first because kill would take
  // them as process groups; 0 is also the value of a session's process ids before its start
  // succeeds.
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(statFile, stat)) return false;
  // The state letter stands two characters after the last ')': in "42 (a) b) Z 1" that ')' is at
  // index 8 and the 'Z' at 10. A line too short to tell counts as running.
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

namespace {

// All descendants of a process, children before their own children.
std::vector<pid_t> Descendants(pid_t pid) {
  // `pending` is a stack of processes whose children are still to be read. If 10 has the children
  // 11 and 12, and 11 has 13, the result is 11, 12, 13, without 10 itself. It is a snapshot
  // through parent links: a process whose parent has ended is no longer found.
  std::vector<pid_t> all;
  std::vector<pid_t> pending = {pid};
  while (!pending.empty()) {
    const pid_t next = pending.back();
    pending.pop_back();
    for (pid_t child : ChildProcesses(next)) {
      all.push_back(child);
      pending.push_back(child);
    }
  }
  return all;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline gives no part after a final separator, so the empty one is added here: "a:b:" becomes
  // "a", "b", "". Empty fields therefore keep their place, and callers can count on positions. An
  // empty text gives no parts at all.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

int ToInt(const std::string& text, int fallback) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "80" gives 80, "80x" the fallback. The empty text needs its
  // own test, since strtol then stops at the terminating zero just as after a complete number.
  return (text.empty() || *end != '\0') ? fallback : static_cast<int>(value);
}

// The "@" lets the clock run on from the start time instead of standing still at it. A speed of 2
// gives "@2026-12-22 23:59:55 x2"; the default of 1 is left out.
std::string FakeTimeSpec(const FakeClock& clock) {
  std::ostringstream spec;
  spec << "@" << clock.start;
  if (clock.speed != 1.0) spec << " x" << clock.speed;
  return spec.str();
}

}  // namespace

// Looks through the numbered folders of /proc and keeps those whose parent field is `pid`. A
// process that ends during the scan fails to read and is skipped. Ended but unreaped children are
// still listed, so callers that want live ones filter with ProcessRuns.
std::vector<pid_t> ChildProcesses(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream statFile(entry.path() / "stat");
    std::string stat;
    if (!std::getline(statFile, stat)) continue;
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // From " S 10 ..." the stream skips the blank, reads "S" as the state and 10 as the parent.
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == pid) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The kernel cuts the name it keeps to 15 characters, so a longer `name` finds nothing. If several
// children match, the first one listed is returned.
std::optional<pid_t> FindChild(pid_t parent, std::string_view name) {
  for (pid_t child : ChildProcesses(parent)) {
    if (ProcessName(child) == name) return child;
  }
  return std::nullopt;
}

// Modifier prefixes are taken off first, then the rest is looked up: "C-S-F1" ends as "F1" and is
// known. A bare "c" is refused, as plain text goes through SendText, while "C-c" passes.
bool IsKeyName(std::string_view name) {
  static const std::set<std::string, std::less<>> NAMES = {
      "Enter", "Escape", "Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "PgUp", "PgDn",
      "PPage", "NPage", "IC", "DC", "BSpace", "Tab", "BTab", "Space", "KP0", "KP1", "KP2", "KP3", "KP4",
      "KP5", "KP6", "KP7", "KP8", "KP9", "KP.", "KP/", "KP*", "KP-", "KP+", "KPEnter", "F1", "F2", "F3",
      "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  bool modified = false;
  // At least one character must remain after a prefix: "C--" becomes a modified "-", while "C-"
  // keeps its form and is refused.
  while (name.size() > 2 && name[1] == '-' && (name[0] == 'S' || name[0] == 'C' || name[0] == 'M')) {
    name.remove_prefix(2);
    modified = true;
  }
  if (NAMES.count(name) != 0) return true;
  // C-c, M-x: a modified printable character.
  return modified && name.size() == 1 && name[0] > ' ' && name[0] < 0x7F;
}

// Makes the private folder, builds the new-session command, runs it and reads the three ids tmux
// prints. The session object exists from the first line, so an early return of null still runs the
// destructor, which cleans up whatever was made by then. No screen is read here: Last() has no
// content until the first capture or wait.
std::unique_ptr<TmuxSession> TmuxSession::Start(const SessionOptions& options) {
  std::unique_ptr<TmuxSession> session(new TmuxSession());
  // The socket's path must fit a Unix socket address (108 bytes): a long TMPDIR gives way to /tmp.
  std::filesystem::path temp = std::filesystem::temp_directory_path();
  // The folder and socket names add 23 characters ("/quorra-e2e-XXXXXX" and "/sock"), so a base of
  // 60 gives a path of 83.
  if (temp.string().size() > 60) temp = "/tmp";
  std::string folderTemplate = (temp / "quorra-e2e-XXXXXX").string();
  if (mkdtemp(folderTemplate.data()) == nullptr) {
    // A test failure is recorded without ASSERT_, which GoogleTest allows only in functions that
    // return void.
    ADD_FAILURE() << "cannot make a temporary folder: " << std::strerror(errno);
    return nullptr;
  }
  // Set only once the folder exists: with empty paths the destructor neither calls tmux nor
  // removes anything.
  session->folder_ = folderTemplate;
  session->socket_ = session->folder_ / "sock";
  session->config_ = session->folder_ / "tmux.conf";
  std::filesystem::create_directories(session->folder_ / "home");
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // server reads it.
  std::ofstream(session->config_) << TMUX_CONFIG;

  // The server runs with a small, fixed environment: nothing of the caller's terminal or tmux.
  if (options.serverEnvironment) {
    for (const auto& [name, value] : *options.serverEnvironment) {
      session->serverEnvironment_.push_back(name + "=" + value);
    }
  } else {
    const char* path = std::getenv("PATH");
    session->serverEnvironment_ = {
        std::string("PATH=") + (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin"),
        "HOME=" + (session->folder_ / "home").string(),
        "LANG=C.UTF-8",
        "TZ=UTC",
    };
  }

  // No client is attached to give a size, so it is set here. The -F format fixes the order in
  // which the ids are read below, for example "%0:1234:1240".
  std::vector<std::string> args = {"new-session", "-d", "-s", "e2e",
                                   "-x", std::to_string(options.width), "-y", std::to_string(options.height),
                                   "-P", "-F", "#{pane_id}:#{pid}:#{pane_pid}"};
  if (!options.workingFolder.empty()) {
    args.push_back("-c");
    args.push_back(options.workingFolder.string());
  }
  // A copy, so that the fake clock's variables can replace those of the same name in the options,
  // TZ among them.
  std::map<std::string, std::string> environment = options.environment;
  if (options.fakeClock) {
    std::string library;
    for (const char* candidate : FAKETIME_LIBRARIES) {
      if (std::filesystem::exists(candidate)) {
        library = candidate;
        break;
      }
    }
    if (library.empty()) {
      ADD_FAILURE() << "libfaketime is not installed (scripts/setup installs it)";
      return nullptr;
    }
    environment["LD_PRELOAD"] = library;
    environment["FAKETIME"] = FakeTimeSpec(*options.fakeClock);
    // Without this, child processes would start the fake clock anew at its start time instead of
    // carrying on from their parent's.
    environment["FAKETIME_DONT_RESET"] = "1";
    environment["TZ"] = options.fakeClock->timeZone;
  }
  // Passed as -e options, these reach the pane but not the server process, which keeps real time
  // and runs without the preloaded library.
  for (const auto& [name, value] : environment) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  // With nothing to run, the recording shell would do nothing and record status 0, which would
  // look like a success.
  if (options.command.empty()) {
    ADD_FAILURE() << "no command to run";
    return nullptr;
  }
  // The recording shell: runs the program, then writes its exit status (whole, by a rename).
  session->statusFile_ = session->folder_ / "exit-status";
  // Its own name is "pane", so that a program it cannot start is reported as "pane: ...".
  // Ctrl-C typed in the pane reaches the shell too: a trap (which its program does not inherit,
  // unlike an ignored signal) keeps it alive to record the status.
  args.insert(args.end(), {"--", "/bin/sh", "-c",
                           "trap : INT; f=$1; shift; \"$@\"; echo $? > \"$f.part\" && mv \"$f.part\" \"$f\"", "pane",
                           session->statusFile_.string()});
  // The shell takes "pane" as $0 and the status file as $1; after the shift, "$@" is exactly this
  // command. Arguments stay separate words, so blanks and quotes in them need no escaping.
  args.insert(args.end(), options.command.begin(), options.command.end());
  // Status 0 means that the pane was made, not that the program could start: a missing program
  // shows up later as the shell's message on the screen and exit status 127.
  Result started = session->Tmux(args);
  if (started.status != 0) {
    // A server that failed to start may have left its socket behind; the second try starts afresh.
    const auto first = session->Check(started, "start the session");
    session->Tmux({"kill-server"});
    std::error_code ec;
    std::filesystem::remove(session->socket_, ec);
    std::this_thread::sleep_for(RETRY_PAUSE);
    started = session->Tmux(args);
    if (const auto second = session->Check(started, "start the session"); !second) {
      const std::string trouble = HostTrouble();
      ADD_FAILURE() << first.message() << "\nand again: " << second.message()
                    << (trouble.empty() ? "" : "\nOn this host " + trouble + ".");
      return nullptr;
    }
  }
  const auto ids = Split(started.out.substr(0, started.out.find('\n')), ':');
  if (ids.size() < 3) {
    ADD_FAILURE() << "unexpected answer from tmux new-session: " << started.out;
    return nullptr;
  }
  session->pane_ = ids[0];
  // An id that is not a number becomes 0, which ProcessRuns reports as not running.
  session->serverPid_ = ToInt(ids[1], 0);
  session->panePid_ = ToInt(ids[2], 0);
  return session;
}

TmuxSession::~TmuxSession() {
  std::vector<pid_t> started;
  if (panePid_ > 0) {
    // Collected before the server ends: once the shell is gone, its surviving children get another
    // parent and can no longer be found from panePid_.
    started = Descendants(panePid_);
    started.insert(started.begin(), panePid_);
  }
  if (!socket_.empty()) Tmux({"kill-server"});
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (ProcessRuns(serverPid_) && Clock::now() < deadline) std::this_thread::sleep_for(POLL_INTERVAL);
  // A server that did not take the order to end is killed, so that no test leaves one behind.
  if (ProcessRuns(serverPid_)) started.push_back(serverPid_);
  // Whatever the pane started and the hang-up did not end.
  for (pid_t pid : started) {
    if (ProcessRuns(pid)) kill(pid, SIGKILL);
  }
  // A killed process takes a moment to go, longer on a loaded machine.
  const auto killed = Clock::now() + std::chrono::seconds(5);
  // One deadline serves the whole list, so this takes about five seconds at most however many
  // processes there are. The folder is removed after it, when the processes that might still write
  // there have had time to go.
  for (pid_t pid : started) {
    while (ProcessRuns(pid) && Clock::now() < killed) std::this_thread::sleep_for(POLL_INTERVAL);
  }
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

// Each call runs a new tmux client against the private socket; the configuration matters to the
// call that starts the server. The outcome is returned unjudged, for Check to turn into an
// assertion. `args` is kept without the socket and configuration so that messages show just the
// command.
TmuxSession::Result TmuxSession::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"tmux", "-S", socket_.string(), "-f", config_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult ran = RunProcess(argv, serverEnvironment_);
  return Result{args, ran.status, ran.signal, std::move(ran.out), std::move(ran.err)};
}

// Only the exit status decides. A failure reads like "tmux could not send keys: `tmux send-keys -t
// %0 Up` ended with exit status 1, writing: ...".
testing::AssertionResult TmuxSession::Check(const Result& result, std::string_view what) const {
  if (result.status == 0) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure() << "tmux could not " << what << ": `tmux";
  for (const auto& arg : result.args) failure << " " << arg;
  failure << "` ";
  // The signal is tested first because a killed tmux has status -1 too, and would otherwise be
  // reported as not having run.
  if (result.signal != 0) failure << "was killed by signal " << result.signal;
  else if (result.status < 0) failure << "did not run";
  else failure << "ended with exit status " << result.status;
  const auto end = result.err.find_last_not_of("\r\n");
  if (end == std::string::npos) failure << " and wrote no error";
  else failure << ", writing: " << result.err.substr(0, end + 1);
  return failure;
}

pid_t TmuxSession::ProgramPid() const {
  const auto children = ChildProcesses(panePid_);
  // The list can hold a program that has ended but that the shell has not yet reaped; ProcessRuns
  // passes over it.
  for (pid_t child : children) {
    if (ProcessRuns(child)) return child;
  }
  return 0;
}

testing::AssertionResult TmuxSession::SendText(std::string_view text) {
  // With -l, "Enter" is typed as five letters instead of pressing the key, and "--" lets the text
  // begin with a dash.
  return Check(Tmux({"send-keys", "-t", pane_, "-l", "--", std::string(text)}), "send text");
}

// The names go to tmux in one command, in order. One unknown name fails the call before anything
// is sent.
testing::AssertionResult TmuxSession::SendKeys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> args = {"send-keys", "-t", pane_};
  for (std::string_view name : names) {
    if (!IsKeyName(name)) return testing::AssertionFailure() << "not a key name: " << name;
    args.emplace_back(name);
  }
  return Check(Tmux(args), "send keys");
}

testing::AssertionResult TmuxSession::GlobalEnvironment(std::vector<std::string>& variables) {
  const Result result = Tmux({"show-environment", "-g"});
  if (auto ok = Check(result, "show the global environment"); !ok) return ok;
  variables = Split(result.out, '\n');
  // tmux ends its output with a newline, which Split turns into an empty last part.
  if (!variables.empty() && variables.back().empty()) variables.pop_back();
  return testing::AssertionSuccess();
}

testing::AssertionResult TmuxSession::PaneFormat(std::string_view format, std::string& value) {
  const Result result = Tmux({"display-message", "-p", "-t", pane_, std::string(format)});
  if (auto ok = Check(result, "expand a format"); !ok) return ok;
  value = result.out;
  // One newline is taken off, the one tmux adds; others belong to the value.
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return testing::AssertionSuccess();
}

// A failed read is recorded as a test failure, and the screen returned is then the previous one,
// since Read replaces last_ only on success.
Screen TmuxSession::Capture() {
  if (const auto read = Read(); !read) ADD_FAILURE() << read.message();
  return last_;
}

testing::AssertionResult TmuxSession::Read() {
  // The lone ";" separates two tmux commands in one call: the first prints one line of fields, the
  // second the screen below it. -e keeps the colours as escape sequences, and -N keeps trailing
  // blanks, which may carry a background colour.
  const Result result = Tmux({"display-message", "-p", "-t", pane_,
                              "#{pane_width}:#{pane_height}:#{cursor_x}:#{cursor_y}:#{cursor_flag}:"
                              "#{pane_dead}:#{pane_pid}:#{alternate_on}",
                              ";", "capture-pane", "-p", "-e", "-N", "-t", pane_});
  if (auto ok = Check(result, "read the pane"); !ok) return ok;
  const auto newline = result.out.find('\n');
  const auto fields = Split(result.out.substr(0, newline), ':');
  // Fields 0 to 7 follow the format above, as in "80:25:0:24:1:0:1240:1".
  if (fields.size() < 8 || newline == std::string::npos) {
    return testing::AssertionFailure() << "unexpected answer from tmux: " << result.out;
  }
  PaneState state;
  state.width = ToInt(fields[0], 0);
  state.height = ToInt(fields[1], 0);
  state.pid = ToInt(fields[6], 0);
  state.alternateScreen = fields[7] == "1";
  // The pane counts as dead when tmux says so and the status can be read as well; until both hold
  // it is reported as running, and a waiting caller looks again. Status 2 becomes exitStatus 2,
  // while 130 becomes signal 2 with exitStatus left at -1.
  if (fields[5] == "1") {
    std::ifstream statusFile(statusFile_);
    int status = -1;
    if (statusFile >> status) {
      state.dead = true;
      if (status > 128) state.signal = status - 128;
      else state.exitStatus = status;
    }
  }
  last_ = ParseCapture(std::string_view(result.out).substr(newline + 1), state.width, state.height);
  // tmux counts from 0 and gives the column first; here the row comes first and both count from 1,
  // so x 0 and y 24 become row 25, column 1.
  last_.cursor = {ToInt(fields[3], 0) + 1, ToInt(fields[2], 0) + 1, fields[4] == "1"};
  lastState_ = state;
  return testing::AssertionSuccess();
}

PaneState TmuxSession::State() {
  Capture();
  return lastState_;
}

testing::AssertionResult TmuxSession::WaitFor(std::string_view what,
                                              const std::function<bool(const Screen&)>& condition,
                                              std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // A read that fails ends the wait at once, without another try. The condition is tested before
    // the dead pane and the deadline, so a program may end right after drawing what was awaited,
    // and a zero timeout still gives one look.
    if (auto read = Read(); !read) return read << "\nwhile waiting for " << what << ".\n" << Report();
    if (condition(last_)) return testing::AssertionSuccess();
    // A dead pane's screen is final: its program's last output came before the end of its terminal.
    if (lastState_.dead) {
      return testing::AssertionFailure() << "the program ended before " << what << ".\n" << Report();
    }
    if (Clock::now() >= deadline) {
      return testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what
                                         << " in vain.\n" << Report();
    }
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

testing::AssertionResult TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  // The condition ignores the screen and uses lastState_, which Read has refreshed just before. As
  // it holds for a dead pane, WaitFor succeeds before reaching its own "ended before" failure.
  auto ended = WaitFor("the program to end", [this](const Screen&) { return lastState_.dead; }, timeout);
  if (ended) return Read();  // once more, after tmux has taken in the very last output
  return ended;
}

testing::AssertionResult TmuxSession::WaitForQuiet(std::chrono::milliseconds quiet, const std::set<int>& ignoredRows,
                                                   std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  if (auto read = Read(); !read) return read << "\nwhile waiting for a still screen.";
  // A copy, because the next Read overwrites last_.
  Screen previous = last_;
  auto since = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(POLL_INTERVAL);
    if (auto read = Read(); !read) return read << "\nwhile waiting for a still screen.\n" << Report();
    const Screen& current = last_;
    // The sizes are compared first, since the cell comparison uses the current size for both
    // screens.
    const bool same = current.Width() == previous.Width() && current.Height() == previous.Height() &&
                      !FirstDifference(current, 1, 1, previous, 1, 1, current.Height(), current.Width(),
                                       ignoredRows);
    // A change makes the new screen the reference and starts the count again. With `quiet` at 400
    // ms, looks about 20 ms apart must all match for that long. A program that has ended leaves a
    // still screen too, so success does not show that it still runs.
    if (!same) {
      previous = current;
      since = Clock::now();
    } else if (Clock::now() - since >= quiet) {
      return testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline) {
      return testing::AssertionFailure() << "the screen did not keep still for " << quiet.count() << " ms within "
                                         << timeout.count() << " ms.\n" << Report();
    }
  }
}

// Success means that tmux took the new size; the program redraws in its own time, so a test has to
// wait for the result.
testing::AssertionResult TmuxSession::Resize(int width, int height) {
  return Check(Tmux({"resize-window", "-t", pane_, "-x", std::to_string(width), "-y", std::to_string(height)}),
               "resize the window");
}

// Uses the last successful read and does not call tmux, so it also works when tmux no longer
// answers.
std::string TmuxSession::Report() const {
  std::ostringstream out;
  out << "pane " << (lastState_.dead ? "dead" : "running");
  if (lastState_.dead) {
    if (lastState_.signal != 0) out << " (signal " << lastState_.signal << ")";
    else out << " (exit status " << lastState_.exitStatus << ")";
  }
  out << ", " << last_.Dump();
  return out.str();
}

}  // namespace e2e
