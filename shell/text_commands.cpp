// The text filters: MORE (a screenful at a time), FIND (the lines with a text, or without it)
// and SORT (the lines in order), on files or on standard input, text up to a Ctrl-Z.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "shell/file_access.h"
#include "shell/file_paths.h"

namespace shell {
namespace {

constexpr char CTRL_Z = 0x1A;
constexpr std::size_t SCREEN_COLUMNS = 80;
constexpr std::size_t PAGE_ROWS = 24;  // the screen's 25 rows, one kept for "-- More --"
constexpr const char* MORE_TEXT = "-- More --";
constexpr const char* FIND_HEADER = "---------- ";
constexpr int FIND_FOUND = 0, FIND_NOT_FOUND = 1, FIND_FAILED = 2;

// The lines of a descriptor, up to CR LF, a lone CR or a lone LF; the text ends at a Ctrl-Z.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {}
  // False at the end (or after Ctrl-C).
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      if (pos_ == size_ && !Fill()) return !line.empty();
      const char c = buffer_[pos_++];
      if (skipLf_) {
        skipLf_ = false;
        if (c == '\n') continue;
      }
      if (c == CTRL_Z || (terminal_ && c == F6_SEQUENCE.front() && AtF6())) {
        ended_ = true;
        pos_ = size_;
        return !line.empty();
      }
      if (c == '\r' || c == '\n') {
        skipLf_ = c == '\r';
        return true;
      }
      line += c;
    }
  }

 private:
  bool Fill() {
    if (ended_ || interruptPending) return false;
    for (;;) {
      const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR && !interruptPending) continue;
      if (got <= 0) {
        ended_ = true;
        return false;
      }
      pos_ = 0;
      size_ = static_cast<std::size_t>(got);
      return true;
    }
  }

  // F6 from the terminal starts at the byte just taken: a line comes whole, F6 with it.
  bool AtF6() const {
    return std::string_view(buffer_.data() + pos_ - 1, size_ - pos_ + 1).starts_with(F6_SEQUENCE);
  }

  int fd_;
  bool terminal_;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0, size_ = 0;
  bool skipLf_ = false, ended_ = false;
};

// A text source named on the command line: a file or a device, open for reading; -1 with
// DOS's message printed when there is none.
int OpenText(ShellState& state, const std::string& name) {
  switch (DeviceOf(name)) {
    case Device::Null: return open("/dev/null", O_RDONLY | O_CLOEXEC);
    case Device::Console: return fcntl(ConsoleInput(state), F_DUPFD_CLOEXEC, 10);
    case Device::None: break;
  }
  int fd = -1, error = platform::err::FILE_NOT_FOUND;
  try {
    fd = OpenFileToRead(state.dos->HostPath(name), error);
  } catch (const platform::DosError&) {
    fd = -1;
  }
  // A FIFO, a device or a folder is no text to read: refused at once.
  if (fd < 0) PrintLine((error == platform::err::ACCESS_DENIED ? "Access denied - " : "File not found - ") + name);
  return fd;
}

// The files a name stands for: the name itself, or the files a wildcard matches.
std::vector<std::string> NamedFiles(ShellState& state, const std::string& name) {
  const auto [folder, pattern] = SplitFolder(name);
  if (!HasWildcard(pattern)) return {name};
  std::vector<std::string> names, files;
  if (MatchingFiles(state, folder, pattern, names)) {
    for (const std::string& file : names) files.push_back(folder + file);
  }
  if (files.empty()) PrintLine("File not found - " + name);
  return files;
}

// The switches (upper case) and the other arguments; false with the message printed when a
// switch is not one of `allowed` ("/+" stands for /+n).
bool SwitchesAndNames(std::string_view tail, std::initializer_list<const char*> allowed, std::vector<std::string>& switches,
                      std::vector<Argument>& names) {
  for (Argument& argument : SplitBuiltinArguments(tail)) {
    if (argument.quoted || argument.text.empty() || argument.text.front() != '/') {
      names.push_back(std::move(argument));
      continue;
    }
    const std::string option = UpperCase(argument.text);
    bool known = false;
    for (const std::string_view name : allowed) {
      known = known || option == name || (name == "/+" && option.starts_with("/+"));
    }
    if (!known) {
      PrintLine("Invalid switch - " + argument.text);
      return false;
    }
    switches.push_back(option);
  }
  return true;
}

bool Has(const std::vector<std::string>& switches, std::string_view option) {
  return std::find(switches.begin(), switches.end(), option) != switches.end();
}

// MORE: shows `fd` a screenful at a time; false when Ctrl-C stopped it.
bool ShowPaged(ShellState& state, int fd, std::size_t& rows) {
  LineReader reader(fd);
  std::string line;
  while (reader.Next(line)) {
    const std::size_t needed = std::max<std::size_t>(1, (line.size() + SCREEN_COLUMNS - 1) / SCREEN_COLUMNS);
    if (rows + needed > PAGE_ROWS) {
      Print(MORE_TEXT);
      const int key = ReadKey(ConsoleInput(state));
      Print("\r\n");
      if (key == INPUT_INTERRUPTED) return false;
      rows = 0;
    }
    PrintLine(line);
    rows += needed;
  }
  return !interruptPending;
}

struct FindOptions {
  std::string text;
  bool without = false, count = false, numbers = false, ignoreCase = false;
};

bool Contains(const FindOptions& options, const std::string& line) {
  if (!options.ignoreCase) return line.find(options.text) != std::string::npos;
  return UpperCase(line).find(UpperCase(options.text)) != std::string::npos;
}

// The lines of `fd` that FIND shows, after `header` (none for standard input); the number found.
std::size_t FindIn(int fd, const FindOptions& options, const std::optional<std::string>& header) {
  LineReader reader(fd);
  std::string line;
  std::size_t number = 0, found = 0;
  if (header && !options.count) PrintLine("\r\n" + std::string(FIND_HEADER) + *header);
  while (reader.Next(line)) {
    ++number;
    if (Contains(options, line) == options.without) continue;
    ++found;
    if (options.count) continue;
    PrintLine(options.numbers ? "[" + std::to_string(number) + "]" + line : line);
  }
  if (options.count) {
    PrintLine(header ? "\r\n" + std::string(FIND_HEADER) + *header + ": " + std::to_string(found) : std::to_string(found));
  }
  return found;
}

}  // namespace

void MoreCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> switches;
  std::vector<Argument> names;
  if (!SwitchesAndNames(tail, {}, switches, names)) return;
  std::size_t rows = 0;
  if (names.empty()) {
    const TerminalModes typed(0, CtrlZAsText);
    ShowPaged(state, 0, rows);
  }
  for (const Argument& name : names) {
    for (const std::string& file : NamedFiles(state, name.text)) {
      const int fd = OpenText(state, file);
      if (fd < 0) continue;
      const bool going = ShowPaged(state, fd, rows);
      close(fd);
      if (!going) return;
    }
  }
  state.errorLevel = 0;
}

void FindTextCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> switches;
  std::vector<Argument> names;
  if (!SwitchesAndNames(tail, {"/V", "/C", "/N", "/I"}, switches, names)) {
    state.errorLevel = FIND_FAILED;
    return;
  }
  if (names.empty() || !names.front().quoted) {
    PrintLine(names.empty() ? "FIND: Required parameter missing" : "FIND: Parameter format not correct");
    state.errorLevel = FIND_FAILED;
    return;
  }
  const FindOptions options{names.front().text, Has(switches, "/V"), Has(switches, "/C"), Has(switches, "/N"),
                            Has(switches, "/I")};
  std::size_t found = 0;
  bool failed = false;
  if (names.size() == 1) {
    const TerminalModes typed(0, CtrlZAsText);
    found = FindIn(0, options, std::nullopt);
  }
  for (std::size_t i = 1; i < names.size() && !interruptPending; ++i) {
    const std::vector<std::string> files = NamedFiles(state, names[i].text);
    failed = failed || files.empty();
    for (const std::string& file : files) {
      const int fd = OpenText(state, file);
      if (fd < 0) {
        failed = true;
        continue;
      }
      found += FindIn(fd, options, UpperCase(file));
      close(fd);
    }
  }
  state.errorLevel = found > 0 ? FIND_FOUND : failed ? FIND_FAILED : FIND_NOT_FOUND;
}

void SortCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> switches;
  std::vector<Argument> names;
  if (!SwitchesAndNames(tail, {"/R", "/+"}, switches, names)) return;
  if (names.size() > 1) {
    PrintLine("Too many parameters");
    return;
  }
  std::size_t column = 0;
  for (const std::string& option : switches) {
    if (!option.starts_with("/+")) continue;
    const std::string digits = option.substr(2);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(digits) == 0) {
      PrintLine("Invalid switch - " + option);
      return;
    }
    column = std::stoul(digits) - 1;
  }
  const int fd = names.empty() ? 0 : OpenText(state, names.front().text);
  if (fd < 0) return;
  // DOS compares without regard to case, from the column /+n names.
  std::vector<std::pair<std::string, std::string>> lines;  // key, line
  const TerminalModes typed(fd, CtrlZAsText);
  LineReader reader(fd);
  for (std::string line; reader.Next(line);) {
    lines.emplace_back(UpperCase(line.size() > column ? line.substr(column) : ""), line);
  }
  if (fd != 0) close(fd);
  if (interruptPending) return;
  const bool reverse = Has(switches, "/R");
  std::stable_sort(lines.begin(), lines.end(), [reverse](const auto& a, const auto& b) {
    return reverse ? b.first < a.first : a.first < b.first;
  });
  for (const auto& [key, line] : lines) PrintLine(line);
  state.errorLevel = 0;
}

}  // namespace shell
