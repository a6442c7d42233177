// The command interpreter's scenarios: temporary drives C: and D: with a folder of host
// programs beside them, the real quorra run with "/C" or booted on pipes, and on a
// pseudo-terminal for what needs a terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace shell_test {

using Clock = std::chrono::steady_clock;
// Only a guard against a hung interpreter: a loaded machine may take its time.
inline constexpr std::chrono::seconds GIVE_UP{180};

// CR LF as LF, for readable expectations.
inline std::string Unix(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

inline std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct ShellRun {
  int status = -1;     // exit status; 128 + n for signal n; -1 when it had to be killed
  std::string output;  // standard output and error together, CR LF as LF
};

// Drives C: and D: in a temporary folder, with bin/ (host programs on the host's PATH), tmp/
// (the programs' TMPDIR) and home/ beside them, outside every drive.
class ShellDrives {
 public:
  ShellDrives() {
    std::string folder = (std::filesystem::temp_directory_path() / "quorra-shell-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a temporary folder";
      return;
    }
    base_ = std::filesystem::canonical(folder);
    for (const char* sub : {"C", "D", "bin", "tmp", "home", "data"}) std::filesystem::create_directories(base_ / sub);
  }
  ~ShellDrives() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(base_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(base_, ec);
  }
  ShellDrives(const ShellDrives&) = delete;
  ShellDrives& operator=(const ShellDrives&) = delete;

  std::string Host(const std::string& relative) const { return (base_ / relative).string(); }
  void Write(const std::string& relative, const std::string& contents) const {
    std::filesystem::create_directories((base_ / relative).parent_path());
    std::ofstream out(base_ / relative, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  void WriteLines(const std::string& relative, const std::vector<std::string>& lines) const {
    Write(relative, DosText(lines));
  }
  // A shell script, executable.
  void Script(const std::string& relative, const std::string& body) const {
    Write(relative, "#!/bin/sh\n" + body);
    chmod(Host(relative).c_str(), 0755);
  }
  std::optional<std::string> Read(const std::string& relative) const {
    std::ifstream in(base_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(base_ / relative); }
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(base_ / relative)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> env = {
        {"QUORRA_DRIVE_C", Host("C")},
        {"QUORRA_DRIVE_D", Host("D")},
        {"HOME", Host("home")},
        {"XDG_DATA_HOME", Host("data")},
        {"TMPDIR", Host("tmp")},
        {"PATH", Host("bin") + ":/usr/bin:/bin"},
        {"QUORRA_SOUND", "off"},
        {"LANG", "C.UTF-8"},
        {"TERM", "xterm-256color"},
        {"TZ", "UTC"},
        // The stand-ins these drives hold for the menu program stay as the test wrote them:
        // booting does not bring them in step with the build's distribution.
        {"QUORRA_UPDATE", "off"},
    };
    for (const auto& [name, value] : extra) env[name] = value;
    return env;
  }

  // quorra with these arguments, started in `folder` (relative to the base), the input on a
  // pipe; waits for its end.
  ShellRun Run(const std::vector<std::string>& arguments, const std::string& folder = "C",
               const std::string& input = "") const {
    ShellRun run;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    const std::string cwd = Host(folder);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> argv = launcher;
    argv.push_back(QUORRA_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : Environment()) envStrings.push_back(name + "=" + value);
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (error != 0) {
      close(in[1]);
      close(out[0]);
      ADD_FAILURE() << "cannot start quorra: " << std::strerror(error);
      return run;
    }
    signal(SIGPIPE, SIG_IGN);
    // A program that ends without reading its input closes the pipe: that is no failure.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0 && errno != EPIPE) {
      ADD_FAILURE() << "cannot write the input: " << std::strerror(errno);
    }
    close(in[1]);
    const auto deadline = Clock::now() + GIVE_UP;
    std::string output;
    for (;;) {
      pollfd p{out[0], POLLIN, 0};
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (left <= 0 || poll(&p, 1, left) <= 0) {
        kill(pid, SIGKILL);
        ADD_FAILURE() << "quorra did not end in time; its output:\n" << output;
        break;
      }
      char buffer[4096];
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    run.output = Unix(output);
    return run;
  }
  ShellRun Line(const std::string& line, const std::string& folder = "C", const std::string& input = "") const {
    return Run({"/C", line}, folder, input);
  }
  ShellRun Boot(const std::string& input) const { return Run({}, "C", input); }

  std::map<std::string, std::string> extra;  // more environment for the programs
  std::vector<std::string> launcher;          // a program that starts quorra (prlimit ...), by its full path

 private:
  std::filesystem::path base_;
};

// quorra on a pseudo-terminal of 80 x 25: keys in, everything it wrote out.
class PtyShell {
 public:
  PtyShell(const ShellDrives& drives, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv = {QUORRA_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : drives.Environment()) envStrings.push_back(name + "=" + value);
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string cwd = drives.Host("C");
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      ADD_FAILURE() << "forkpty: " << std::strerror(errno);
      return;
    }
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(argp[0], argp.data(), envp.data());
      _exit(127);
    }
  }
  ~PtyShell() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyShell(const PtyShell&) = delete;
  PtyShell& operator=(const PtyShell&) = delete;

  pid_t Pid() const { return pid_; }
  void Send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) ADD_FAILURE() << "cannot type";
  }
  // Everything written so far, raw.
  const std::string& Output() const { return output_; }
  // Reads until `text` has appeared after `from` in the output; false at the end or in time.
  bool WaitFor(const std::string& text, std::size_t from = 0, std::chrono::seconds timeout = GIVE_UP) {
    const auto deadline = Clock::now() + timeout;
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() >= deadline || !ReadSome(deadline)) return false;
    }
    return true;
  }
  // Waits until the terminal's modes (read through the master side) are as `ready` wants them.
  template <typename Ready>
  bool WaitForModes(Ready ready, std::chrono::seconds timeout = GIVE_UP) {
    const auto deadline = Clock::now() + timeout;
    for (termios modes{}; Clock::now() < deadline; ReadSome(Clock::now() + std::chrono::milliseconds(10))) {
      if (tcgetattr(master_, &modes) == 0 && ready(modes)) return true;
    }
    return false;
  }
  // Waits for the end; its exit status (128 + n for signal n), -1 when it did not end.
  int WaitExit(std::chrono::seconds timeout = GIVE_UP) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        while (ReadSome(Clock::now() + std::chrono::milliseconds(50))) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ReadSome(Clock::now() + std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  bool ReadSome(Clock::time_point deadline) {
    pollfd p{master_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return !(p.revents & (POLLHUP | POLLERR));
    char buffer[8192];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  std::string output_;
};

}  // namespace shell_test
