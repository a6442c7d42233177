// The batch cycle through the real interpreter, measured from outside on a pseudo-terminal of
// 80 x 25: from Enter on an entry whose only command is X to the menu's first full frame again;
// the menu program's start alone on the same drive, for the drawing and its sound cues; and the
// interpreter's memory after 10 and after 10,000 rounds with a stand-in for the menu program.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/pty_output.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A frame is complete when, after the marker, the output has paused this long: the program
// pauses only for its sound cues (a few milliseconds) and the clock (a second).
constexpr milliseconds FRAME_PAUSE{20};
constexpr std::chrono::seconds GIVE_UP{10};
constexpr const char* MARKER = "BACK";  // the one entry's title, drawn last
constexpr double TICKS_PER_SECOND = 18.20648;
constexpr int MEMORY_ROUNDS = 10000;

void WriteDosLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << "\r\n";
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// A drive C: as the installer leaves it, with a menu of one entry whose only command is X.
class BenchDrive {
 public:
  BenchDrive() {
    std::string folder = (std::filesystem::temp_directory_path() / "quorra-cycle-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    base_ = std::filesystem::canonical(folder);
    std::filesystem::create_directories(base_ / "C" / "UM");
    std::filesystem::create_directories(base_ / "home");
    WriteDosLines(base_ / "C" / "X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
    WriteDosLines(base_ / "C" / "QUORRAX.CFG", {"C:\\UM\\", ""});
    WriteDosLines(base_ / "C" / "AUTOEXEC.BAT", {"CALL X"});
    WriteDosLines(base_ / "C" / "UM" / "MENU.DAT", {"BACK,X"});
    WriteDosLines(base_ / "C" / "UM" / "ALARMX.DAT", {"01-01-2000", "07:30", "07:30a", "OFF", ""});
  }
  ~BenchDrive() {
    std::error_code ec;
    if (!base_.empty()) std::filesystem::remove_all(base_, ec);
  }
  bool Ok() const { return !base_.empty(); }
  std::filesystem::path Root() const { return base_ / "C"; }
  std::filesystem::path Home() const { return base_ / "home"; }
  std::filesystem::path SoundLog() const { return base_ / "sound.log"; }
  std::vector<std::string> Environment() const {
    std::vector<std::string> env = {
        "TERM=xterm-256color",
        "LANG=C.UTF-8",
        "HOME=" + Home().string(),
        "XDG_DATA_HOME=" + Home().string(),
        "TMPDIR=" + Home().string(),
        "QUORRA_DRIVE_C=" + Root().string(),
        "QUORRA_SOUND=log:" + SoundLog().string(),
    };
    for (const char* name : {"PATH", "TZ"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
  }

 private:
  std::filesystem::path base_;
};

// A program on a pseudo-terminal, its output collected.
class Pty {
 public:
  Pty(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::filesystem::path& folder) {
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : vars) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string cwd = folder.string();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    started = SteadyClock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(argp[0], argp.data(), envp.data());
      _exit(127);
    }
  }
  ~Pty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Ok() const { return pid_ > 0 && master_ >= 0; }
  bool Send(const std::string& keys) { return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()); }
  std::size_t Size() const { return output_.size(); }

  // When the last byte of the first full frame written after `from` arrived.
  std::optional<SteadyClock::time_point> WaitFrame(std::size_t from) {
    const auto giveUp = SteadyClock::now() + GIVE_UP;
    SteadyClock::time_point last = SteadyClock::now();
    while (SteadyClock::now() < giveUp) {
      const std::size_t before = output_.size();
      if (!ReadSome(FRAME_PAUSE)) return std::nullopt;
      const auto now = SteadyClock::now();
      if (output_.size() > before) {
        last = now;
        continue;
      }
      if (output_.find(MARKER, from) != std::string::npos && now - last >= FRAME_PAUSE) return last;
    }
    return std::nullopt;
  }
  // Waits for the end, reading meanwhile; false when it did not end in time.
  bool WaitExit(std::chrono::seconds timeout = GIVE_UP) {
    const auto giveUp = SteadyClock::now() + timeout;
    while (SteadyClock::now() < giveUp) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      ReadSome(milliseconds(10));
    }
    return false;
  }

  SteadyClock::time_point started;

 private:
  bool ReadSome(milliseconds wait) { return ::ReadSome(master_, output_, wait); }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

// The time a program waits for its sound cues, from the log of one run: a music string waits
// until the tones queued before it have played (counted as if drawing took no time).
double SoundWaitSeconds(const std::string& log) {
  std::istringstream lines(log);
  double queued = 0, waited = 0;
  for (std::string kind; lines >> kind;) {
    if (kind == "tone") {
      double hz = 0, ticks = 0;
      lines >> hz >> ticks;
      queued += std::max(1.0, std::round(ticks * 32)) / 32 / TICKS_PER_SECOND;
    } else if (kind == "music") {
      std::string text;
      lines >> text;
      waited += queued;
      queued = 0;
    }
  }
  return waited;
}

// The menu program started alone in its home folder: its time to the first full frame, and
// how much of it its sound cues took.
struct AloneRun {
  bool ok = false;
  double frameSeconds = 0;
  double soundSeconds = 0;
};
AloneRun StartMenuAlone(const BenchDrive& drive, const std::filesystem::path& program) {
  AloneRun run;
  std::filesystem::remove(drive.SoundLog());
  Pty pty({program.string()}, drive.Environment(), drive.Root() / "UM");
  if (!pty.Ok()) return run;
  const auto frame = pty.WaitFrame(0);
  if (!frame) return run;
  run.frameSeconds = std::chrono::duration<double>(*frame - pty.started).count();
  pty.Send("\x1b");
  run.ok = pty.WaitExit();
  run.soundSeconds = SoundWaitSeconds(ReadWhole(drive.SoundLog()));
  return run;
}

void InstallMenuProgram(const BenchDrive& drive) {
  const auto target = drive.Root() / "UM" / "QUORRAX.EXE";
  std::filesystem::copy_file(QUORRAX_BINARY, target, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(target, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

void BM_CycleEnterToFirstFrame(benchmark::State& state) {
  BenchDrive drive;
  if (!drive.Ok()) {
    state.SkipWithError("cannot make a temporary drive");
    return;
  }
  InstallMenuProgram(drive);
  const AloneRun alone = StartMenuAlone(drive, drive.Root() / "UM" / "QUORRAX.EXE");
  Pty shell({QUORRA_BINARY}, drive.Environment(), drive.Root());
  if (!alone.ok || !shell.Ok() || !shell.WaitFrame(0)) {
    state.SkipWithError("the menu did not come up");
    return;
  }
  double total = 0;
  int cycles = 0;
  for (auto _ : state) {
    const std::size_t from = shell.Size();
    const auto enter = SteadyClock::now();
    shell.Send("\r");
    const auto frame = shell.WaitFrame(from);
    if (!frame) {
      state.SkipWithError("no first frame after Enter");
      break;
    }
    const double seconds = std::chrono::duration<double>(*frame - enter).count();
    state.SetIterationTime(seconds);
    total += seconds;
    ++cycles;
  }
  shell.Send("\x1b");
  shell.WaitFrame(shell.Size());
  shell.Send("EXIT\r");
  shell.WaitExit();
  if (cycles == 0) return;
  const double cycle = total / cycles;
  state.counters["cycle_ms"] = cycle * 1e3;
  state.counters["sound_ms"] = alone.soundSeconds * 1e3;
  state.counters["cycle_minus_sound_ms"] = (cycle - alone.soundSeconds) * 1e3;
  state.counters["menu_start_alone_ms"] = alone.frameSeconds * 1e3;
  state.counters["interpreter_and_exit_ms"] = (cycle - alone.frameSeconds) * 1e3;
}
BENCHMARK(BM_CycleEnterToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// VmRSS in kB from a /proc/<pid>/status text.
double RssOf(const std::string& status) {
  const std::size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::strtod(status.c_str() + at + 6, nullptr);
}

void BM_InterpreterMemoryOverRounds(benchmark::State& state) {
  for (auto _ : state) {
    BenchDrive drive;
    if (!drive.Ok()) {
      state.SkipWithError("cannot make a temporary drive");
      break;
    }
    // The stand-in for the menu program: the shell's own commands only; it keeps the
    // interpreter's status after round 10 and after the last, and then ends the cycle.
    const std::string rounds = std::to_string(MEMORY_ROUNDS);
    const auto program = drive.Root() / "UM" / "QUORRAX.EXE";
    std::ofstream(program) << "#!/bin/sh\n"
                              "n=0; [ -f RUNS ] && read n < RUNS; n=$((n+1)); echo $n > RUNS\n"
                              "if [ $n -eq 10 ]; then while read l; do echo \"$l\"; done < /proc/$PPID/status > EARLY; fi\n"
                              "if [ $n -eq " << rounds << " ]; then\n"
                              "  while read l; do echo \"$l\"; done < /proc/$PPID/status > LATE\n"
                              "  printf '@ECHO OFF\\r\\ncls\\r\\n' > AUTOEXE.BAT\n"
                              "else\n"
                              "  printf '@ECHO OFF\\r\\nCLS\\r\\nX\\r\\n' > AUTOEXE.BAT\n"
                              "fi\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto start = SteadyClock::now();
    Pty shell({QUORRA_BINARY}, drive.Environment(), drive.Root());
    shell.Send("EXIT\r");
    if (!shell.WaitExit(std::chrono::seconds(120))) {
      state.SkipWithError("the rounds did not end");
      break;
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["rss_after_10_kB"] = RssOf(ReadWhole(drive.Root() / "UM" / "EARLY"));
    state.counters["rss_after_10000_kB"] = RssOf(ReadWhole(drive.Root() / "UM" / "LATE"));
    state.counters["round_ms"] = seconds * 1e3 / MEMORY_ROUNDS;
  }
}
BENCHMARK(BM_InterpreterMemoryOverRounds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
