// The interpreter's start: "quorra /C line" runs one line; "quorra" alone boots C:, runs
// C:\AUTOEXEC.BAT (or, on the first run, the installer) and offers the prompt. The terminal,
// the signals and the end of the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/dos/stale_files.h"
#include "platform/dos/child_process.h"
#include "platform/program_options.h"
#include "shell/drive_refresh.h"
#include "shell/file_access.h"
#include "shell/shell.h"
#include "shell/shell_state.h"

namespace shell {

volatile sig_atomic_t interruptPending = 0;

namespace {

constexpr char BOOT_DRIVE = 'C';
constexpr const char* HANDOVER_PREFIX = "quorra-cwd-";
constexpr const char* SHARED_MEMORY_FOLDER = "/dev/shm";
constexpr const char* DEFAULT_DOS_PATH = "C:\\";
constexpr const char* BOOT_BATCH = "\\AUTOEXEC.BAT";
constexpr const char* DOS_PATH_VARIABLE = "QUORRA_PATH";
constexpr std::string_view USAGE =
    "Usage: quorra [/C line | /K line]\n"
    "Quorra's DOS-compatible command interpreter. Alone, it boots drive C: (it runs\n"
    "C:\\AUTOEXEC.BAT, or the installer on a drive without Quorra, then offers the prompt).\n"
    "\n"
    "  /C line    run the command line, then end with its ERRORLEVEL\n"
    "  /K line    run the command line, then stay at the prompt\n"
    "  /?, --help show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Type HELP at the prompt for the built-in commands; see quorra(1).\n";
// The first run: a boot drive without the root batch file gets the installer, started from the
// distribution folder as from a floppy in drive A:.
constexpr const char* ROOT_BATCH = "\\X.BAT";
constexpr const char* INSTALLER = "INSTALL.EXE";
constexpr const char* DISTRIBUTION_VARIABLE = "QUORRA_DIST";
constexpr const char* INSTALLED_HINT = "Type X to run Quorra.";

// What a termination signal must undo before the program goes: a signal handler can reach
// nothing else, so these few values are the program's one piece of global state.
struct SignalCleanup {
  int terminalFd = -1;
  termios saved{};
  char directoryFile[PATH_MAX] = "";
};
SignalCleanup signalCleanup;

// Each handler begins with SignalIsOurs: in a child between vfork and execve, which shares
// this program's memory, the signal does what its default does to the child and nothing here.
void OnInterrupt(int signalNumber) {
  if (platform::SignalIsOurs(signalNumber)) interruptPending = 1;
}

// Whether two sets of terminal modes are the same: flags, line discipline, control characters
// and speeds.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

void OnTermination(int signalNumber) {
  if (!platform::SignalIsOurs(signalNumber)) return;
  if (signalCleanup.terminalFd >= 0) tcsetattr(signalCleanup.terminalFd, TCSANOW, &signalCleanup.saved);
  if (signalCleanup.directoryFile[0] != '\0') unlink(signalCleanup.directoryFile);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// SIGQUIT, and SIGPIPE where it came ignored, are ignored here through a handler that does
// nothing: execve gives a child every handled signal at its default, where an ignored one
// would be reset in every child. A broken pipe still fails the write with EPIPE, and the
// calls a signal interrupts go on (SA_RESTART; the prompt's wait goes on after EINTR). The
// job-control signals stay ignored where they are: a handled SIGTTOU or SIGTTIN would stop
// nothing and make a background write or read to the terminal start over for ever.
void OnIgnoredHere(int signalNumber) { platform::SignalIsOurs(signalNumber); }

// The handled signals need no reset in a child (SignalIsOurs).
constexpr std::uint64_t SELF_CHECKING_SIGNALS = platform::SignalBit(SIGINT) | platform::SignalBit(SIGTERM) |
                                                platform::SignalBit(SIGHUP) | platform::SignalBit(SIGQUIT) |
                                                platform::SignalBit(SIGPIPE);

void InstallSignals() {
  platform::ServeSignalsInThisProcess();
  struct sigaction action {}, brokenPipe {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterrupt;  // no SA_RESTART: a read at the prompt ends with EINTR
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnTermination;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnIgnoredHere;
  action.sa_flags = SA_RESTART;
  sigaction(SIGQUIT, &action, nullptr);
  if (sigaction(SIGPIPE, nullptr, &brokenPipe) == 0 && brokenPipe.sa_handler == SIG_IGN) {
    sigaction(SIGPIPE, &action, nullptr);
  }
}

std::string SelfPath(const char* argv0) {
  for (const char* candidate : {"/proc/self/exe", argv0}) {
    if (candidate == nullptr) continue;
    if (char* real = realpath(candidate, nullptr)) {
      std::string path = real;
      std::free(real);
      return path;
    }
  }
  return argv0 != nullptr ? argv0 : "quorra";
}

void SaveTerminal(ShellState& state) {
  for (const int fd : {0, 1, 2}) {
    if (!isatty(fd)) continue;
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (copy < 0) continue;
    if (tcgetattr(copy, &state.terminal.saved) == 0) {
      state.terminal.fd = copy;
      signalCleanup.terminalFd = copy;
      signalCleanup.saved = state.terminal.saved;
      return;
    }
    close(copy);
  }
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where the handover file may live, in the order tried. It is emptied before every child and
// written by many, which costs milliseconds on a disk's file system (ext4 writes out a file
// emptied and written again) and microseconds in memory: the user's runtime folder
// (XDG_RUNTIME_DIR, in memory), TMPDIR as the user set it, the shared memory folder, /tmp.
std::vector<std::string> HandoverFolders() {
  std::vector<std::string> folders;
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* folder = std::getenv(variable);
    if (folder != nullptr && folder[0] == '/' && IsFolder(folder)) folders.emplace_back(folder);
  }
  if (IsFolder(SHARED_MEMORY_FOLDER)) folders.emplace_back(SHARED_MEMORY_FOLDER);
  folders.emplace_back("/tmp");
  return folders;
}

// The file children leave their directories in: private to this user, removed at the end; in
// the first folder where it can be made (a runtime folder inherited from another user is not).
void MakeDirectoryFile(ShellState& state) {
  int fd = -1;
  std::string name;
  for (const std::string& folder : HandoverFolders()) {
    // Named after this process, so that a later interpreter can clear it if a signal that
    // cannot be caught ends this one.
    platform::RemoveFilesOfDeadProcesses(folder, HANDOVER_PREFIX);
    name = folder + "/" + HANDOVER_PREFIX + std::to_string(getpid()) + "-XXXXXX";
    // Kept open: each child's directories are read with one call, and what stands under the
    // name later (a FIFO, a link) is never opened.
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) break;
  }
  if (fd < 0) return;
  state.directoryFd = fd;
  state.directoryFile = name;
  if (name.size() < sizeof signalCleanup.directoryFile) {
    std::memcpy(signalCleanup.directoryFile, name.c_str(), name.size() + 1);
  }
}

// The DOS environment: the host's, with PATH holding the DOS folders (QUORRA_PATH from a
// parent interpreter, else C:\) and the handover variables taken out.
void MakeDosEnvironment(ShellState& state, const platform::Environment& host) {
  state.env = host;
  state.hostSearchPath = host.Get("PATH");
  for (const auto& [name, value] : host.Vars()) {
    if (name.starts_with(platform::DIRECTORY_VARIABLE_PREFIX)) state.env.Unset(name);
  }
  state.env.Unset(std::string(platform::DIRECTORY_FILE_VARIABLE));
  state.env.Unset(DOS_PATH_VARIABLE);
  const auto dosPath = host.Get(DOS_PATH_VARIABLE);
  if (!dosPath) {
    state.env.Set("PATH", DEFAULT_DOS_PATH);
  } else if (dosPath->empty()) {
    state.env.Unset("PATH");
  } else {
    state.env.Set("PATH", *dosPath);
  }
  state.env.Set("COMSPEC", state.selfPath);
  for (const auto& [name, value] : state.env.Vars()) {
    if (name != UpperCase(name)) state.otherCaseNames.push_back(name);
  }
}

void Prompt(ShellState& state) {
  std::string line;
  while (!state.exitRequested) {
    interruptPending = 0;
    RestoreTerminal(state);
    const std::string prompt = state.echoOn ? PromptText(state) : "";
    if (state.echoOn) Print((state.clearedScreen ? "" : "\r\n") + prompt);
    const PromptRead read = ReadPromptLine(state, prompt, line);
    if (read == PromptRead::End) {
      Print("\r\n");
      break;
    }
    // Ctrl-C drops the line; the terminal has shown ^C.
    if (read == PromptRead::Interrupted) {
      state.clearedScreen = false;
      continue;
    }
    RunCommandLine(state, line);
  }
}

// Drives mapped to folders that are not there: a line for each on standard error, naming the
// variable, so that a mistyped folder is seen before a program fails on the drive.
void ReportMissingDrives(const platform::DriveMap& drives) {
  for (const auto& [letter, folder] : drives.Drives()) {
    if (letter == BOOT_DRIVE || IsFolder(folder)) continue;
    std::fprintf(stderr, "quorra: drive %c: is mapped to %s by %s, and that folder does not exist\n", letter,
                 platform::Visible(folder).c_str(), platform::DriveMap::VariableName(letter).c_str());
  }
}

// The distribution folder: QUORRA_DIST, else "dist" beside this program (the build folder),
// else ../lib/quorra/dist from its folder (an installed program in bin/; ../share/quorra/dist
// where an older version was installed).
std::string DistributionFolder(const ShellState& state, const platform::Environment& host) {
  if (auto folder = host.Get(DISTRIBUTION_VARIABLE); folder && !folder->empty()) return *folder;
  const std::size_t slash = state.selfPath.rfind('/');
  const std::string programFolder = slash == std::string::npos ? std::string(".") : state.selfPath.substr(0, slash);
  for (const char* candidate : {"/dist", "/../lib/quorra/dist", "/../share/quorra/dist"}) {
    if (IsFolder(programFolder + candidate)) return programFolder + candidate;
  }
  return programFolder + "/dist";
}

void RunBootBatch(ShellState& state) {
  if (const std::string host = state.dos->HostPath(BOOT_BATCH); access(host.c_str(), R_OK) == 0) {
    StartBatch(state, host, std::string(1, state.dos->CurrentDrive()) + ":" + BOOT_BATCH, "", false);
    RunBatches(state, 0);
  }
}

// Runs the installer from drive A: and comes back to the boot drive's root. True when the
// installer changed the boot drive's AUTOEXEC.BAT (the user let it add CALL X).
bool RunFirstInstallation(ShellState& state) {
  const char bootDrive = state.dos->CurrentDrive();
  // Looked up again afterwards: the installer may have created it, spelled its own way.
  const std::optional<std::string> before = ReadWholeFile(state.dos->HostPath(BOOT_BATCH));
  state.dos->ChangeDrive('A');
  state.dos->ChangeDirectory("A:\\");
  RunCommandLine(state, INSTALLER);
  state.dos->ChangeDrive(bootDrive);
  state.dos->ChangeDirectory(std::string(1, bootDrive) + ":\\");
  return ReadWholeFile(state.dos->HostPath(BOOT_BATCH)) != before;
}

// How the interpreter was started: booting, or a line to run (then the end or the prompt).
enum class Mode { Boot, Command, CommandThenPrompt };
struct Invocation {
  Mode mode = Mode::Boot;
  std::string line;
  std::string distribution;  // booting: the distribution folder the drive follows
};

// The command line. nullopt when the program ends at once, with `status`.
std::optional<Invocation> ParseArguments(int argc, char** argv, int& status) {
  Invocation invocation;
  if (argc < 2) return invocation;
  const std::string first = argv[1];
  if (first == "/?" || first == "--help" || first == "--version") {
    if (first == "--version") {
      platform::PrintVersion("quorra");
    } else {
      std::fwrite(USAGE.data(), 1, USAGE.size(), stdout);
    }
    status = 0;
    return std::nullopt;
  }
  const char option = first.size() >= 2 && first[0] == '/' ? static_cast<char>(first[1] & ~0x20) : 0;
  if (option != 'C' && option != 'K') {
    std::fprintf(stderr, "quorra: unknown argument '%s'\n", platform::Visible(first).c_str());
    std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
    status = 2;
    return std::nullopt;
  }
  invocation.mode = option == 'C' ? Mode::Command : Mode::CommandThenPrompt;
  invocation.line = first.substr(2);
  for (int i = 2; i < argc; ++i) invocation.line += (invocation.line.empty() ? "" : " ") + std::string(argv[i]);
  return invocation;
}

int Run(ShellState& state, const Invocation& invocation, bool firstRun) {
  try {
    if (invocation.mode != Mode::Boot) {
      RunCommandLine(state, invocation.line);
      if (invocation.mode == Mode::Command) return state.errorLevel;
    } else if (firstRun) {
      const bool bootsMenu = RunFirstInstallation(state);
      RefreshInstalledDrive(state, invocation.distribution, RefreshMode::Record);
      if (bootsMenu) {
        RunBootBatch(state);
      } else {
        RestoreTerminal(state);
        Print("\r\n" + std::string(INSTALLED_HINT) + "\r\n");
      }
    } else {
      RefreshInstalledDrive(state, invocation.distribution, RefreshMode::Update);
      RunBootBatch(state);
    }
    Prompt(state);
    return 0;
  } catch (const platform::DosError& error) {
    PrintError("Error " + std::to_string(error.number) + " at pgm-ctr: " + std::to_string(error.where));
    return error.number;
  }
}

}  // namespace

void ChildInterrupts::Ended(int waitStatus) const {
  interruptPending = before_ || (WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGINT) ? 1 : 0;
}

void RestoreTerminal(ShellState& state) {
  if (state.terminal.fd < 0) return;
  // Most children leave the modes as they found them: one look instead of setting them.
  termios now{};
  if ((tcgetattr(state.terminal.fd, &now) == 0 && SameModes(now, state.terminal.saved)) ||
      tcsetattr(state.terminal.fd, TCSADRAIN, &state.terminal.saved) == 0) {
    state.terminal.asSavedAt = TerminalModes::Changes();
  } else {
    state.terminal.asSavedAt.reset();
  }
}

void TerminalForChild(ShellState& state) {
  if (state.terminal.asSavedAt != TerminalModes::Changes()) RestoreTerminal(state);
  state.terminal.asSavedAt.reset();  // the child may change them
}

int Main(int argc, char** argv) {
  int status = 0;
  std::optional<Invocation> invocation = ParseArguments(argc, argv, status);
  if (!invocation) return status;
  const bool boot = invocation->mode == Mode::Boot;
  bool firstRun = false;

  ShellState state;
  state.fileMask = umask(022);
  umask(state.fileMask);
  state.selfPath = SelfPath(argc > 0 ? argv[0] : nullptr);
  platform::Environment host = platform::Environment::FromProcess();
  platform::DriveMap drives = platform::DriveMap::FromEnvironment(host);
  if (boot) {
    // Booting starts afresh: every drive at its root, C:\ current.
    const auto variables = host.Vars();
    for (const auto& [name, value] : variables) {
      if (name.starts_with(platform::DIRECTORY_VARIABLE_PREFIX)) host.Unset(name);
    }
    // The boot drive's folder is made when it is not there yet, mapped or not.
    if (!drives.CreateFolder(BOOT_DRIVE) || chdir(drives.Folder(BOOT_DRIVE)->c_str()) != 0) {
      std::fprintf(stderr, "quorra: cannot boot: the folder %s of drive %c: (%s) cannot be made or entered: %s\n",
                   platform::Visible(*drives.Folder(BOOT_DRIVE)).c_str(), BOOT_DRIVE,
                   platform::DriveMap::VariableName(BOOT_DRIVE).c_str(), std::strerror(errno));
      return 2;
    }
    ReportMissingDrives(drives);
    // No root batch file on the boot drive: Quorra is not installed there yet.
    invocation->distribution = DistributionFolder(state, host);
    if (platform::Dos probe(drives, host); access(probe.HostPath(ROOT_BATCH).c_str(), F_OK) != 0) {
      const std::string& distribution = invocation->distribution;
      if (drives.Folder('A')) {
        firstRun = true;
      } else if (IsFolder(distribution)) {
        drives.Map('A', distribution);
        firstRun = true;
      } else {
        std::fprintf(stderr, "quorra: Quorra is not installed on %c: and there is no distribution folder %s "
                             "(set %s) to install it from\n", BOOT_DRIVE, platform::Visible(distribution).c_str(),
                     DISTRIBUTION_VARIABLE);
      }
    }
  }
  // A line to run from a folder on no drive runs in the boot drive's root, as booting does.
  if (!boot && !platform::Dos(drives, host).Located() && drives.CreateFolder(BOOT_DRIVE)) {
    if (chdir(drives.Folder(BOOT_DRIVE)->c_str()) != 0) {
      std::fprintf(stderr, "quorra: the folder %s of drive %c: cannot be entered: %s\n",
                   drives.Folder(BOOT_DRIVE)->c_str(), BOOT_DRIVE, std::strerror(errno));
      return 2;
    }
  }
  state.dos = std::make_unique<platform::Dos>(std::move(drives), host);
  if (!state.dos->Located()) {
    std::string problem = "quorra: the current folder lies on no drive. The drives are:";
    for (const auto& [letter, folder] : state.dos->Drives().Drives()) problem += std::string(" ") + letter + ": " + platform::Visible(folder);
    std::fprintf(stderr, "%s. Start quorra in one of them, or map a drive with QUORRA_DRIVE_<letter>=<folder>.\n",
                 problem.c_str());
    return 2;
  }
  MakeDosEnvironment(state, host);
  if (invocation->mode != Mode::Command) LoadHistory(state, host);
  SaveTerminal(state);
  state.consoleIn = fcntl(0, F_DUPFD_CLOEXEC, 10);
  state.consoleOut = fcntl(1, F_DUPFD_CLOEXEC, 10);
  // A hang-up or a termination between making the directory file and installing the handlers
  // that remove it would leave the file behind: both wait until the handlers are in place.
  sigset_t endings, before;
  sigemptyset(&endings);
  sigaddset(&endings, SIGHUP);
  sigaddset(&endings, SIGTERM);
  sigprocmask(SIG_BLOCK, &endings, &before);
  MakeDirectoryFile(state);
  InstallSignals();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // No handler is set or taken away after this, nor the mask changed but for moments without a
  // child: the children's list holds from here on.
  state.childSignals = platform::SignalsForChildren(SELF_CHECKING_SIGNALS);

  status = Run(state, *invocation, firstRun);

  // DOS keeps the current directory when the interpreter ends too: a parent that asked for
  // it learns it.
  state.dos->LeaveDirectories();
  if (!state.directoryFile.empty()) unlink(state.directoryFile.c_str());
  if (state.directoryFd >= 0) close(state.directoryFd);
  RestoreTerminal(state);
  return status;
}

}  // namespace shell
