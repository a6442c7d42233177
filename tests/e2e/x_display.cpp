// Xvfb on a display number of its own, and xdotool and import run against it.
#include "tests/e2e/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/e2e/tmux_session.h"

// Starts a private Xvfb and drives it through command line tools, each a separate process that
// finds the server by its DISPLAY variable. The constructor sets name_ and server_ together once
// the server's socket exists; Tool passes name_ on, and the destructor ends server_. Windows are
// found by polling xdotool until a deadline, while Pixel and SendKey go by the tools' exit status.
extern char** environ;

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Either trace counts: the socket of a running server, or a lock file, even one left behind.
bool DisplayInUse(int number) {
  const std::string n = std::to_string(number);
  return std::filesystem::exists("/tmp/.X11-unix/X" + n) || std::filesystem::exists("/tmp/.X" + n + "-lock");
}

}  // namespace

XDisplay::XDisplay() {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 10 && name_.empty(); ++attempt) {
    // The generator is unsigned, so the remainder is 0 to 49 and the number 50 to 99; a remainder
    // of 7 gives :57. A number in use costs one of the ten attempts.
    const int number = 50 + static_cast<int>(random() % 50);
    if (DisplayInUse(number)) continue;
    const std::string display = ":" + std::to_string(number);
    // argv below points into these strings, so they must stay unchanged until the spawn. With
    // -noreset the server keeps its state when its last client leaves, which happens after each
    // tool call.
    std::vector<std::string> args = {"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      ADD_FAILURE() << "cannot start Xvfb";
      // Another number would not help if the program cannot be started, so this returns with one
      // failure recorded.
      return;
    }
    // Up when its socket is there; another server that took the number first makes it end.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      // WNOHANG only asks. If the server has ended, this also reaps it, and pid becomes 0 so that
      // the code after the loop does not signal it; the next attempt takes another number.
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
        server_ = pid;
        name_ = display;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    // Still running but without a socket after 20 seconds: it is ended and reaped before the next
    // attempt.
    if (name_.empty() && pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  if (name_.empty()) ADD_FAILURE() << "no X display could be started";
}

XDisplay::~XDisplay() {
  // server_ is 0 if no server came up, and kill(0, ...) would signal the test's own process group.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::string XDisplay::Tool(const std::vector<std::string>& argv, int* status) const {
  const ProcessResult result = RunProcess(argv, {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"});
  if (status) *status = result.status;
  return result.out;
}

// Searches at least once, even with a timeout of zero. xdotool reads the title as a regular
// expression and prints one window id per line; the first line is returned.
std::optional<std::string> XDisplay::WaitForWindow(std::string_view title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const std::string found = Tool({"xdotool", "search", "--name", std::string(title)});
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool XDisplay::WaitForNoWindow(std::string_view title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (Tool({"xdotool", "search", "--name", std::string(title)}).empty()) return true;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// Leaves the picture at the path `screenshot`. convert gives each channel as 0 to 1, which is
// scaled to 255 and cut to a whole number: 0.5 becomes 127.
std::optional<Rgb> XDisplay::Pixel(const std::string& window, int x, int y, const std::string& screenshot) {
  int status = 0;
  Tool({"import", "-window", window, screenshot}, &status);
  if (status != 0) return std::nullopt;
  const std::string text = Tool({"convert", screenshot, "-format",
                                 "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.r)] "
                                 "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.g)] "
                                 "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.b)]",
                                 "info:"},
                                &status);
  Rgb rgb;
  if (status != 0 || std::sscanf(text.c_str(), "%d %d %d", &rgb.red, &rgb.green, &rgb.blue) != 3) return std::nullopt;
  return rgb;
}

bool XDisplay::SendKey(const std::string& window, std::string_view key) {
  int status = 0;
  // The key call names no window and so goes to whichever has the focus; --sync waits until the
  // focus has really moved.
  Tool({"xdotool", "windowfocus", "--sync", window}, &status);
  if (status != 0) return false;
  Tool({"xdotool", "key", std::string(key)}, &status);
  return status == 0;
}

}  // namespace e2e
