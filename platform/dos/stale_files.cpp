// Clearing the files that killed processes left behind.
#include "platform/dos/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace platform {
namespace {

// The process a name was made by; 0 when the name is not of that form, or its number is no
// process number (one too large for one is not cut or wrapped into another process's).
pid_t OwnerOf(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() < prefix.size() + suffix.size()) return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t digits = name.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos || name[digits] != '-') return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + digits, pid);
  return error == std::errc{} && end == name.data() + digits ? pid : 0;
}

}  // namespace

void RemoveFilesOfDeadProcesses(const std::string& folder, std::string_view prefix, std::string_view suffix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name, prefix, suffix);
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == geteuid()) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

}  // namespace platform
