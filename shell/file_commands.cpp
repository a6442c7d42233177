// The file commands: COPY (wildcards, into folders, concatenation, the devices), DEL, REN with
// wildcards, MD, RD and TYPE, with DOS's messages for their failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "shell/file_paths.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr char CTRL_Z = 0x1A;
constexpr std::size_t COPY_BUFFER = 64 * 1024;

constexpr const char* RENAME_FAILED = "Duplicate file name or file not found";
constexpr const char* DELETE_ALL_WARNING = "All files in directory will be deleted!";
constexpr const char* DELETE_ALL_QUESTION = "Are you sure (Y/N)?";

std::string CopiedText(std::size_t count) {
  char text[64];
  std::snprintf(text, sizeof text, "%9zu file(s) copied", count);
  return text;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies all of `in` to `out`; with `stopAtCtrlZ` (text from the keyboard) the data ends at
// a Ctrl-Z. 0 or the host errno (EINTR after Ctrl-C).
int Pump(int in, int out, bool stopAtCtrlZ) {
  std::vector<char> buffer(COPY_BUFFER);
  for (;;) {
    if (interruptPending) return EINTR;  // Ctrl-C stops the command
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    std::size_t size = static_cast<std::size_t>(got);
    bool end = false;
    if (stopAtCtrlZ) {
      for (std::size_t i = 0; i < size; ++i) {
        if (buffer[i] == CTRL_Z) {
          size = i;
          end = true;
          break;
        }
      }
    }
    if (!WriteAll(out, buffer.data(), size)) return errno != 0 ? errno : EIO;
    if (end) return 0;
  }
}

struct CopySource {
  std::string hostPath;  // empty: the keyboard (CON)
  std::string shown;     // the name COPY prints for a wildcard source
  std::string name;      // the bare name, for a target folder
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

// Writes the sources one after the other into `destination`: into a new file beside it that
// takes its place when complete, so that a failed copy leaves the old file whole. The new file
// is executable where the first source is. 0 or the run-time error number.
int WriteCopy(const ShellState& state, const std::vector<const CopySource*>& sources, const std::string& destination) {
  struct stat old {};
  if (stat(destination.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode) || (old.st_mode & 0222) == 0) return platform::err::ACCESS_DENIED;
  }
  std::string temporary = ParentFolder(destination) + "/.quorra-copy-XXXXXX";
  const int out = mkostemp(temporary.data(), O_CLOEXEC);
  if (out < 0) return platform::ErrorNumberFromErrno(errno);
  mode_t executable = 0;
  int error = 0;
  for (std::size_t i = 0; i < sources.size() && error == 0; ++i) {
    const CopySource& source = *sources[i];
    const int in = source.hostPath.empty() ? 0 : open(source.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      error = platform::ErrorNumberFromErrno(errno);
      break;
    }
    struct stat info {};
    if (i == 0 && in != 0 && fstat(in, &info) == 0) executable = info.st_mode & 0111;
    if (const int pumped = Pump(in, out, in == 0); pumped != 0) error = platform::ErrorNumberFromErrno(pumped);
    if (in != 0) close(in);
  }
  if (error == 0 && fchmod(out, (0666 | executable) & ~state.fileMask) != 0) {
    error = platform::ErrorNumberFromErrno(errno);
  }
  if (close(out) != 0 && error == 0) error = platform::ErrorNumberFromErrno(errno);
  if (error == 0 && rename(temporary.c_str(), destination.c_str()) != 0) error = platform::ErrorNumberFromErrno(errno);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

// The file names a wildcard source stands for, as COPY, DEL and REN find them; false with
// DOS's message printed when its folder is not there.
bool MatchingFiles(ShellState& state, const std::string& folderText, const std::string& pattern,
                   std::vector<std::string>& names) {
  try {
    struct stat info {};
    const std::string folder = state.dos->HostPath(folderText.empty() ? "." : folderText);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      PrintLine(ErrorMessage(platform::err::PATH_NOT_FOUND));
      return false;
    }
    for (std::string name = state.dos->FindFirst(folderText + pattern); !name.empty(); name = state.dos->FindNext()) {
      names.push_back(name);
    }
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return false;
  }
  return true;
}

// The arguments of a file command without its switches; false, with DOS's message printed,
// when there are fewer than `least` or more than `most`, or a switch other than `allowed`.
bool PathArguments(std::string_view tail, std::size_t least, std::size_t most, std::initializer_list<const char*> allowed,
                   std::vector<std::string>& paths, std::vector<std::string>* switches = nullptr) {
  for (const Argument& argument : SplitBuiltinArguments(tail)) {
    if (!argument.quoted && !argument.text.empty() && argument.text.front() == '/') {
      bool known = false;
      for (const char* name : allowed) known = known || EqualNoCase(argument.text, name);
      if (!known) {
        PrintLine("Invalid switch - " + argument.text);
        return false;
      }
      if (switches != nullptr) switches->push_back(UpperCase(argument.text));
      continue;
    }
    paths.push_back(argument.text);
  }
  if (paths.size() < least) {
    PrintLine("Required parameter missing");
    return false;
  }
  if (paths.size() > most) {
    PrintLine("Too many parameters");
    return false;
  }
  return true;
}

bool IsNullTarget(std::string_view path) {
  for (const char* device : {"NUL", "PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"}) {
    if (IsDeviceName(path, device)) return true;
  }
  return false;
}

// The sources of COPY; false with the message printed.
bool CopySources(ShellState& state, const std::string& source, std::vector<CopySource>& sources, bool& several) {
  if (IsDeviceName(source, "CON")) {
    sources.push_back({"", "CON", "CON"});
    return true;
  }
  auto [folderText, pattern] = SplitFolder(source);
  try {
    if (!HasWildcard(pattern)) {
      // A folder stands for all the files in it.
      struct stat info {};
      if (stat(state.dos->HostPath(source).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        folderText = FolderText(source);
        pattern = "*.*";
      }
    }
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return false;
  }
  several = HasWildcard(pattern);
  std::vector<std::string> names;
  if (!MatchingFiles(state, folderText, pattern, names)) return false;
  for (const std::string& name : names) {
    sources.push_back({state.dos->HostPath(folderText + name), folderText + name, name});
  }
  if (sources.empty()) {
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
    if (IsDeviceName(text, "CON")) {
      target.kind = TargetKind::Console;
      return true;
    }
    if (IsNullTarget(text)) {
      target.kind = TargetKind::Null;
      return true;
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

std::string JoinHost(const std::string& folder, const std::string& name) {
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

}  // namespace

std::string ErrorMessage(int number) {
  namespace err = platform::err;
  switch (number) {
    case err::FILE_NOT_FOUND: return "File not found";
    case err::PATH_NOT_FOUND: return "Path not found";
    case err::INVALID_DRIVE: return "Invalid drive specification";
    case err::ACCESS_DENIED: case err::WRITE_PROTECTED: return "Access denied";
    case err::BAD_NAME: return "Invalid filename";
    case err::FILE_EXISTS: return "File exists";
    case err::DISK_FULL: return "Insufficient disk space";
    case err::DRIVE_NOT_READY: return "Drive not ready";
    default: return "General failure";
  }
}

bool IsDeviceName(std::string_view dosPath, std::string_view device) {
  while (!dosPath.empty() && dosPath.back() == ':') dosPath.remove_suffix(1);
  const std::size_t slash = dosPath.find_last_of("\\/:");
  std::string_view name = slash == std::string_view::npos ? dosPath : dosPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  return EqualNoCase(name, device);
}

void CopyCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 2, {"/Y", "/-Y", "/V", "/A", "/B"}, paths)) return;
  std::vector<CopySource> sources;
  bool several = false;
  CopyTarget target;
  if (!CopySources(state, paths[0], sources, several) || !TargetOf(state, paths.size() > 1 ? paths[1] : "", target)) {
    PrintLine(CopiedText(0));
    return;
  }
  // Several files onto one file: DOS joins them.
  if (target.kind == TargetKind::File && several) {
    std::vector<const CopySource*> joined;
    for (const CopySource& source : sources) {
      PrintLine(source.shown);
      if (SameFile(source.hostPath, target.host)) {
        PrintLine("Content of destination lost before copy");
        continue;
      }
      joined.push_back(&source);
    }
    const int error = joined.empty() ? 0 : WriteCopy(state, joined, target.host);
    if (error != 0) PrintLine(ErrorMessage(error));
    PrintLine(CopiedText(error == 0 && !joined.empty() ? 1 : 0));
    return;
  }
  std::size_t copied = 0;
  for (const CopySource& source : sources) {
    if (interruptPending) return;
    if (several) PrintLine(source.shown);
    std::string destination;
    switch (target.kind) {
      case TargetKind::Folder: destination = JoinHost(target.host, source.name); break;
      case TargetKind::Pattern: destination = JoinHost(target.host, MapWildcardName(target.pattern, source.name)); break;
      case TargetKind::File: destination = target.host; break;
      case TargetKind::Null: case TargetKind::Console: break;
    }
    if (target.kind == TargetKind::Null || target.kind == TargetKind::Console) {
      const int in = source.hostPath.empty() ? 0 : open(source.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0) {
        PrintLine(ErrorMessage(platform::ErrorNumberFromErrno(errno)));
        continue;
      }
      const int out = target.kind == TargetKind::Console ? (state.consoleOut >= 0 ? state.consoleOut : 1)
                                                         : open("/dev/null", O_WRONLY | O_CLOEXEC);
      const int error = Pump(in, out, in == 0);
      if (in != 0) close(in);
      if (target.kind == TargetKind::Null) close(out);
      if (error != 0) {
        PrintLine(ErrorMessage(platform::ErrorNumberFromErrno(error)));
        continue;
      }
      ++copied;
      continue;
    }
    if (!source.hostPath.empty() && SameFile(source.hostPath, destination)) {
      PrintLine("File cannot be copied onto itself");
      continue;
    }
    if (const int error = WriteCopy(state, {&source}, destination); error != 0) {
      if (interruptPending) return;
      PrintLine(ErrorMessage(error));
      continue;
    }
    ++copied;
  }
  PrintLine(CopiedText(copied));
}

void DeleteCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {"/Q"}, paths)) return;
  auto [folderText, pattern] = SplitFolder(paths[0]);
  try {
    struct stat info {};
    if (!HasWildcard(pattern) && stat(state.dos->HostPath(paths[0]).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      folderText = FolderText(paths[0]);
      pattern = "*.*";
    }
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return;
  }
  if (pattern == "*.*" || pattern == "*") {
    PrintLine(DELETE_ALL_WARNING);
    Print(DELETE_ALL_QUESTION);
    const auto answer = ReadAnswer();
    Print("\r\n");
    const std::string_view text = answer ? Trim(*answer) : std::string_view{};
    if (text.empty() || (text[0] != 'Y' && text[0] != 'y')) return;
  }
  std::vector<std::string> names;
  if (!MatchingFiles(state, folderText, pattern, names)) return;
  if (names.empty()) {
    PrintLine("File not found");
    return;
  }
  for (const std::string& name : names) {
    try {
      state.dos->Delete(folderText + name);
    } catch (const platform::DosError& error) {
      PrintLine(ErrorMessage(error.number));
    }
  }
}

void RenameCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 2, 2, {}, paths)) return;
  const std::string& newName = paths[1];
  if (newName.find_first_of("\\/:") != std::string::npos) {
    PrintLine("Invalid parameter");
    return;
  }
  const auto [folderText, pattern] = SplitFolder(paths[0]);
  std::vector<std::pair<std::string, std::string>> renames;  // old, new
  if (HasWildcard(pattern) || HasWildcard(newName)) {
    std::vector<std::string> names;
    if (!MatchingFiles(state, folderText, pattern, names)) return;
    for (const std::string& name : names) renames.emplace_back(name, MapWildcardName(newName, name));
    if (renames.empty()) {
      PrintLine(RENAME_FAILED);
      return;
    }
  } else {
    renames.emplace_back(pattern, newName);
  }
  for (const auto& [from, to] : renames) {
    try {
      state.dos->Rename(folderText + from, folderText + to);
    } catch (const platform::DosError& error) {
      const int n = error.number;
      const bool plain = n == platform::err::FILE_NOT_FOUND || n == platform::err::FILE_EXISTS ||
                         n == platform::err::BAD_NAME;
      PrintLine(plain ? RENAME_FAILED : ErrorMessage(n));
    }
  }
}

void MakeDirectoryCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {}, paths)) return;
  try {
    state.dos->MakeDirectory(paths[0]);
  } catch (const platform::DosError& error) {
    PrintLine(error.number == platform::err::INVALID_DRIVE ? "Invalid drive specification"
                                                            : "Unable to create directory");
  }
}

void RemoveDirectoryCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {}, paths)) return;
  try {
    state.dos->RemoveDirectory(paths[0]);
  } catch (const platform::DosError& error) {
    PrintLine(error.number == platform::err::INVALID_DRIVE ? "Invalid drive specification"
                                                            : "Invalid path, not directory,\r\nor directory not empty");
  }
}

void TypeCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {}, paths)) return;
  std::string host;
  try {
    host = state.dos->HostPath(paths[0]);
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number == platform::err::BAD_NAME ? platform::err::FILE_NOT_FOUND : error.number));
    return;
  }
  struct stat info {};
  if (stat(host.c_str(), &info) != 0) {
    PrintLine("File not found - " + paths[0]);
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    PrintLine("Access denied");
    return;
  }
  const int in = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    PrintLine(ErrorMessage(platform::ErrorNumberFromErrno(errno)));
    return;
  }
  Pump(in, 1, true);
  close(in);
}

}  // namespace shell
