// The file commands DEL, REN with wildcards, MD, RD and TYPE, with DOS's messages for their
// failures and the devices, which are no files (COPY is in copy_command.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/file_access.h"
#include "shell/file_paths.h"

namespace shell {
namespace {

constexpr const char* RENAME_FAILED = "Duplicate file name or file not found";
constexpr const char* MAKE_DIRECTORY_FAILED = "Unable to create directory";
constexpr const char* REMOVE_DIRECTORY_FAILED = "Invalid path, not directory,\r\nor directory not empty";
constexpr const char* DELETE_ALL_WARNING = "All files in directory will be deleted!";
constexpr const char* DELETE_ALL_QUESTION = "Are you sure (Y/N)?";

}  // namespace

// Works in three steps: a folder given by name is turned into "all its files", deleting everything
// is confirmed, and then the matching names are collected and deleted one by one.
void DeleteCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {"/Q"}, paths)) return;
  if (DeviceOf(paths[0]) != Device::None) {
    PrintLine(ErrorMessage(platform::err::ACCESS_DENIED));
    return;
  }
  auto [folderText, pattern] = SplitFolder(paths[0]);
  try {
    struct stat info {};
    // DEL C:\UM on a folder becomes folder "C:\UM\" with pattern "*.*", and so reaches the
    // question below. A name with wildcards is never looked up as a folder.
    if (!HasWildcard(pattern) && stat(state.dos->HostPath(paths[0]).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      folderText = FolderText(paths[0]);
      pattern = "*.*";
    }
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return;
  }
  // Only these two exact patterns ask; "*.TXT" deletes at once, even if it happens to match every
  // file.
  if (pattern == "*.*" || pattern == "*") {
    PrintLine(DELETE_ALL_WARNING);
    Print(DELETE_ALL_QUESTION);
    const auto answer = ReadAnswer();
    Print("\r\n");
    // No answer at all counts as an empty one, and only a first letter Y or y goes on, so the
    // files stay when in doubt.
    const std::string_view text = answer ? Trim(*answer) : std::string_view{};
    if (text.empty() || (text[0] != 'Y' && text[0] != 'y')) return;
  }
  // The list is complete before the first deletion, so deleting can't disturb the search.
  std::vector<std::string> names;
  if (!MatchingFiles(state, folderText, pattern, names)) return;
  if (names.empty()) {
    PrintLine("File not found");
    return;
  }
  for (const std::string& name : names) {
    // Caught inside the loop, so that one file that can't be deleted doesn't keep the rest from
    // being tried.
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
  if (DeviceOf(paths[0]) != Device::None || DeviceOf(newName) != Device::None) {
    PrintLine(RENAME_FAILED);
    return;
  }
  // The new name is put after the old one's folder below, so it may not carry a folder or drive of
  // its own: REN C:\UM\A.TXT B.TXT gives C:\UM\B.TXT.
  if (newName.find_first_of("\\/:") != std::string::npos) {
    PrintLine("Invalid parameter");
    return;
  }
  const auto [folderText, pattern] = SplitFolder(paths[0]);
  std::vector<std::pair<std::string, std::string>> renames;  // old, new
  // A wildcard in the new name alone also goes this way, because it needs the real name to fill
  // it: REN A.TXT *.BAK gives A.BAK. With no wildcard there is no search, and a missing file shows
  // up as an error from Rename.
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
  // All pairs are fixed before the first rename, so a file under its new name is not matched
  // again. A failure is printed and the next pair tried; renames already made stay.
  for (const auto& [from, to] : renames) {
    try {
      state.dos->Rename(folderText + from, folderText + to);
    } catch (const platform::DosError& error) {
      const int n = error.number;
      // These three causes share the one message that names both a duplicate and a missing file;
      // other errors keep their own text.
      const bool plain = n == platform::err::FILE_NOT_FOUND || n == platform::err::FILE_EXISTS ||
                         n == platform::err::BAD_NAME;
      PrintLine(plain ? RENAME_FAILED : ErrorMessage(n));
    }
  }
}

void MakeDirectoryCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {}, paths)) return;
  if (DeviceOf(paths[0]) != Device::None) {
    PrintLine(MAKE_DIRECTORY_FAILED);
    return;
  }
  try {
    state.dos->MakeDirectory(paths[0]);
  } catch (const platform::DosError& error) {
    // Only a wrong drive is told apart; every other DOS error gets the command's general message.
    PrintLine(error.number == platform::err::INVALID_DRIVE ? INVALID_DRIVE_MESSAGE
                                                            : MAKE_DIRECTORY_FAILED);
  }
}

void RemoveDirectoryCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {}, paths)) return;
  if (DeviceOf(paths[0]) != Device::None) {
    PrintLine(REMOVE_DIRECTORY_FAILED);
    return;
  }
  // Nothing is checked beforehand: the Dos call decides, and the message lists the possible causes
  // together because they are not told apart here.
  try {
    state.dos->RemoveDirectory(paths[0]);
  } catch (const platform::DosError& error) {
    PrintLine(error.number == platform::err::INVALID_DRIVE ? INVALID_DRIVE_MESSAGE
                                                            : REMOVE_DIRECTORY_FAILED);
  }
}

void TypeCommand(ShellState& state, std::string_view tail) {
  std::vector<std::string> paths;
  if (!PathArguments(tail, 1, 1, {}, paths)) return;
  // NUL and the other devices without hardware give nothing; CON gives what is typed.
  switch (DeviceOf(paths[0])) {
    case Device::Null: return;
    // Descriptor 1 is standard output, the same target Pump gets below for a file.
    case Device::Console: CopyFromConsole(state, 1); return;
    case Device::None: break;
  }
  std::string host;
  try {
    host = state.dos->HostPath(paths[0]);
  } catch (const platform::DosError& error) {
    // A name that can't be a DOS name is reported as a file that isn't there.
    PrintLine(ErrorMessage(error.number == platform::err::BAD_NAME ? platform::err::FILE_NOT_FOUND : error.number));
    return;
  }
  struct stat info {};
  // Looked up before opening so that a missing file is reported with the path as typed, and a
  // folder is refused without opening it.
  if (stat(host.c_str(), &info) != 0) {
    PrintLine("File not found - " + paths[0]);
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    PrintLine("Access denied");
    return;
  }
  int error = 0;
  const int in = OpenFileToRead(host, error);
  if (in < 0) {
    PrintLine(ErrorMessage(error));
    return;
  }
  // `true` ends the text at the first Ctrl-Z, so bytes after it are not shown.
  Pump(in, 1, true);
  close(in);
}

}  // namespace shell
