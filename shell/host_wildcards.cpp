// A host program's wildcard arguments, expanded against the drive's files as a Linux shell
// expands them: a Linux program never expands a wildcard itself.
#include "shell/host_wildcards.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace shell {
namespace {

bool HasHostWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// "[" is no wildcard here: DOS has none, so a bracket in a name matches itself.
std::string MatchPattern(std::string_view name) {
  std::string pattern;
  for (const char c : name) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
  return pattern;
}

struct Folder {
  std::string host;    // the folder to list
  std::string prefix;  // what goes before each name found in it
};

// Where the names of `text` are looked for; nullopt when the folder part itself has a
// wildcard or names no folder.
std::optional<Folder> FolderOf(const ShellState& state, const std::string& text, std::string& last) {
  const std::size_t slash = text.find_last_of('/');
  const std::size_t backslash = text.find_last_of('\\');
  const bool drive = text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
  if (slash != std::string::npos && (backslash == std::string::npos || slash > backslash)) {
    // A host path: listed as written, names after it as the shell would give them.
    const std::string folder = text.substr(0, slash + 1);
    if (HasHostWildcard(folder)) return std::nullopt;
    last = text.substr(slash + 1);
    return Folder{folder, folder};
  }
  if (backslash == std::string::npos && !drive) {
    last = text;
    return Folder{".", ""};
  }
  const std::size_t split = backslash != std::string::npos ? backslash + 1 : 2;
  const std::string folder = text.substr(0, split);
  if (HasHostWildcard(folder)) return std::nullopt;
  last = text.substr(split);
  try {
    std::string host = state.dos->HostPath(folder);
    if (host.empty() || host.back() != '/') host += '/';
    return Folder{host, host};
  } catch (const platform::DosError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> ExpandHostWildcard(const ShellState& state, const Argument& argument) {
  if (argument.quoted || !HasHostWildcard(argument.text)) return {};
  std::string last;
  const std::optional<Folder> folder = FolderOf(state, argument.text, last);
  if (!folder || last.empty() || !HasHostWildcard(last)) return {};
  DIR* dir = opendir(folder->host.c_str());
  if (dir == nullptr) return {};
  const std::string pattern = MatchPattern(last);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_NOESCAPE | FNM_PERIOD | FNM_CASEFOLD) == 0) {
      names.push_back(folder->prefix + entry->d_name);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace shell
