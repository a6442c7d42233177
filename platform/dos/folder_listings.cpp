// The folder listings: a folder's listing, by the capitals of its names, kept while the
// folder's modification time stays what it was (adding, removing or renaming a name changes
// it). The kernel stamps that time from its coarse clock, which moves once a tick (a few
// milliseconds), and file systems without fractions of a second keep whole seconds (FAT two):
// a change within the same step as a listing may leave the time as it was. So a listing is
// kept only when it was read a safe step after the folder's time; one read sooner is used once
// and read again the next time.
#include "platform/dos/folder_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/text/character_properties.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

constexpr std::int64_t NANOSECONDS = 1'000'000'000;
// Where the times have no fractions of a second: two seconds, as FAT stamps them.
constexpr std::int64_t WHOLE_SECONDS_STEP = 2 * NANOSECONDS;
constexpr std::size_t LISTING_BUFFER = 32 * 1024;
// Folders kept at most; past that the listings start afresh, so that a long run over many
// folders does not hold them all.
constexpr std::size_t MOST_FOLDERS = 64;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * NANOSECONDS + t.tv_nsec; }

// The kernel's own clocks, asked directly: the file system's times come from them, whatever a
// library that fakes the time of day (libfaketime) makes of clock_gettime.
timespec KernelClock(clockid_t clock, long call) {
  timespec t{};
  if (syscall(call, clock, &t) != 0) t = {};
  return t;
}

// How far a listing must come after the folder's time to be sure no later change kept it.
std::int64_t SafeStep(const timespec& modified) {
  if (modified.tv_nsec == 0) return WHOLE_SECONDS_STEP;
  // Two ticks of the coarse clock: the time of a change lags the change by up to one.
  static const std::int64_t tick = Nanoseconds(KernelClock(CLOCK_REALTIME_COARSE, SYS_clock_getres));
  return tick > 0 ? 2 * tick : WHOLE_SECONDS_STEP;
}

}  // namespace

const FolderListings::Names* FolderListings::Kept(const std::string& folder, const struct stat& known) const {
  if (!S_ISDIR(known.st_mode)) return nullptr;
  const auto found = listings_.find(folder);
  if (found == listings_.end() || !found->second.settled_ || !SameTime(found->second.modified_, known.st_mtim)) {
    return nullptr;
  }
  return &found->second;
}

const FolderListings::Names* FolderListings::Folder(const std::string& folder, const struct stat* known) {
  struct stat info {};
  if (known != nullptr) {
    info = *known;
  } else if (stat(folder.c_str(), &info) != 0) {
    info.st_mode = 0;
  }
  if (!S_ISDIR(info.st_mode)) {
    listings_.erase(folder);
    return nullptr;
  }
  if (const Names* kept = Kept(folder, info)) return kept;
  if (listings_.size() >= MOST_FOLDERS && !listings_.contains(folder)) listings_.clear();
  Names& names = listings_[folder];
  names = Names{};
  names.modified_ = info.st_mtim;
  // The clock is read before the names: whatever changes after it is either in the listing or
  // gives the folder a new time.
  const timespec now = KernelClock(CLOCK_REALTIME, SYS_clock_gettime);
  names.settled_ = Nanoseconds(now) - Nanoseconds(info.st_mtim) >= SafeStep(info.st_mtim);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  names.listed_ = fd >= 0;
  if (fd < 0) {
    names.settled_ = false;  // a folder that cannot be listed may be made readable
    return &names;
  }
  alignas(dirent64) char buffer[LISTING_BUFFER];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A listing cut short by an error is not kept.
      if (got < 0) names.settled_ = false;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      names.byCapitals_[CapitalsOf(name)].push_back({std::string(name), entry->d_type});
    }
  }
  close(fd);
  for (auto& [capitals, items] : names.byCapitals_) {
    std::sort(items.begin(), items.end(), [](const Names::Item& a, const Names::Item& b) { return a.name < b.name; });
  }
  return &names;
}

std::vector<std::string> FolderListings::Names::Matching(std::string_view name) const {
  // A folder that may be searched but not listed: the name as written and in lower case.
  if (!listed_) {
    std::vector<std::string> names{std::string(name)};
    if (std::string lower = LowerCaseAscii(name); lower != name) names.push_back(std::move(lower));
    return names;
  }
  std::vector<std::string> names;
  const auto found = byCapitals_.find(CapitalsOf(name));
  if (found != byCapitals_.end()) {
    for (const Item& item : found->second) names.push_back(item.name);
  }
  return names;
}

std::string FolderListings::Names::Entry(std::string_view name) const {
  const std::vector<std::string> names = Matching(name);
  if (!listed_ || names.empty()) return {};
  const auto exact = std::find(names.begin(), names.end(), name);
  return exact != names.end() ? *exact : names.front();
}

std::vector<std::string> FolderListings::Names::All() const {
  std::vector<std::string> names;
  for (const auto& [capitals, items] : byCapitals_) {
    for (const Item& item : items) names.push_back(item.name);
  }
  return names;
}

bool FolderListings::Names::IsRegularFile(std::string_view name) const {
  const auto found = byCapitals_.find(CapitalsOf(name));
  if (found == byCapitals_.end()) return false;
  for (const Item& item : found->second) {
    if (item.name == name) return item.type == DT_REG;
  }
  return false;
}

}  // namespace platform
