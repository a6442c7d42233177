// One DOS program run in DOSBox: a configuration (passed with -conf alone, so DOSBox writes
// nothing of its own) that mounts the drives and a folder of the run's own, and a batch file
// there that goes to the directory, runs the program and writes its ERRORLEVEL to a file,
// since DOSBox itself always ends with status 0.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos/child_process.h"
#include "platform/dos/dosbox.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr std::size_t MAX_TAIL_CHARS = 126;  // the PSP's command tail, without its CR
constexpr std::size_t MAX_KEPT_BYTES = 1 << 20;
constexpr char LEVEL_FILE[] = "LEVEL.TXT";
constexpr char NO_FOLDER_FILE[] = "NOFOLDER.TXT";
constexpr char OUTPUT_FILE[] = "OUTPUT.TXT";
constexpr char BATCH_FILE[] = "RUN.BAT";
constexpr char CONFIGURATION_FILE[] = "dosbox.conf";
constexpr char LOG_FILE[] = "dosbox.log";
constexpr char LEVEL_VARIABLE[] = "QUORRAEL";

// DOSBox's batch files and [autoexec] replace %NAME%: a % of the text is written %%.
std::string BatchText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string DriveText(char letter) { return std::string(1, letter) + ":"; }

bool WriteFully(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool WriteFile(const std::string& path, std::string_view text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = WriteFully(fd, text);
  return close(fd) == 0 && written;
}

// A file of the run's folder that the program or DOSBox wrote: at most MAX_KEPT_BYTES of it.
std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text = ReadFromDescriptor(fd, MAX_KEPT_BYTES);
  close(fd);
  return text;
}

std::optional<int> LevelFrom(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  int level = 0;
  std::size_t digits = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') break;
    level = level * 10 + (c - '0');
    ++digits;
  }
  if (digits == 0 || digits > 3 || level > 255) return std::nullopt;
  return level;
}

// DOSBox's report of the error that ended it ("Exit to error: Can't init SDL ..."), if any.
std::string ErrorLine(std::string_view log) {
  constexpr std::string_view MARK = "Exit to error:";
  const std::size_t start = log.find(MARK);
  if (start == std::string_view::npos) return {};
  std::string_view line = log.substr(start + MARK.size());
  line = line.substr(0, line.find_first_of("\r\n"));
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return std::string(line);
}

}  // namespace

std::optional<std::string> DosboxTailProblem(std::string_view tail) {
  bool quoted = false;
  for (const char c : tail) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return "it holds a line end or another control character";
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '<' || c == '>' || c == '|')) return "DOSBox would take its < > or | for a redirection";
  }
  if (tail.size() > MAX_TAIL_CHARS) return "it is longer than DOS's 126 characters";
  return std::nullopt;
}

std::optional<std::string> DosboxFolderProblem(std::string_view folder) {
  for (const char c : folder) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"') return "its name holds a quote or a control character";
  }
  return std::nullopt;
}

std::vector<char> SpareDosboxDrives(const std::map<char, std::string>& drives) {
  std::vector<char> spare;
  for (char letter = 'Y'; letter >= 'D'; --letter) {
    if (!drives.contains(letter)) spare.push_back(letter);
  }
  return spare;
}

std::string DosboxConfiguration(const DosboxRun& run, char scratchDrive, std::string_view scratchFolder) {
  std::vector<std::string> lines = {"[sdl]", "fullscreen=false", "waitonerror=false"};
  // Through libcaca the terminal's keys arrive right only as characters.
  if (run.video == DosboxVideo::Caca) lines.push_back("usescancodes=false");
  if (!run.sound) lines.insert(lines.end(), {"[mixer]", "nosound=true", "[midi]", "mpu401=none", "mididevice=none"});
  lines.insert(lines.end(), {"[autoexec]", "@ECHO OFF"});
  auto mount = [&](char letter, std::string_view folder) {
    lines.push_back("MOUNT " + std::string(1, letter) + " \"" + BatchText(folder) + "\" >NUL");
  };
  for (const auto& [letter, folder] : run.drives) mount(letter, folder);
  const std::vector<char> spare = SpareDosboxDrives(run.drives);
  if (run.programFolder && spare.size() > 1) mount(spare[1], *run.programFolder);
  mount(scratchDrive, scratchFolder);
  lines.push_back(DriveText(scratchDrive) + "\\" + BATCH_FILE);
  return Lines(lines);
}

std::string DosboxBatch(const DosboxRun& run, char scratchDrive) {
  const std::string scratch = DriveText(scratchDrive) + "\\";
  std::vector<std::string> lines = {"@ECHO OFF"};
  if (run.video != DosboxVideo::None) lines.push_back("CLS");
  for (const auto& [letter, directory] : run.directories) {
    if (letter != run.currentDrive && directory != "\\") lines.push_back("CD " + DriveText(letter) + directory);
  }
  lines.push_back(DriveText(run.currentDrive));
  const auto current = run.directories.find(run.currentDrive);
  if (current != run.directories.end() && current->second != "\\") {
    // A directory DOSBox does not find under that name: the program is not started elsewhere.
    lines.push_back("IF NOT EXIST " + DriveText(run.currentDrive) + current->second + "\\NUL GOTO NOFOLDER");
    lines.push_back("CD " + current->second);
  }
  std::string program = run.program;
  if (run.programFolder) {
    const std::vector<char> spare = SpareDosboxDrives(run.drives);
    program = DriveText(spare.size() > 1 ? spare[1] : scratchDrive) + "\\" + run.program;
  }
  std::string tail = BatchText(run.tail);
  if (!tail.empty() && tail.front() != ' ' && tail.front() != '\t' && tail.front() != '/') tail.insert(0, " ");
  const std::string redirection = run.video == DosboxVideo::None ? "<NUL >" + scratch + OUTPUT_FILE + " " : "";
  lines.push_back(redirection + program + tail);
  for (int level = 0; level <= 255; ++level) {
    lines.push_back("IF ERRORLEVEL " + std::to_string(level) + " SET " + LEVEL_VARIABLE + "=" + std::to_string(level));
  }
  lines.push_back("ECHO %" + std::string(LEVEL_VARIABLE) + "%>" + scratch + LEVEL_FILE);
  lines.push_back("EXIT");
  lines.push_back(":NOFOLDER");
  lines.push_back("ECHO NOFOLDER>" + scratch + NO_FOLDER_FILE);
  lines.push_back("EXIT");
  return Lines(lines);
}

void PutTerminalBackAfterDosbox(int fd) {
  // The normal screen, the cursor, plain colours: what libcaca changes and a killed DOSBox
  // leaves behind.
  WriteFully(fd, "\x1b[?1049l\x1b[?25h\x1b[0m\r\n");
}

DosboxEnd RunDosbox(const DosboxRun& run) {
  DosboxEnd end;
  const std::vector<char> spare = SpareDosboxDrives(run.drives);
  if (spare.empty()) {
    end.setupError = "no drive letter is left for DOSBox";
    return end;
  }
  std::string folder = run.temporaryRoot + "/quorra-dosbox-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    end.setupError = std::strerror(errno);
    return end;
  }
  const std::string configuration = folder + "/" + CONFIGURATION_FILE;
  if (!WriteFile(configuration, DosboxConfiguration(run, spare[0], folder)) ||
      !WriteFile(folder + "/" + BATCH_FILE, DosboxBatch(run, spare[0]))) {
    end.setupError = std::strerror(errno);
  } else {
    std::vector<std::string> arguments = {run.binary, "-conf", configuration};
    for (const std::string& file : run.userConfigs) arguments.insert(arguments.end(), {"-conf", file});
    // DOSBox's own messages go to a log; through libcaca the terminal is its screen.
    const std::string log = folder + "/" + LOG_FILE;
    const ChildStreams streams{run.video == DosboxVideo::Caca ? "" : log, log};
    const ChildEnd child = RunChild(run.binary, std::move(arguments), run.environment, streams, run.childSignals);
    end.spawnError = child.spawnError;
    end.status = child.status;
    end.exitCode = LevelFrom(ReadFile(folder + "/" + LEVEL_FILE));
    end.folderMissing = ReadFile(folder + "/" + NO_FOLDER_FILE).has_value();
    if (run.video == DosboxVideo::None) end.output = ReadFile(folder + "/" + OUTPUT_FILE).value_or("");
    if (!end.exitCode) end.lastMessage = ErrorLine(ReadFile(log).value_or(""));
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return end;
}

}  // namespace platform
