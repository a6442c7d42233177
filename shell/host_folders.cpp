// The host folder cache: a folder's listing, by names folded to lower case, kept while the
// folder's modification time stays what it was (adding, removing or renaming a name changes
// it). A folder changed within the last second may change again within the file system's
// clock tick without a new time: its listing is used once and read again the next time.
#include "shell/host_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

namespace shell {
namespace {

constexpr time_t SETTLED_SECONDS = 1;

std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

const HostFolderCache::Names* HostFolderCache::Folder(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    listings_.erase(folder);
    return nullptr;
  }
  Names& names = listings_[folder];
  if (!names.settled_ || !SameTime(names.modified_, info.st_mtim)) {
    names = Names{};
    names.modified_ = info.st_mtim;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    names.settled_ = now.tv_sec - info.st_mtim.tv_sec > SETTLED_SECONDS;
    DIR* dir = opendir(folder.c_str());
    names.listed_ = dir != nullptr;
    if (dir != nullptr) {
      while (const dirent* entry = readdir(dir)) names.byFolded_[Folded(entry->d_name)].push_back(entry->d_name);
      closedir(dir);
    }
  }
  return &names;
}

std::vector<std::string> HostFolderCache::Names::Matching(const std::string& word) const {
  // A folder that may be searched but not listed: the name as written and in lower case.
  if (!listed_) return {word, Folded(word)};
  const auto found = byFolded_.find(Folded(word));
  return found == byFolded_.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace shell
