// Start-up time of the menu program, measured from outside: from process start on a pseudo-
// terminal (80 x 25) to the end of its first complete frame, then the program ended with Esc.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/pty_output.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The frame is complete when, after the marker, the output has paused this long: the presenter
// writes a frame in one go, and the next change (the clock) comes a second later at the soonest.
constexpr std::chrono::milliseconds FRAME_PAUSE{20};
constexpr std::chrono::seconds GIVE_UP{10};

// The banner of today's alarm stands on row 24, near the end of the first frame.
constexpr const char* MARKER = " ALARM: ";

void WriteDosLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << "\r\n";
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// A drive C: with home C:\UM and an alarm for today, so that start-up draws the banner.
class BenchDrive {
 public:
  BenchDrive() {
    std::string folder = (std::filesystem::temp_directory_path() / "quorra-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    base_ = std::filesystem::canonical(folder);
    std::filesystem::create_directories(base_ / "C" / "UM");
    std::filesystem::create_directories(base_ / "home");
    WriteDosLines(base_ / "C" / "QUORRAX.CFG", {"C:\\UM", "", ""});
    WriteDosLines(base_ / "C" / "UM" / "ALARMX.DAT", {TodayText(), "07:30", "07:30a", "ALARM", ""});
  }
  ~BenchDrive() {
    std::error_code ec;
    if (!base_.empty()) std::filesystem::remove_all(base_, ec);
  }
  bool Ok() const { return !base_.empty(); }
  std::filesystem::path Root() const { return base_ / "C"; }
  std::filesystem::path Home() const { return base_ / "home"; }

 private:
  std::filesystem::path base_;
};

struct Run {
  bool ok = false;
  std::string problem;
  SteadyClock::duration firstFrame{};
  std::size_t frameBytes = 0;
};

Run StartAndEnd(const BenchDrive& drive) {
  Run run;
  std::vector<std::string> env = {
      "TERM=xterm-256color",
      "LANG=C.UTF-8",
      "HOME=" + drive.Home().string(),
      "XDG_DATA_HOME=" + drive.Home().string(),
      "QUORRA_DRIVE_C=" + drive.Root().string(),
      "QUORRA_SOUND=off",
  };
  for (const char* name : {"PATH", "TZ"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string root = drive.Root().string();
  char program[] = QUORRAX_BINARY;
  char* argv[] = {program, nullptr};
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;

  const auto start = SteadyClock::now();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    run.problem = std::string("forkpty: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    if (chdir(root.c_str()) != 0) _exit(126);
    execve(program, argv, envp.data());
    _exit(127);
  }

  std::string output;
  std::size_t frameEnd = 0;
  SteadyClock::time_point lastOutput = start;
  bool alive = true;
  while (alive) {
    const std::size_t before = output.size();
    alive = ReadSome(master, output, FRAME_PAUSE);
    const auto now = SteadyClock::now();
    if (output.size() > before) {
      lastOutput = now;
      continue;
    }
    if (output.find(MARKER) != std::string::npos && now - lastOutput >= FRAME_PAUSE) {
      run.firstFrame = lastOutput - start;
      frameEnd = output.size();
      run.ok = true;
      break;
    }
    if (now - start > GIVE_UP) break;
  }
  if (!run.ok) run.problem = alive ? "no complete first frame in time" : "quorrax ended before its first frame";
  run.frameBytes = frameEnd;

  // End it as a user would, and wait for it.
  if (alive && write(master, "\x1b", 1) != 1) run.problem = "cannot send Esc";
  const auto endBy = SteadyClock::now() + GIVE_UP;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && SteadyClock::now() < endBy) {
    ReadSome(master, output, std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (run.ok) {
      run.ok = false;
      run.problem = "quorrax did not end on Esc";
    }
  }
  close(master);
  return run;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    BenchDrive drive;
    if (!drive.Ok()) {
      state.SkipWithError("cannot make a temporary drive");
      break;
    }
    const Run run = StartAndEnd(drive);
    if (!run.ok) {
      state.SkipWithError(run.problem.c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(run.firstFrame).count());
    bytes = run.frameBytes;
  }
  state.counters["first_frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
