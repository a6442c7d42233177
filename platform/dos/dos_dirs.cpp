// Directories: the current drive and the current directory of each drive, change, make and
// remove directory, rename and delete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"

namespace platform {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "C:\" for a root, else "C:\UM\DOCS", in upper case as DOS shows names.
std::string DirectoryText(char drive, const std::vector<std::string>& parts) {
  std::string text{UpperAscii(drive), ':'};
  if (parts.empty()) text += '\\';
  for (const std::string& part : parts) {
    text += '\\';
    text += part;
  }
  for (char& c : text) c = UpperAscii(c);
  return text;
}

std::string DosPathText(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += "\\" + part;
  return text.empty() ? "\\" : text;
}

// rename(2) that never replaces an existing entry, where the file system can promise that.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return rename(from.c_str(), to.c_str());
}

}  // namespace

std::string Dos::CurrentDirectory() const {
  const char drive = CurrentDrive();
  std::vector<std::string> parts;
  if (drive == 0 || !DriveDirectory(drive, parts)) return {};
  return DirectoryText(drive, parts);
}

std::string Dos::CurrentDirectory(char drive, const std::source_location& where) const {
  if (drive == 0) drive = CurrentDrive();
  std::vector<std::string> parts;
  if (drive == 0 || !DriveDirectory(drive, parts)) RaiseError(err::INVALID_DRIVE, where);
  return DirectoryText(drive, parts);
}

void Dos::ChangeDirectory(std::string_view path, const std::source_location& where) {
  const Resolved target = Resolve(path, where);
  if (!target.isDirectory) RaiseError(err::PATH_NOT_FOUND, where);
  const std::string before = HostWorkingDirectory();
  const auto here = drives_.Locate(before);
  if (!here || target.drive != here->drive) {
    driveDirs_[target.drive] = DosPathText(target.parts);
    return;
  }
  // The working directory's path holds no link: a name that is the same text leads to the same
  // folder, and the program is there already.
  if (target.hostPath == before) return;
  if (chdir(target.hostPath.c_str()) != 0) RaiseError(ErrorNumberFromErrno(errno), where);
  // A link to a folder outside every drive would leave the program nowhere: refused.
  if (!Located()) {
    if (chdir(before.c_str()) != 0) RaiseError(ErrorNumberFromErrno(errno), where);
    RaiseError(err::PATH_NOT_FOUND, where);
  }
}

void Dos::ChangeDrive(char drive, const std::source_location& where) {
  drive = UpperAscii(drive);
  const auto root = drives_.Folder(drive);
  if (!root) RaiseError(err::INVALID_DRIVE, where);
  const char current = CurrentDrive();
  if (drive == current) return;
  std::vector<std::string> parts;
  DriveDirectory(drive, parts);
  Resolved target;
  DosPath saved{drive, true, parts, false};
  // A saved directory that has gone since: the drive's root instead.
  if (TryResolve(saved, target) != 0 || !target.isDirectory) {
    if (const int error = TryResolve(DosPath{drive, true, {}, false}, target); error != 0) RaiseError(error, where);
  }
  const std::string before = HostWorkingDirectory();
  const auto location = drives_.Locate(before);
  if (chdir(target.hostPath.c_str()) != 0) RaiseError(ErrorNumberFromErrno(errno), where);
  if (current != 0 && location) driveDirs_[current] = location->dosPath;
  driveDirs_.erase(drive);
}

void Dos::MakeDirectory(std::string_view path, const std::source_location& where) {
  if (path.empty()) RaiseError(err::BAD_NAME, where);
  const Resolved target = Resolve(path, where);
  if (target.parts.empty() || target.exists) RaiseError(err::ACCESS_DENIED, where);
  // A device name never becomes a host folder.
  if (IsDeviceName(target.parts.back())) RaiseError(err::ACCESS_DENIED, where);
  if (mkdir(target.hostPath.c_str(), 0777) != 0) {
    RaiseError(errno == EEXIST ? err::ACCESS_DENIED : ErrorNumberFromErrno(errno), where);
  }
}

void Dos::RemoveDirectory(std::string_view path, const std::source_location& where) {
  if (path.empty()) RaiseError(err::BAD_NAME, where);
  const Resolved target = Resolve(path, where);
  if (!target.isDirectory) RaiseError(err::PATH_NOT_FOUND, where);
  // A drive's root and the current directory of a drive cannot go.
  std::vector<std::string> current;
  DriveDirectory(target.drive, current);
  if (target.parts.empty() || target.parts == current) RaiseError(err::ACCESS_DENIED, where);
  if (rmdir(target.hostPath.c_str()) != 0) {
    // Some file systems say EEXIST for a folder that is not empty.
    RaiseError(errno == EEXIST ? err::ACCESS_DENIED : ErrorNumberFromErrno(errno), where);
  }
}

void Dos::Rename(std::string_view oldPath, std::string_view newPath, const std::source_location& where) {
  if (oldPath.empty() || newPath.empty()) RaiseError(err::BAD_NAME, where);
  const Resolved from = Resolve(oldPath, where);
  const Resolved to = Resolve(newPath, where);
  if (!from.exists) RaiseError(err::FILE_NOT_FOUND, where);
  if (from.drive != to.drive) RaiseError(err::RENAME_ACROSS_DRIVES, where);
  if (from.parts.empty() || to.parts.empty()) RaiseError(err::ACCESS_DENIED, where);
  if (IsDeviceName(to.parts.back())) RaiseError(err::ACCESS_DENIED, where);
  std::string destination = to.hostPath;
  if (to.hostPath == from.hostPath) {
    // The same entry: only the case of its name changes, to the new name as spelled.
    const DosPath spelled = ParseDosPath(newPath);
    const std::string& name = spelled.parts.back();
    if (name == "." || name == ".." || name == from.parts.back()) RaiseError(err::FILE_EXISTS, where);
    destination = to.parentHost + (to.parentHost == "/" ? "" : "/") + name;
    if (rename(from.hostPath.c_str(), destination.c_str()) != 0) RaiseError(ErrorNumberFromErrno(errno), where);
    return;
  }
  if (to.exists) RaiseError(to.readOnly ? err::ACCESS_DENIED : err::FILE_EXISTS, where);
  if (RenameNoReplace(from.hostPath, destination) != 0) RaiseError(ErrorNumberFromErrno(errno), where);
}

void Dos::Delete(std::string_view path, const std::source_location& where) {
  if (path.empty()) RaiseError(err::BAD_NAME, where);
  const Resolved target = Resolve(path, where);
  if (target.parts.empty() || target.isDirectory) RaiseError(err::ACCESS_DENIED, where);
  if (!target.exists) RaiseError(err::FILE_NOT_FOUND, where);
  if (target.trailingSeparator) RaiseError(err::PATH_NOT_FOUND, where);
  if (target.readOnly) RaiseError(err::ACCESS_DENIED, where);
  if (unlink(target.hostPath.c_str()) != 0) RaiseError(ErrorNumberFromErrno(errno), where);
}

}  // namespace platform
