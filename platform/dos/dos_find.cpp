// Directory search: DOS wildcard matching of names and extensions, find first and find next
// over the normal files of a folder, in name order.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/dos/dos.h"
#include "platform/text/character_properties.h"

namespace platform {
namespace {

// One part (name or extension), in capitals: "*" matches any run of characters, "?" one
// character, and "?"s at the end of the part also match nothing.
bool MatchPart(std::u32string_view pattern, std::u32string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::u32string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == U'*' || pattern[p] == U'?')) ++p;
  return p == pattern.size();
}

std::pair<std::string_view, std::string_view> SplitAtLastDot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool IsRegularFile(const std::string& folder, const std::string& name) {
  struct stat info {};
  const std::string path = folder + (folder == "/" ? "" : "/") + name;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  const auto [patternName, patternExtension] = SplitAtLastDot(pattern);
  const auto [nameName, nameExtension] = SplitAtLastDot(name);
  return MatchPart(CapitalsOf(patternName), CapitalsOf(nameName)) &&
         MatchPart(CapitalsOf(patternExtension), CapitalsOf(nameExtension));
}

std::string Dos::FindFirst(std::string_view pattern, const std::source_location& where) {
  findResults_.clear();
  findNext_ = 0;
  if (pattern.empty()) return {};
  DosPath folderPath = ParseDosPath(pattern);
  const char last = pattern.back();
  std::string namePattern = "*.*";
  if (last != ':' && last != '\\' && last != '/' && !folderPath.parts.empty() &&
      folderPath.parts.back() != "." && folderPath.parts.back() != "..") {
    namePattern = folderPath.parts.back();
    folderPath.parts.pop_back();
  }
  folderPath.trailingSeparator = false;
  if (HasForbiddenCharacter(namePattern, true)) RaiseError(err::BAD_NAME, where);

  if (!HasWildcard(namePattern)) {
    // The one file the name stands for, as paths resolve it: the exact spelling, else the first
    // in name order. Names beginning with a dot are hidden files; folders and devices are not
    // normal files.
    DosPath filePath = folderPath;
    filePath.parts.push_back(namePattern);
    Resolved file;
    const int error = TryResolve(filePath, file);
    if (error == err::INVALID_DRIVE || error == err::BAD_NAME) RaiseError(error, where);
    if (error == 0 && file.exists && file.isRegular && file.parts.back().front() != '.') {
      findResults_.push_back(file.parts.back());
    }
    return FindNext();
  }
  Resolved folder;
  const int error = TryResolve(folderPath, folder);
  if (error == err::INVALID_DRIVE || error == err::BAD_NAME) RaiseError(error, where);
  if (error != 0 || !folder.isDirectory) return {};
  const FolderListings::Names* listing = listings_.Folder(folder.hostPath, &folder.info);
  if (listing == nullptr || !listing->Listed()) return {};
  std::vector<std::string> names;
  for (std::string& name : listing->All()) {
    if (WildcardMatch(namePattern, name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The listing tells a regular file itself; a link is followed.
    if (name.front() != '.' && (listing->IsRegularFile(name) || IsRegularFile(folder.hostPath, name))) {
      findResults_.push_back(name);
    }
  }
  return FindNext();
}

std::string Dos::FindNext() {
  if (findNext_ >= findResults_.size()) return {};
  return findResults_[findNext_++];
}

}  // namespace platform
