// Drive letters and DOS paths: the drive map from the environment, DOS path parsing, and the
// resolution of a DOS path onto the host folders of its drive, without regard to case.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/text/character_properties.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

constexpr std::string_view DRIVE_VARIABLE_PREFIX = "QUORRA_DRIVE_";

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) {
  c = UpperAscii(c);
  return c >= 'A' && c <= 'Z';
}

std::string JoinHost(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// An absolute host path without ".", "..", doubled or closing slashes ("/" stays "/").
std::string NormalizeAbsolute(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  if (parts.empty()) return "/";
  std::string normal;
  for (const std::string_view part : parts) {
    normal += '/';
    normal += part;
  }
  return normal;
}


std::string HomeFolder(const Environment& env) {
  const auto home = env.Get("HOME");
  if (home && !home->empty()) return *home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// Creates a folder and the folders on the way to it; failures show later, when it is used.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    mkdir(prefix.c_str(), 0777);
    if (slash == std::string::npos) break;
  }
}

// The entry of `folder` that a DOS name stands for: the exact spelling when it exists, else
// the first entry in name order that equals it without regard to case. `folderInfo` is what
// stat(2) said of the folder; `linkInfo` gets the entry's lstat where it was taken. A listing
// of the folder that still holds answers without a look at the folder; else the exact spelling
// is tried first, then, for a name of ASCII characters, its spelling in capitals (the first of
// all its spellings in name order, and the one DOS programs create), and the folder is listed
// only when neither is there.
std::optional<std::string> MatchEntry(FolderListings& listings, const std::string& folder, const struct stat& folderInfo,
                                      const std::string& name, std::optional<struct stat>& linkInfo) {
  linkInfo.reset();
  struct stat info {};
  if (const FolderListings::Names* kept = listings.Kept(folder, folderInfo)) {
    std::string entry = kept->Entry(name);
    if (entry.empty()) return std::nullopt;
    if (lstat(JoinHost(folder, entry).c_str(), &info) == 0) {
      linkInfo = info;
      return entry;
    }
  }
  if (lstat(JoinHost(folder, name).c_str(), &info) == 0) {
    linkInfo = info;
    return name;
  }
  if (const std::string capitals = UpperName(name); capitals != name && IsAscii(name)) {
    if (lstat(JoinHost(folder, capitals).c_str(), &info) == 0) {
      linkInfo = info;
      return capitals;
    }
  }
  const FolderListings::Names* names = listings.Folder(folder, &folderInfo);
  if (names == nullptr) return std::nullopt;
  std::string entry = names->Entry(name);
  if (entry.empty()) return std::nullopt;
  return entry;
}

bool IsFolder(const std::string& hostPath, struct stat& info) {
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> SplitDosPath(std::string_view dosPath) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : dosPath) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string HostWorkingDirectory() {
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return {};
  std::string text = cwd;
  std::free(cwd);
  return text;
}

// ---- DriveMap ----

std::string DataFolder(const Environment& env) {
  // XDG_DATA_HOME counts only when absolute, as the XDG base directory rules say.
  std::string dataHome = env.Get("XDG_DATA_HOME").value_or("");
  if (dataHome.empty() || dataHome.front() != '/') dataHome = JoinHost(HomeFolder(env), ".local/share");
  return JoinHost(dataHome, "quorra");
}

DriveMap DriveMap::FromEnvironment(const Environment& env) {
  DriveMap map;
  for (const auto& [name, value] : env.Vars()) {
    if (name.size() == DRIVE_VARIABLE_PREFIX.size() + 1 && name.starts_with(DRIVE_VARIABLE_PREFIX) &&
        IsDriveLetter(name.back()) && !value.empty()) {
      map.Map(name.back(), value);
    }
  }
  // C: is always there: the user's own drive, whatever else is mapped.
  if (map.drives_.contains('C')) return map;
  const std::string folder = NormalizeAbsolute(JoinHost(DataFolder(env), "C"));
  MakeFolders(folder);
  map.Map('C', folder);
  return map;
}

void DriveMap::Map(char letter, std::string hostFolder) {
  if (!IsDriveLetter(letter) || hostFolder.empty()) return;
  if (hostFolder.front() != '/') hostFolder = JoinHost(HostWorkingDirectory(), hostFolder);
  // Canonical, so that Locate finds the drive of the host working directory; a folder that
  // does not exist (yet) is kept in its plain absolute form.
  if (char* real = realpath(hostFolder.c_str(), nullptr)) {
    hostFolder = real;
    std::free(real);
  } else {
    hostFolder = NormalizeAbsolute(hostFolder);
  }
  drives_[UpperAscii(letter)] = hostFolder;
}

std::string DriveMap::VariableName(char letter) { return std::string(DRIVE_VARIABLE_PREFIX) + UpperAscii(letter); }

std::map<std::string, std::string> DriveMap::Variables() const {
  std::map<std::string, std::string> variables;
  for (const auto& [letter, folder] : drives_) variables[VariableName(letter)] = folder;
  return variables;
}

bool DriveMap::CreateFolder(char letter) const {
  const auto folder = Folder(letter);
  if (!folder) return false;
  MakeFolders(*folder);
  struct stat info {};
  return IsFolder(*folder, info);
}

std::optional<std::string> DriveMap::Folder(char letter) const {
  const auto found = drives_.find(UpperAscii(letter));
  if (found == drives_.end()) return std::nullopt;
  return found->second;
}

std::optional<DriveMap::Location> DriveMap::Locate(std::string_view hostPath) const {
  if (hostPath.empty() || hostPath.front() != '/') return std::nullopt;
  const std::string path = NormalizeAbsolute(hostPath);
  std::optional<Location> best;
  std::size_t bestLength = 0;
  for (const auto& [letter, folder] : drives_) {
    const bool inside = folder == "/" || path == folder ||
                        (path.starts_with(folder) && path[folder.size()] == '/');
    if (!inside || (best && folder.size() <= bestLength)) continue;
    std::string rest = folder == "/" ? path : path.substr(folder.size());
    if (rest.empty() || rest == "/") rest = "\\";
    for (char& c : rest) {
      if (c == '/') c = '\\';
    }
    best = Location{letter, rest};
    bestLength = folder.size();
  }
  return best;
}

// ---- Parsing ----

DosPath ParseDosPath(std::string_view text) {
  DosPath path;
  if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
    path.drive = UpperAscii(text[0]);
    text.remove_prefix(2);
  }
  path.absolute = !text.empty() && IsSeparator(text.front());
  path.parts = SplitDosPath(text);
  path.trailingSeparator = !path.parts.empty() && IsSeparator(text.back());
  return path;
}

bool HasForbiddenCharacter(std::string_view name, bool wildcardsAllowed) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
    switch (c) {
      case '<': case '>': case '|': case '"':
        return true;
      case '*': case '?':
        if (!wildcardsAllowed) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

bool IsDeviceName(std::string_view name) {
  const std::string base = UpperName(name.substr(0, name.find('.')));
  for (const char* device : {"NUL", "CON", "PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"}) {
    if (base == device) return true;
  }
  return false;
}

// ---- Resolution ----

bool Dos::Located() const { return CurrentDrive() != 0; }

std::optional<DriveMap::Location> Dos::WorkingLocation() const { return drives_.Locate(HostWorkingDirectory()); }

char Dos::CurrentDrive() const {
  const auto location = WorkingLocation();
  return location ? location->drive : 0;
}

bool Dos::DriveDirectory(char drive, std::vector<std::string>& parts) const {
  return DriveDirectory(drive, WorkingLocation(), parts);
}

bool Dos::DriveDirectory(char drive, const std::optional<DriveMap::Location>& here, std::vector<std::string>& parts) const {
  drive = UpperAscii(drive);
  if (!drives_.Folder(drive)) return false;
  parts.clear();
  if (here && here->drive == drive) {
    parts = SplitDosPath(here->dosPath);
  } else if (const auto found = driveDirs_.find(drive); found != driveDirs_.end()) {
    parts = SplitDosPath(found->second);
  }
  return true;
}

int Dos::TryResolve(const DosPath& path, Resolved& out) const {
  out = Resolved{};
  // The working directory is read once: the drive and the directory of a relative path.
  std::optional<DriveMap::Location> here;
  if (path.drive == 0 || !path.absolute) here = WorkingLocation();
  out.drive = path.drive != 0 ? path.drive : (here ? here->drive : 0);
  const auto root = out.drive != 0 ? drives_.Folder(out.drive) : std::nullopt;
  if (!root) return err::INVALID_DRIVE;
  for (const std::string& part : path.parts) {
    if (HasForbiddenCharacter(part)) return err::BAD_NAME;
  }
  // The DOS components from the drive's root; ".." stops there.
  std::vector<std::string> names;
  if (!path.absolute) DriveDirectory(out.drive, here, names);
  for (const std::string& part : path.parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  struct stat rootInfo {};
  if (stat(root->c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) return err::DRIVE_NOT_READY;
  out.trailingSeparator = path.trailingSeparator;
  std::string folder = *root;
  out.hostPath = folder;
  out.parentHost = folder;
  // Each entry's lstat is taken once: a folder on the way that is no link needs no stat, and
  // the root itself is what its stat above saw.
  std::optional<struct stat> linkInfo;
  if (names.empty()) linkInfo = rootInfo;
  struct stat folderInfo = rootInfo;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const auto entry = MatchEntry(listings_, folder, folderInfo, names[i], linkInfo);
    if (!entry && !last) return err::PATH_NOT_FOUND;
    // A name that is not there yet is spelled as DOS stores names, in upper case: what a
    // program creates under it is X.BAT or MENU.DAT on the host too.
    out.parts.push_back(entry.value_or(UpperName(names[i])));
    out.parentHost = folder;
    out.hostPath = JoinHost(folder, out.parts.back());
    if (!last) {
      if (linkInfo && S_ISDIR(linkInfo->st_mode)) {
        folderInfo = *linkInfo;
      } else if (!IsFolder(out.hostPath, folderInfo)) {
        return err::PATH_NOT_FOUND;
      }
      folder = out.hostPath;
    }
  }
  struct stat info {};
  if (!names.empty() && !linkInfo && lstat(out.hostPath.c_str(), &info) == 0) linkInfo = info;
  if (names.empty() || linkInfo) {
    out.exists = true;
    // What a link leads to needs its own stat; anything else is what lstat saw.
    bool known = linkInfo && !S_ISLNK(linkInfo->st_mode);
    if (known) info = *linkInfo;
    known = known || stat(out.hostPath.c_str(), &info) == 0;
    if (known) {
      out.info = info;
      out.isDirectory = S_ISDIR(info.st_mode);
      out.isRegular = S_ISREG(info.st_mode);
      out.isOther = !out.isRegular && !out.isDirectory;
      out.readOnly = (info.st_mode & 0222) == 0;
    }
  }
  return 0;
}

Dos::Resolved Dos::Resolve(std::string_view dosPath, const std::source_location& where) const {
  Resolved resolved;
  if (const int error = TryResolve(ParseDosPath(dosPath), resolved); error != 0) RaiseError(error, where);
  return resolved;
}

std::string Dos::HostPath(std::string_view dosPath, const std::source_location& where) const {
  return Resolve(dosPath, where).hostPath;
}

std::optional<std::string> Dos::HostFolder(std::string_view dosPath, struct stat& info) const {
  // The current directory is the host working directory itself: nothing to match.
  if (dosPath.empty()) {
    std::string here = HostWorkingDirectory();
    if (!drives_.Locate(here) || stat(here.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return here;
  }
  Resolved resolved;
  if (TryResolve(ParseDosPath(dosPath), resolved) != 0 || !resolved.isDirectory) return std::nullopt;
  info = resolved.info;
  return resolved.hostPath;
}

}  // namespace platform
