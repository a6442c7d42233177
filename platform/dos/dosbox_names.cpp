// The DOS names DOSBox gives host files: 8.3 names in upper case, and its STEM~N aliases for
// long names where the number is sure to be 1.
#include <dirent.h>

#include <cctype>
#include <memory>

#include "platform/dos/dosbox.h"

namespace platform {
namespace {

constexpr std::size_t BASE_CHARS = 8;
constexpr std::size_t EXTENSION_CHARS = 3;
constexpr std::size_t ALIAS_STEM_CHARS = 6;  // room for "~1"

// The characters DOS names hold besides letters and digits; % is left out, since DOSBox's
// batch files would take it for a variable.
bool IsNameCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;
  return std::isalnum(u) || std::string_view("!#$&'()-@^_{}~").find(c) != std::string_view::npos;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// An 8.3 name as it stands: one to eight characters, a dot and up to three more.
bool IsShortName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > BASE_CHARS || extension.size() > EXTENSION_CHARS) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (const char c : base) {
    if (!IsNameCharacter(c)) return false;
  }
  for (const char c : extension) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

// A long name DOSBox makes an alias for: name characters and blanks, at most one dot, not at
// the start.
bool IsAliasable(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) return false;
  for (const char c : name) {
    if (c != ' ' && c != '.' && !IsNameCharacter(c)) return false;
  }
  return true;
}

// The start of a name's alias: its name before the dot, without blanks, in upper case, cut to
// six characters.
std::string AliasStem(std::string_view name) {
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  std::string stem;
  for (const char c : name.substr(0, name.find('.'))) {
    if (c != ' ') stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return stem.substr(0, ALIAS_STEM_CHARS);
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace

std::optional<std::string> DosboxName(const std::string& folder, const std::string& name) {
  const std::vector<std::string> others = FolderNames(folder);
  const std::string upper = Upper(name);
  if (IsShortName(name)) {
    // Two host names that differ only in case: DOSBox shows one of them under an alias.
    for (const std::string& other : others) {
      if (other != name && Upper(other) == upper) return std::nullopt;
    }
    if (upper.find('~') == std::string::npos) return upper;
  } else if (!IsAliasable(name)) {
    return std::nullopt;
  }
  // DOSBox numbers the aliases of names that begin alike in an order of its own: the alias is
  // sure only where no other long name, and no name with a ~, begins as this one does. A
  // short name with a ~ is taken only where no long name could be given the same.
  const std::string stem = AliasStem(name);
  for (const std::string& other : others) {
    if (other == name) continue;
    const bool otherShort = IsShortName(other);
    if (otherShort && Upper(other).find('~') == std::string::npos) continue;
    const std::string otherStem = AliasStem(other);
    if (otherStem.empty() || StartsWith(stem, otherStem) || StartsWith(otherStem, stem)) return std::nullopt;
  }
  if (IsShortName(name)) return upper;
  const std::size_t dot = name.find('.');
  std::string alias = stem + "~1";
  if (dot != std::string::npos) {
    std::string extension;
    for (const char c : name.substr(dot + 1)) {
      if (c != ' ') extension += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!extension.empty()) alias += "." + extension.substr(0, EXTENSION_CHARS);
  }
  return alias;
}

std::optional<std::string> DosboxPath(const std::string& root, const std::string& hostPath) {
  if (hostPath.size() < root.size() || hostPath.compare(0, root.size(), root) != 0) return std::nullopt;
  std::string_view rest = std::string_view(hostPath).substr(root.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  std::string folder = root;
  std::string dosPath;
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the '/'
    const std::size_t end = std::min(rest.find('/'), rest.size());
    const std::string name(rest.substr(0, end));
    rest.remove_prefix(end);
    if (name.empty()) continue;
    const std::optional<std::string> dosName = DosboxName(folder, name);
    if (!dosName) return std::nullopt;
    dosPath += "\\" + *dosName;
    folder += "/" + name;
  }
  return dosPath.empty() ? "\\" : dosPath;
}

}  // namespace platform
