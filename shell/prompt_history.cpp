// The prompt's history: the lines typed, kept in memory while the interpreter runs (the menu's
// cycles included) and in $XDG_DATA_HOME/quorra/history between runs, the newest last.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr std::size_t MAX_HISTORY_LINES = 500;
constexpr const char* HISTORY_NAME = "/history";

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  int error = 0;
  struct stat info {};
  const int fd = platform::OpenRegularFileToRead(path, error, info, O_NOFOLLOW);
  if (fd < 0) return lines;
  const std::string text = platform::ReadFromDescriptor(fd);
  close(fd);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() > MAX_HISTORY_LINES) lines.erase(lines.begin(), lines.end() - MAX_HISTORY_LINES);
  return lines;
}

// The folders on the way to `folder`, made private to the user where they are new.
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// The file's lines with `line` after them, the oldest dropped beyond the cap, written to a new
// file that then takes the old one's place: another interpreter's lines are kept, and a file
// is never left half written.
void AppendToFile(const std::string& path, const std::string& line) {
  std::vector<std::string> lines = ReadLines(path);
  lines.push_back(line);
  if (lines.size() > MAX_HISTORY_LINES) lines.erase(lines.begin(), lines.end() - MAX_HISTORY_LINES);
  MakeFolders(path.substr(0, path.rfind('/')));
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  bool written = true;
  for (std::string_view rest = text; written && !rest.empty();) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    written = n > 0 || (n < 0 && errno == EINTR);
  }
  if (close(fd) != 0) written = false;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

void LoadHistory(ShellState& state, const platform::Environment& host) {
  state.historyFile = platform::DataFolder(host) + HISTORY_NAME;
  state.history = ReadLines(state.historyFile);
}

void RememberLine(ShellState& state, const std::string& line) {
  // Blank lines and a repeat of the line before are not kept, as DOSKEY users expect of a
  // shell's history.
  if (Trim(line).empty() || (!state.history.empty() && state.history.back() == line)) return;
  state.history.push_back(line);
  if (state.history.size() > MAX_HISTORY_LINES) state.history.erase(state.history.begin());
  if (!state.historyFile.empty()) AppendToFile(state.historyFile, line);
}

}  // namespace shell
