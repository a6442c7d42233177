// COPY: one file or many (wildcards, a folder's files) into a folder, onto a name or a
// wildcard name; sources joined with + (or several onto one file) into one file, as text up
// to a Ctrl-Z unless /B says otherwise; the devices NUL and CON as sources and targets.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "shell/file_access.h"
#include "shell/file_paths.h"

namespace shell {
namespace {

constexpr char CTRL_Z = 0x1A;
constexpr const char* DESTINATION_LOST = "Content of destination lost before copy";

std::string CopiedText(std::size_t count) {
  char text[64];
  std::snprintf(text, sizeof text, "%9zu file(s) copied", count);
  return text;
}

// /A (text: up to the first Ctrl-Z, and a Ctrl-Z written at the end of a target) or /B
// (binary: all of it), when a switch says so.
enum class Mode { Unset, Text, Binary };

// A name of the command line: a source, or the target.
struct Operand {
  std::string text;
  Mode mode = Mode::Unset;
  bool joined = false;  // a + came before it
};

struct CopyLine {
  std::vector<Operand> sources;
  std::optional<Operand> target;
};

// The names, + signs and switches of COPY's line. A switch counts for the name before it and
// those after it; one before every name counts for them all. nullopt with DOS's message
// printed when the line is not in COPY's form.
std::optional<CopyLine> ParseCopyLine(std::string_view tail) {
  std::vector<Operand> operands;
  Mode mode = Mode::Unset;
  bool plus = false;
  std::string word;
  bool inWord = false, inQuotes = false, isSwitch = false;
  bool invalid = false;
  auto finish = [&] {
    if (!inWord) return;
    if (isSwitch) {
      const std::string name = UpperCase(word);
      if (name == "/A" || name == "/B") {
        mode = name == "/A" ? Mode::Text : Mode::Binary;
        if (!operands.empty()) operands.back().mode = mode;
      } else if (name != "/V" && name != "/Y" && name != "/-Y") {
        if (!invalid) PrintLine("Invalid switch - " + word);
        invalid = true;
      }
    } else {
      operands.push_back({word, mode, plus});
      plus = false;
    }
    word.clear();
    inWord = isSwitch = false;
  };
  for (const char c : tail) {
    if (c == '"') {
      inQuotes = !inQuotes;
      inWord = true;
      continue;
    }
    if (!inQuotes && (c == ' ' || c == '\t' || c == '+')) {
      finish();
      if (c == '+') plus = true;
      continue;
    }
    if (!inQuotes && c == '/') {
      finish();
      isSwitch = true;
    }
    word += c;
    inWord = true;
  }
  finish();
  if (invalid) return std::nullopt;
  CopyLine line;
  for (Operand& operand : operands) {
    if (line.target) {
      PrintLine("Too many parameters");
      return std::nullopt;
    }
    if (line.sources.empty() || operand.joined) {
      line.sources.push_back(std::move(operand));
    } else {
      line.target = std::move(operand);
    }
  }
  if (line.sources.empty()) {
    PrintLine("Required parameter missing");
    return std::nullopt;
  }
  return line;
}

struct CopySource {
  std::string hostPath;  // a file; empty for a device
  Device device = Device::None;
  std::string shown;     // the name COPY prints for it
  std::string name;      // the bare name, for a target folder
  Mode mode = Mode::Unset;
  bool matched = false;  // a wildcard's match, not a name of the command line
  bool text = false;     // read up to the first Ctrl-Z
};

enum class TargetKind { Folder, Pattern, File, Null, Console };

struct CopyTarget {
  TargetKind kind = TargetKind::Folder;
  std::string host;     // folder or file
  std::string pattern;  // for Pattern
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string ParentFolder(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

std::string JoinHost(const std::string& folder, const std::string& name) {
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

// Writes a source's data to `out`: a device's, or a regular file's (anything else is refused
// before it is read). 0 or the run-time error number.
int CopyInto(const ShellState& state, const CopySource& source, int out) {
  switch (source.device) {
    case Device::Null: return 0;
    case Device::Console: {
      const int error = CopyFromConsole(state, out);
      return error == 0 ? 0 : platform::ErrorNumberFromErrno(error);
    }
    case Device::None: break;
  }
  int error = 0;
  const int in = OpenFileToRead(source.hostPath, error);
  if (in < 0) return error;
  error = Pump(in, out, source.text);
  close(in);
  return error == 0 ? 0 : platform::ErrorNumberFromErrno(error);
}

// Where the text of a file ends: at its first Ctrl-Z, else at `size`.
off_t TextEnd(int fd, off_t size) {
  char buffer[4096];
  for (off_t at = 0; at < size;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == CTRL_Z) return at + i;
    }
    at += got;
  }
  return size;
}

// The sources after the first appended to the first, which is the target (COPY A+B, or a
// target that is another name or a hard link of A): A's data is never rewritten, only added to
// (a text A from its first Ctrl-Z on), so that no byte of it is lost even when the copy is
// interrupted; a copy that fails is cut back to where it began. 0 or the run-time error number.
int AppendCopy(const ShellState& state, const std::vector<const CopySource*>& sources, const std::string& target,
               bool textTarget) {
  int error = 0;
  const int out = OpenFile(target, O_RDWR, error);
  if (out < 0) return error;
  struct stat info {};
  if (fstat(out, &info) != 0) error = platform::ErrorNumberFromErrno(errno);
  const off_t start = error == 0 && sources[0]->text ? TextEnd(out, info.st_size) : info.st_size;
  if (error == 0 && lseek(out, start, SEEK_SET) < 0) error = platform::ErrorNumberFromErrno(errno);
  for (std::size_t i = 1; i < sources.size() && error == 0; ++i) error = CopyInto(state, *sources[i], out);
  if (error == 0 && textTarget && write(out, &CTRL_Z, 1) != 1) error = platform::ErrorNumberFromErrno(errno);
  if (error == 0) {
    const off_t end = lseek(out, 0, SEEK_CUR);
    if (end < info.st_size && ftruncate(out, end) != 0) error = platform::ErrorNumberFromErrno(errno);
  } else if (ftruncate(out, start) == 0 && start < info.st_size) {
    pwrite(out, &CTRL_Z, 1, start);  // the text's end, as it was
  }
  if (close(out) != 0 && error == 0) error = platform::ErrorNumberFromErrno(errno);
  return error;
}

// Writes the sources one after the other into `destination`, with a Ctrl-Z after them for a
// text target: into a new file beside it that takes its place when complete, so that a failed
// copy leaves the old file whole. The new file is executable where the first source is. A
// target that is the first source is appended to. 0 or the run-time error number.
int WriteCopy(const ShellState& state, const std::vector<const CopySource*>& sources, const std::string& destination,
              bool textTarget) {
  // An existing target is followed through its links to the file it is, which must be a
  // regular file: a device, a pipe or a folder is never replaced, and a dangling link is not a
  // way to make a file somewhere else. A file with several hard links is written in place, so
  // that every link sees the copy: it is none of the sources (those are left out by Join), so
  // emptying it first loses none of their data.
  std::string target = destination;
  struct stat old {};
  bool inPlace = false;
  if (lstat(destination.c_str(), &old) == 0) {
    char* real = realpath(destination.c_str(), nullptr);
    if (real == nullptr) return platform::ErrorNumberFromErrno(errno);
    target = real;
    std::free(real);
    if (stat(target.c_str(), &old) != 0) return platform::ErrorNumberFromErrno(errno);
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) return platform::err::ACCESS_DENIED;
    if (!sources.empty() && sources[0]->device == Device::None && SameFile(sources[0]->hostPath, target)) {
      return AppendCopy(state, sources, target, textTarget);
    }
    inPlace = old.st_nlink > 1;
  }
  std::string temporary = ParentFolder(target) + "/.quorra-copy-XXXXXX";
  int error = 0;
  const int out = inPlace ? OpenFile(target, O_WRONLY | O_TRUNC, error) : mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) return error != 0 ? error : platform::ErrorNumberFromErrno(errno);
  mode_t executable = 0;
  struct stat first {};
  if (!sources.empty() && !sources[0]->hostPath.empty() && stat(sources[0]->hostPath.c_str(), &first) == 0) {
    executable = first.st_mode & 0111;
  }
  for (std::size_t i = 0; i < sources.size() && error == 0; ++i) error = CopyInto(state, *sources[i], out);
  if (error == 0 && textTarget && write(out, &CTRL_Z, 1) != 1) error = platform::ErrorNumberFromErrno(errno);
  if (error == 0 && !inPlace && fchmod(out, (0666 | executable) & ~state.fileMask) != 0) {
    error = platform::ErrorNumberFromErrno(errno);
  }
  if (close(out) != 0 && error == 0) error = platform::ErrorNumberFromErrno(errno);
  if (inPlace) return error;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = platform::ErrorNumberFromErrno(errno);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

// The files (or the device) a source names, added to `sources`. A name that matches nothing
// prints DOS's message unless `quietWhenNone` (a wildcard among sources joined with +).
// False when COPY stops.
bool AddSources(ShellState& state, const Operand& operand, bool quietWhenNone, std::vector<CopySource>& sources,
                bool& several) {
  const std::string& source = operand.text;
  if (const Device device = DeviceOf(source); device != Device::None) {
    sources.push_back({"", device, source, source, operand.mode});
    return true;
  }
  auto [folderText, pattern] = SplitFolder(source);
  try {
    if (!HasWildcard(pattern)) {
      // A folder stands for all the files in it; a FIFO, a device or a socket is no file to
      // read.
      struct stat info {};
      if (stat(state.dos->HostPath(source).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        folderText = FolderText(source);
        pattern = "*.*";
      } else if (info.st_mode != 0 && !S_ISREG(info.st_mode)) {
        PrintLine(ErrorMessage(platform::err::ACCESS_DENIED));
        return false;
      }
    }
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return false;
  }
  const bool wildcard = HasWildcard(pattern);
  several = several || wildcard;
  std::vector<std::string> names;
  if (!MatchingFiles(state, folderText, pattern, names)) return false;
  for (const std::string& name : names) {
    sources.push_back({state.dos->HostPath(folderText + name), Device::None, wildcard ? folderText + name : source, name,
                       operand.mode, wildcard});
  }
  if (names.empty() && !(wildcard && quietWhenNone)) {
    PrintLine("File not found - " + source);
    return false;
  }
  return true;
}

// The target of COPY; false with the message printed.
bool TargetOf(ShellState& state, const std::string& text, CopyTarget& target) {
  try {
    if (text.empty()) {
      target = {TargetKind::Folder, state.dos->HostPath("."), ""};
      return true;
    }
    switch (DeviceOf(text)) {
      case Device::Console: target.kind = TargetKind::Console; return true;
      case Device::Null: target.kind = TargetKind::Null; return true;
      case Device::None: break;
    }
    const auto [folderText, name] = SplitFolder(text);
    if (HasWildcard(name)) {
      target = {TargetKind::Pattern, state.dos->HostPath(folderText.empty() ? "." : folderText), name};
      return true;
    }
    const std::string host = state.dos->HostPath(text);
    struct stat info {};
    const bool folder = stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (name.empty() && !folder) {
      PrintLine("Invalid directory");
      return false;
    }
    target = {folder ? TargetKind::Folder : TargetKind::File, host, ""};
    return true;
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return false;
  }
}

// Where one source goes: the device a folder target turns a device source into, else the
// host file. The kind is Null or Console for a device.
TargetKind Destination(const CopyTarget& target, const CopySource& source, std::string& destination) {
  if (source.device != Device::None && target.kind == TargetKind::Folder) {
    return source.device == Device::Console ? TargetKind::Console : TargetKind::Null;
  }
  switch (target.kind) {
    case TargetKind::Folder: destination = JoinHost(target.host, source.name); break;
    case TargetKind::Pattern: destination = JoinHost(target.host, MapWildcardName(target.pattern, source.name)); break;
    case TargetKind::File: destination = target.host; break;
    case TargetKind::Null: case TargetKind::Console: break;
  }
  return target.kind;
}

// Writes sources to a device: CON shows them, the others swallow them. 0 or the run-time
// error number.
int CopyToDevice(const ShellState& state, const std::vector<const CopySource*>& sources, TargetKind kind) {
  const bool console = kind == TargetKind::Console;
  const int out = console ? (state.consoleOut >= 0 ? state.consoleOut : 1) : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (out < 0) return platform::ErrorNumberFromErrno(errno);
  int error = 0;
  for (std::size_t i = 0; i < sources.size() && error == 0; ++i) error = CopyInto(state, *sources[i], out);
  if (!console) close(out);
  return error;
}

// All the sources into one target: each name shown, the target itself among them only as the
// first one named (COPY A+B appends B to A), never as a wildcard's match (COPY *.TXT ALL.TXT
// made twice). The number of files made (0 or 1).
std::size_t Join(ShellState& state, const std::vector<CopySource>& sources, const CopyTarget& target, bool textTarget) {
  std::string destination;
  const TargetKind kind = Destination(target, sources.front(), destination);
  std::vector<const CopySource*> joined;
  for (const CopySource& source : sources) {
    PrintLine(source.shown);
    if (!destination.empty() && (!joined.empty() || source.matched) && SameFile(source.hostPath, destination)) {
      PrintLine(DESTINATION_LOST);
      continue;
    }
    joined.push_back(&source);
  }
  if (kind == TargetKind::Null || kind == TargetKind::Console) {
    const int error = CopyToDevice(state, joined, kind);
    if (error != 0) PrintLine(ErrorMessage(error));
    return error == 0 ? 1 : 0;
  }
  const int error = WriteCopy(state, joined, destination, textTarget);
  if (error != 0) PrintLine(ErrorMessage(error));
  return error == 0 ? 1 : 0;
}

}  // namespace

void CopyCommand(ShellState& state, std::string_view tail) {
  const std::optional<CopyLine> line = ParseCopyLine(tail);
  if (!line) return;
  const bool plusJoin = line->sources.size() > 1;
  std::vector<CopySource> sources;
  bool several = false;
  for (const Operand& operand : line->sources) {
    if (!AddSources(state, operand, plusJoin, sources, several)) {
      PrintLine(CopiedText(0));
      return;
    }
  }
  if (sources.empty()) {
    PrintLine("File not found - " + line->sources.front().text);
    PrintLine(CopiedText(0));
    return;
  }
  CopyTarget target;
  if (plusJoin && !line->target && sources.front().device == Device::None) {
    // Without a target the first source is the target: the others are appended to it.
    target = {TargetKind::File, sources.front().hostPath, ""};
  } else if (!TargetOf(state, line->target ? line->target->text : "", target)) {
    PrintLine(CopiedText(0));
    return;
  }
  // Files joined into one (with + or several onto one file) are text unless a switch says
  // otherwise; a plain copy is binary.
  const bool join = plusJoin || (several && target.kind == TargetKind::File);
  auto text = [join](Mode mode) { return mode == Mode::Text || (mode == Mode::Unset && join); };
  for (CopySource& source : sources) source.text = text(source.mode);
  const bool textTarget = text(line->target ? line->target->mode : line->sources.back().mode);
  if (join) {
    PrintLine(CopiedText(Join(state, sources, target, textTarget)));
    return;
  }
  std::size_t copied = 0;
  for (const CopySource& source : sources) {
    if (interruptPending) return;
    if (several) PrintLine(source.shown);
    std::string destination;
    const TargetKind kind = Destination(target, source, destination);
    if (kind == TargetKind::Null || kind == TargetKind::Console) {
      if (const int error = CopyToDevice(state, {&source}, kind); error != 0) {
        PrintLine(ErrorMessage(error));
        continue;
      }
      ++copied;
      continue;
    }
    if (!source.hostPath.empty() && SameFile(source.hostPath, destination)) {
      PrintLine("File cannot be copied onto itself");
      continue;
    }
    if (const int error = WriteCopy(state, {&source}, destination, textTarget); error != 0) {
      if (interruptPending) return;
      PrintLine(ErrorMessage(error));
      continue;
    }
    ++copied;
  }
  PrintLine(CopiedText(copied));
}

}  // namespace shell
