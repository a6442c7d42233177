// A DOS program run through DOSBox: the user's settings (QUORRA_DOSBOX, QUORRA_DOSBOX_VIDEO),
// the drives and directories in DOSBox's names, the command tail in code page 437, the line
// that says where the program shows, and its exit code as ERRORLEVEL.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos/dosbox.h"
#include "platform/text/cp437.h"
#include "shell/dos_program.h"
#include "shell/file_access.h"

namespace shell {
namespace {

constexpr int NOT_RUN_LEVEL = 255;
constexpr const char* DOSBOX_PACKAGE = "dosbox";
constexpr const char* USER_CONFIGURATION = "DOSBOX.CONF";

struct Settings {
  std::string binary;       // empty: none found
  std::string problem;      // why there is none
  platform::DosboxVideo video = platform::DosboxVideo::Window;
};

// QUORRA_DOSBOX (auto: the dosbox on the host's PATH; a path: that program) and
// QUORRA_DOSBOX_VIDEO (window, none, caca).
std::optional<Settings> ReadSettings(const ShellState& state, const std::string& program) {
  Settings settings;
  const std::string video = state.env.Get("QUORRA_DOSBOX_VIDEO").value_or("window");
  if (video == "none") {
    settings.video = platform::DosboxVideo::None;
  } else if (video == "caca") {
    settings.video = platform::DosboxVideo::Caca;
  } else if (video != "window" && !video.empty()) {
    PrintError(program + " was not run: QUORRA_DOSBOX_VIDEO is window, none or caca, not " + video);
    return std::nullopt;
  }
  const std::string choice = state.env.Get("QUORRA_DOSBOX").value_or("auto");
  if (choice != "auto" && !choice.empty()) {
    if (IsExecutableFile(choice)) {
      settings.binary = choice;
    } else {
      settings.problem = program + " was not run: QUORRA_DOSBOX names " + choice + ", which is no program";
    }
    return settings;
  }
  const std::string searchPath = state.hostSearchPath.value_or("");
  std::string_view path = searchPath;
  while (settings.binary.empty() && !path.empty()) {
    const std::size_t end = std::min(path.find(':'), path.size());
    const std::string folder(path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
    if (!folder.empty() && folder.front() == '/' && IsExecutableFile(folder + "/dosbox")) settings.binary = folder + "/dosbox";
  }
  if (settings.binary.empty()) {
    settings.problem = program + " is a DOS program and was not run: it needs DOSBox (install the Debian package " +
                       DOSBOX_PACKAGE + ")";
  }
  return settings;
}

bool HasDesktop(const ShellState& state) {
  return !state.env.Get("DISPLAY").value_or("").empty() || !state.env.Get("WAYLAND_DISPLAY").value_or("").empty();
}

// The user's text as a DOS program reads it: UTF-8 characters as their code page 437 bytes
// (bytes that are no UTF-8 are code page 437 already); nullopt for a character it lacks.
std::optional<std::string> DosBytes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += text[i++];
      continue;
    }
    if (length == 1) {
      out += text[i];
    } else if (const auto byte = platform::UnicodeToCp437(c)) {
      out += static_cast<char>(*byte);
    } else {
      return std::nullopt;
    }
    i += length;
  }
  return out;
}

// What a DOS program wrote, for the host: code page 437 bytes above 127 as UTF-8.
std::string HostText(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += platform::Cp437Utf8(byte);
    }
  }
  return out;
}

// DOSBOX.CONF (in any case) in the program's folder.
std::vector<std::string> UserConfigurations(const std::string& programFolder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(programFolder, ec)) {
    if (EqualNoCase(entry.path().filename().string(), USER_CONFIGURATION) && entry.is_regular_file(ec)) {
      return {entry.path().string()};
    }
  }
  return {};
}

std::string FileName(const std::string& hostPath) { return hostPath.substr(hostPath.find_last_of('/') + 1); }

// The drives, their directories and the program in DOSBox's names; false (with the line
// said) where the program would not start in the interpreter's own directory.
bool DescribeDrives(const ShellState& state, const std::string& hostPath, const std::string& program,
                    platform::DosboxRun& run) {
  const platform::DriveMap& drives = state.dos->Drives();
  for (const auto& [letter, folder] : drives.Drives()) {
    if (const auto problem = platform::DosboxFolderProblem(folder)) {
      PrintError(program + " was not run: drive " + std::string(1, letter) + ": cannot be mounted in DOSBox: " + *problem);
      return false;
    }
    run.drives[letter] = folder;
    std::optional<std::string> directory;
    try {
      directory = platform::DosboxPath(folder, state.dos->HostPath(state.dos->CurrentDirectory(letter)));
    } catch (const platform::DosError&) {
    }
    if (letter == run.currentDrive && !directory) {
      PrintError(program + " was not run: DOSBox has no DOS name it is sure to give a folder of " +
                 state.dos->CurrentDirectory() + " (give its folders names of 8.3 characters)");
      return false;
    }
    // Another drive whose directory DOSBox cannot name stays at its root.
    run.directories[letter] = directory.value_or("\\");
  }
  const std::string folder = hostPath.substr(0, hostPath.find_last_of('/'));
  if (const auto location = drives.Locate(hostPath)) {
    const auto dosPath = platform::DosboxPath(*drives.Folder(location->drive), hostPath);
    if (!dosPath) {
      PrintError(program + " was not run: DOSBox has no DOS name it is sure to give " + hostPath +
                 " (give it and its folders names of 8.3 characters)");
      return false;
    }
    run.program = std::string(1, location->drive) + ":" + *dosPath;
    return true;
  }
  // A program outside the drives gets a drive of its own.
  const auto name = platform::DosboxName(folder, FileName(hostPath));
  if (!name || platform::DosboxFolderProblem(folder) || platform::SpareDosboxDrives(run.drives).size() < 2) {
    PrintError(program + " was not run: DOSBox cannot reach " + hostPath);
    return false;
  }
  run.program = *name;
  run.programFolder = folder;
  return true;
}

// Whether the host has a sound device DOSBox's SDL can open: ALSA's devices, or a PulseAudio
// or PipeWire server.
bool HasSoundOutput(const ShellState& state) {
  if (access("/dev/snd", F_OK) == 0 || state.env.Get("PULSE_SERVER")) return true;
  const std::string runtime = state.env.Get("XDG_RUNTIME_DIR").value_or("");
  return !runtime.empty() && (access((runtime + "/pulse/native").c_str(), F_OK) == 0 ||
                              access((runtime + "/pipewire-0").c_str(), F_OK) == 0);
}

std::vector<std::string> DosboxEnvironment(const ShellState& state, platform::DosboxVideo video) {
  platform::Environment env;
  for (const std::string& variable : ChildEnvironment(state)) {
    const std::size_t equals = variable.find('=');
    env.Set(variable.substr(0, equals), variable.substr(equals + 1));
  }
  switch (video) {
    case platform::DosboxVideo::None:
      env.Set("SDL_VIDEODRIVER", "dummy");
      break;
    case platform::DosboxVideo::Caca:
      env.Set("SDL_VIDEODRIVER", "caca");
      // In the terminal, also where a desktop would give libcaca a window of its own.
      if (!env.Get("CACA_DRIVER")) env.Set("CACA_DRIVER", "ncurses");
      break;
    case platform::DosboxVideo::Window:
      // Never libcaca's picture in the terminal in place of a window that cannot open.
      if (!env.Get("SDL_VIDEODRIVER")) env.Set("SDL_VIDEODRIVER", "x11");
      break;
  }
  if (!HasSoundOutput(state) && !env.Get("SDL_AUDIODRIVER")) env.Set("SDL_AUDIODRIVER", "dummy");
  return env.ToStrings();
}

}  // namespace

void RunDosProgram(ShellState& state, const std::string& hostPath, std::string_view tail) {
  const std::string program = UpperCase(FileName(hostPath));
  const std::optional<Settings> settings = ReadSettings(state, program);
  if (!settings) {
    state.errorLevel = NOT_RUN_LEVEL;
    return;
  }
  auto notRun = [&](const std::string& line) {
    PrintError(line);
    state.errorLevel = NOT_RUN_LEVEL;
  };
  if (settings->binary.empty()) return notRun(settings->problem);
  if (settings->video == platform::DosboxVideo::Window && !HasDesktop(state)) {
    return notRun(program + " is a DOS program: its screen needs a desktop (DISPLAY); to run it without a screen, " +
                  "set QUORRA_DOSBOX_VIDEO=none");
  }
  platform::DosboxRun run;
  run.binary = settings->binary;
  run.video = settings->video;
  run.sound = settings->video != platform::DosboxVideo::None;
  const std::optional<std::string> bytes = DosBytes(tail);
  if (!bytes) return notRun(program + " was not run: its command line holds a character DOS does not have");
  if (const auto problem = platform::DosboxTailProblem(*bytes)) {
    return notRun(program + " was not run: its command line cannot go to DOSBox as written: " + *problem);
  }
  run.tail = *bytes;
  run.currentDrive = state.dos->CurrentDrive();
  if (!DescribeDrives(state, hostPath, program, run)) {
    state.errorLevel = NOT_RUN_LEVEL;
    return;
  }
  run.userConfigs = UserConfigurations(hostPath.substr(0, hostPath.find_last_of('/')));
  run.environment = DosboxEnvironment(state, run.video);
  run.temporaryRoot = state.env.Get("TMPDIR").value_or("/tmp");
  if (run.temporaryRoot.empty() || run.temporaryRoot.front() != '/') run.temporaryRoot = "/tmp";
  // On the terminal, also where the output is redirected: the program's output is in the window.
  if (run.video == platform::DosboxVideo::Window) PrintError(program + " is running in DOSBox's window");

  TerminalForChild(state);
  run.childSignals = state.childSignals;
  const ChildInterrupts interrupts;
  const platform::DosboxEnd end = platform::RunDosbox(run);
  if (end.spawnError == 0 && end.setupError.empty()) interrupts.Ended(end.status);
  RestoreTerminal(state);
  if (run.video == platform::DosboxVideo::Caca && state.terminal.fd >= 0) platform::PutTerminalBackAfterDosbox(state.terminal.fd);

  if (!end.setupError.empty()) return notRun(program + " was not run: " + end.setupError);
  if (end.spawnError != 0) return notRun(program + " was not run: " + run.binary + ": " + std::strerror(end.spawnError));
  if (!end.output.empty()) Print(HostText(end.output));
  if (end.folderMissing) return notRun(program + " was not run: DOSBox did not find " + state.dos->CurrentDirectory());
  if (!end.exitCode) {
    const std::string why = end.lastMessage.empty() ? "" : " (" + end.lastMessage + ")";
    return notRun("DOSBox ended before " + program + " did" + why);
  }
  state.errorLevel = *end.exitCode;
}

}  // namespace shell
