// DOS path texts for the file commands: folder and name, folder prefixes, wildcard names.
#include "shell/file_paths.h"

namespace shell {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Only the last dot separates: "A.B.C" gives "A.B" and "C". Without a dot the extension is empty.
std::pair<std::string_view, std::string_view> SplitAtLastDot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Pattern and name are walked by the same index: "A?C*" on "VWXYZ" gives "AWCYZ". A "?" past the
// name's end adds nothing, and whatever follows "*" is ignored.
std::string MapPart(std::string_view pattern, std::string_view part) {
  std::string mapped;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      if (i < part.size()) mapped += part.substr(i);
      break;
    }
    if (pattern[i] == '?') {
      if (i < part.size()) mapped += part[i];
      continue;
    }
    mapped += pattern[i];
  }
  return mapped;
}

}  // namespace

std::pair<std::string, std::string> SplitFolder(std::string_view dosPath) {
  std::size_t cut = 0;
  // Starting after the drive keeps "C:" in the folder part when no separator follows.
  if (dosPath.size() >= 2 && dosPath[1] == ':') cut = 2;
  for (std::size_t i = cut; i < dosPath.size(); ++i) {
    if (IsSeparator(dosPath[i])) cut = i + 1;
  }
  return {std::string(dosPath.substr(0, cut)), std::string(dosPath.substr(cut))};
}

std::string FolderText(std::string_view dosFolder) {
  std::string text(dosFolder);
  // "C:" stays bare because "C:\" would mean the root instead of the drive's current directory.
  if (text.empty() || IsSeparator(text.back()) || (text.size() == 2 && text[1] == ':')) return text;
  return text + "\\";
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string MapWildcardName(std::string_view pattern, std::string_view name) {
  const auto [patternName, patternExtension] = SplitAtLastDot(pattern);
  const auto [nameName, nameExtension] = SplitAtLastDot(name);
  std::string mapped = MapPart(patternName, nameName);
  const std::string extension = MapPart(patternExtension, nameExtension);
  // The dot is added only with an extension: "*.BAK" on "A.TXT" gives "A.BAK", "*" gives "A".
  if (!extension.empty()) mapped += "." + extension;
  return mapped;
}

}  // namespace shell
