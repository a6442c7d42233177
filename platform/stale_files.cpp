// Clearing the files that killed processes left behind.
#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr std::size_t MAX_PID_DIGITS = 10;

// The process a name was made by; 0 when the name is not of that form.
pid_t OwnerOf(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The size test rejects an overlap: "abc" starts with "ab" and ends with "bc", but the
  // subtraction below would wrap.
  if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() < prefix.size() + suffix.size()) return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  pid_t pid = 0;
  std::size_t digits = 0;
  while (digits < name.size() && digits < MAX_PID_DIGITS && name[digits] >= '0' && name[digits] <= '9') {
    pid = pid * 10 + (name[digits] - '0');
    ++digits;
  }
  // After prefix "a-" and before suffix ".b", "12-x" gives 12, while "12" alone or eleven digits
  // give 0.
  return digits > 0 && digits < name.size() && name[digits] == '-' ? pid : 0;
}

}  // namespace

void RemoveFilesOfDeadProcesses(const std::string& folder, std::string_view prefix, std::string_view suffix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name, prefix, suffix);
    // Signal 0 only probes. ESRCH alone proves the process gone; EPERM means it runs as another
    // user. A 0 passed to kill would mean the caller's own process group.
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    // Links are not followed, so a symbolic link is no regular file and stays.
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == geteuid()) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

}  // namespace platform
