// Directories handed between programs: the other drives' current directories given to a
// child in its environment, and the directories a program leaves behind when it ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string DosPathText(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += "\\" + part;
  return text.empty() ? "\\" : text;
}

// The handover file this program writes, open from its first write to its end: a program
// writes it at its start and again at its end, and one opening and one check of its kind do
// for both. Later writes go to the file that was checked, whatever stands under its name by
// then (the parent reads the one it made).
struct HandoverWriter {
  std::string path;
  int fd = -1;
  off_t length = -1;  // the file's length as this program left it or found it; -1: not known
};

HandoverWriter& Writer(const std::string& path) {
  static HandoverWriter writer;
  if (writer.fd >= 0 && writer.path == path) return writer;
  if (writer.fd >= 0) close(writer.fd);
  writer.path = path;
  // Only an existing regular file: the variable could name a device or a pipe, which the
  // non-blocking open refuses (a FIFO without a reader) or the check of its kind does.
  int error = 0;
  struct stat info {};
  writer.fd = OpenRegularFileNonBlocking(path, O_WRONLY | O_NOFOLLOW, error, info);
  writer.length = writer.fd >= 0 ? info.st_size : -1;
  return writer;
}

// Replaces the contents of the handover file that the environment names, if it exists. The
// text goes over what the file held and the rest is cut off after it (a parent hands the
// file over empty, so the first write seldom needs the cut), which a disk's file system
// does without writing the file out at once, as it does for a file emptied and written again.
void WriteHandover(const Environment& env, std::string_view text) {
  const auto file = env.Get(DIRECTORY_FILE_VARIABLE);
  if (!file || file->empty()) return;
  HandoverWriter& writer = Writer(*file);
  if (writer.fd < 0) return;
  off_t size = 0;
  while (!text.empty()) {
    const ssize_t written = pwrite(writer.fd, text.data(), text.size(), size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    size += written;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  // Between two writes of this program another may have written: the length is known only
  // from the opening until the first write.
  if (writer.length < 0 || writer.length > size) {
    while (ftruncate(writer.fd, size) != 0 && errno == EINTR) {
    }
  }
  writer.length = -1;
}

}  // namespace

void Dos::TakeDirectoryVariables() {
  const char current = CurrentDrive();
  for (const auto& [letter, folder] : drives_.Drives()) {
    if (letter == current) continue;
    const auto value = env_.Get(std::string(DIRECTORY_VARIABLE_PREFIX) + letter);
    if (!value || value->empty() || (value->front() != '\\' && value->front() != '/')) continue;
    DosPath path = ParseDosPath(*value);
    path.drive = letter;
    Resolved resolved;
    // A directory that has gone since is not taken: the drive starts at its root.
    if (TryResolve(path, resolved) == 0 && resolved.isDirectory) driveDirs_[letter] = DosPathText(resolved.parts);
  }
}

std::map<std::string, std::string> Dos::DirectoryVariables(std::string* asText) const {
  std::map<std::string, std::string> variables;
  const auto here = WorkingLocation();
  std::string text;
  if (here) {
    // "C:\UM" in upper case, as CurrentDirectory gives it.
    text += std::string{here->drive, ':'};
    for (const char c : here->dosPath) text += UpperAscii(c);
    text += "\n";
  }
  for (const auto& [letter, folder] : drives_.Drives()) {
    if (here && letter == here->drive) continue;
    std::vector<std::string> parts;
    DriveDirectory(letter, here, parts);
    const std::string path = DosPathText(parts);
    variables[std::string(DIRECTORY_VARIABLE_PREFIX) + letter] = path;
    text += std::string{letter, ':'} + path + "\n";
  }
  if (asText != nullptr) *asText = std::move(text);
  return variables;
}

std::string Dos::DirectoriesText() const {
  std::string text;
  DirectoryVariables(&text);
  return text;
}

void Dos::TakeDirectories(std::string_view text, std::optional<std::string_view> given) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 3 && line[1] == ':') lines.push_back(line);
    start = end + 1;
  }
  if (lines.empty()) return;
  // The directories the child was given, handed back as they were: nothing to change.
  std::string handed;
  for (const std::string& line : lines) handed += line + "\n";
  if (given ? handed == *given : handed == DirectoriesText()) return;
  try {
    ChangeDrive(UpperAscii(lines.front()[0]));
  } catch (const DosError&) {
    return;  // a drive this program does not have: everything stays as it was
  }
  // The current drive's line last, so that its change of the host directory comes after the
  // others have been noted for their drives.
  for (std::size_t i = lines.size(); i-- > 0;) {
    try {
      ChangeDirectory(lines[i]);
    } catch (const DosError&) {
    }
  }
}

void Dos::LeaveDirectories() const {
  std::string text = DirectoriesText();
  if (batchEndOnExit_) text += std::string(BATCH_END_LINE) + "\n";
  WriteHandover(env_, text);
}

void LeaveBatchEnd(const Environment& env) { WriteHandover(env, std::string(BATCH_END_LINE) + "\n"); }

}  // namespace platform
