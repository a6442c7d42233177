// DIR: the DOS listing of a folder's files and folders matching a pattern, with the /W (wide),
// /B (bare) and /P (page) forms.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>

#include "shell/file_paths.h"
#include "shell/shell_state.h"
#include "platform/text/character_properties.h"
#include "platform/text/text_encoding.h"

namespace shell {
namespace {

// Turns the command tail into switches and at most one path, and the path into a host folder and a
// pattern. The folder's matching entries are read whole and sorted before the first of them is
// printed, then go out as bare names, wide rows or one line each. A bad switch, a second path or a
// folder that cannot be reached ends the command with one line, before the folder is read. The
// long and wide forms share the header, the totals and the page counter; the bare form returns
// before all three.
constexpr int PAGE_LINES = 23;
constexpr int WIDE_COLUMNS = 5;
// Five columns of 16 cells fill an 80-column screen.
constexpr std::size_t WIDE_WIDTH = 16;

struct Entry {
  std::string name;
  bool folder = false;
  unsigned long long size = 0;
  std::time_t modified = 0;
};

// 1,234,567
std::string Grouped(unsigned long long value) {
  std::string digits = std::to_string(value);
  // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
  // 1234,567 and then 1,234,567. Three digits or fewer start at 0 or below and get none.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// Widths count the cells a terminal gives the characters: one for most, two for a wide one.
std::string PadRight(std::string text, std::size_t width) {
  const std::size_t count = platform::TerminalCells(text);
  if (count < width) text.append(width - count, ' ');
  return text;
}

// Counts bytes, not cells, so it suits plain ASCII such as the grouped sizes and clock times it is
// given.
std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The base and extension of a name DOS could hold (8.3, one dot at most, no blank).
std::optional<std::pair<std::string, std::string>> ShortName(const std::string& name) {
  if (name == "." || name == "..") return std::nullopt;
  const std::size_t dot = name.rfind('.');
  // The last dot splits the name: A.TAR.GZ gives the base A.TAR, which the dot test below refuses.
  // A name with only a leading dot stays whole as the base and is refused the same way.
  const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
  if (platform::TerminalCells(base) > 8 || platform::TerminalCells(extension) > 3 ||
      base.find('.') != std::string::npos || base.find(' ') != std::string::npos) {
    return std::nullopt;
  }
  return std::pair{base, extension};
}

// NAME     EXT for an 8.3 name (upper case, as DOS shows it); a longer name as it is spelled.
std::string NameColumns(const std::string& name) {
  if (const auto parts = ShortName(name)) {
    return PadRight(UpperCase(parts->first), 8) + " " + PadRight(UpperCase(parts->second), 3);
  }
  // A name that fills the 12 cells or runs past them gets one blank, so that the size does not
  // touch it; the rest of its row moves right.
  return PadRight(name, 12) + (platform::TerminalCells(name) >= 12 ? " " : "");
}

// NAME.EXT for an 8.3 name, a longer name as it is spelled.
std::string ShownName(const Entry& entry) {
  const auto parts = ShortName(entry.name);
  if (!parts) return entry.name;
  return UpperCase(parts->first) + (parts->second.empty() ? "" : "." + UpperCase(parts->second));
}

std::string StampText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[16], clock[16];
  std::strftime(date, sizeof date, "%m-%d-%y", &local);
  // Hours 0 and 12 both show as 12: 00:05 is 12:05a, 13:07 is 1:07p.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  std::snprintf(clock, sizeof clock, "%d:%02d%c", hour12, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return std::string(date) + "  " + PadLeft(clock, 6);
}

std::vector<Entry> ListFolder(const std::string& host, const std::string& pattern, bool root) {
  std::vector<Entry> entries;
  DIR* dir = opendir(host.c_str());
  // A folder that cannot be opened gives the same empty list as one without matches.
  if (dir == nullptr) return entries;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    // These two never go through the wildcard match: a narrower pattern such as *.TXT leaves them
    // out.
    const bool dots = name == "." || name == "..";
    // Names beginning with a dot are hidden files; . and .. stand in every folder but a root.
    if (dots ? (root || (pattern != "*.*" && pattern != "*")) : (name.front() == '.' || !platform::WildcardMatch(pattern, name))) {
      continue;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is listed as a folder and a dangling link
    // is skipped.
    if (stat((host + (host == "/" ? "" : "/") + name).c_str(), &info) != 0) continue;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) continue;
    entries.push_back({name, S_ISDIR(info.st_mode), static_cast<unsigned long long>(info.st_size), info.st_mtime});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const bool aDots = a.name == "." || a.name == "..", bDots = b.name == "." || b.name == "..";
    if (aDots != bDots) return aDots;
    const std::string x = UpperCase(a.name), y = UpperCase(b.name);
    // Names that differ only in case are ordered by their spelling, so the listing does not depend
    // on the order readdir gives.
    return x != y ? x < y : a.name < b.name;
  });
  return entries;
}

// The DOS path of a host folder on its drive, as DOS shows it: "C:\UM".
std::string DosFolderText(const ShellState& state, const std::string& host) {
  const auto location = state.dos->Drives().Locate(host);
  if (!location) return host;
  return UpperCase(std::string{location->drive, ':'} + location->dosPath);
}

}  // namespace

void DirCommand(ShellState& state, std::string_view tail) {
  bool wide = false, bare = false, paged = false;
  std::vector<std::string> paths;
  for (const Argument& argument : SplitBuiltinArguments(tail)) {
    // A quoted argument is a path even when it begins with a slash.
    if (!argument.quoted && !argument.text.empty() && argument.text.front() == '/') {
      const std::string option = UpperCase(argument.text);
      if (option == "/W") {
        wide = true;
      } else if (option == "/B") {
        bare = true;
      } else if (option == "/P") {
        paged = true;
      } else if (option != "/A" && option != "/O" && option != "/L") {
        PrintLine("Invalid switch - " + argument.text);
        return;
      }
      continue;
    }
    paths.push_back(argument.text);
  }
  // Checked after the loop, so a bad switch is reported ahead of a surplus path.
  if (paths.size() > 1) {
    PrintLine("Too many parameters");
    return;
  }
  std::string folderText, pattern = "*.*";
  std::string host;
  try {
    if (!paths.empty()) {
      struct stat info {};
      // An existing folder named without wildcards is listed by its contents; any other path is
      // split into folder and pattern.
      if (!HasWildcard(paths[0]) && stat(state.dos->HostPath(paths[0]).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        folderText = FolderText(paths[0]);
      } else {
        std::tie(folderText, pattern) = SplitFolder(paths[0]);
        if (pattern.empty()) pattern = "*.*";
        // A bare name stands for any extension: NOTES becomes NOTES.*.
        if (!HasWildcard(pattern) && pattern.find('.') == std::string::npos) pattern += ".*";
      }
    }
    host = state.dos->HostPath(folderText.empty() ? "." : folderText);
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return;
  }
  struct stat folderInfo {};
  // Without this test a missing folder would yield an empty list and read as "File not found".
  if (stat(host.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
    PrintLine("Path not found");
    return;
  }
  const std::string dosFolder = DosFolderText(state, host);
  // A root is told by its length: "C:\" has three characters, "C:\A" four.
  const bool root = dosFolder.size() == 3;
  const std::vector<Entry> entries = ListFolder(host, pattern, root);

  if (bare) {
    // Names only: . and .. are no names.
    std::size_t shown = 0;
    for (const Entry& entry : entries) {
      if (entry.name == "." || entry.name == "..") continue;
      PrintLine(entry.folder ? entry.name : ShownName(entry));
      ++shown;
    }
    // The list itself may hold . and .. when nothing was printed, hence the separate count.
    if (shown == 0) PrintLine("File not found");
    return;
  }
  int lines = 0;
  auto line = [&](const std::string& text) {
    PrintLine(text);
    // Pauses after the 23rd line, the 46th and so on; the prompt and the continuing line are not
    // counted.
    if (paged && ++lines % PAGE_LINES == 0) {
      Print("Press any key to continue . . .");
      WaitForKey();
      PrintLine("");
      PrintLine("(continuing " + dosFolder + ")");
    }
  };
  line("");
  line(" Volume in drive " + dosFolder.substr(0, 1) + " has no label");
  line(" Directory of " + dosFolder);
  line("");
  // Here . and .. do count as entries, so DIR of an empty folder below the root shows them and a
  // total of 0 files.
  if (entries.empty()) {
    PrintLine("File not found");
    return;
  }
  unsigned long long bytes = 0;
  std::size_t files = 0;
  std::string row;
  int column = 0;
  for (const Entry& entry : entries) {
    if (!entry.folder) {
      ++files;
      bytes += entry.size;
    }
    if (wide) {
      row += PadRight(entry.folder ? "[" + entry.name + "]" : ShownName(entry), WIDE_WIDTH);
      if (++column == WIDE_COLUMNS) {
        line(std::string(Trim(row)));
        row.clear();
        column = 0;
      }
      continue;
    }
    // Both forms are 14 cells wide, which keeps the date column straight.
    const std::string size = entry.folder ? " <DIR>        " : PadLeft(Grouped(entry.size), 14);
    line(NameColumns(entry.name) + size + " " + StampText(entry.modified));
  }
  // Prints the last, partly filled wide row: 12 entries make rows of 5, 5 and 2. In the long form
  // the row is always empty.
  if (!row.empty()) line(std::string(Trim(row)));
  struct statvfs space {};
  // The block count is widened before the multiplication so that the product is 64 bits; if
  // statvfs fails, 0 bytes free are shown.
  const unsigned long long free =
      statvfs(host.c_str(), &space) == 0 ? static_cast<unsigned long long>(space.f_bavail) * space.f_frsize : 0;
  char summary[96];
  std::snprintf(summary, sizeof summary, "%9zu file(s) %14s bytes", files, Grouped(bytes).c_str());
  line(summary);
  std::snprintf(summary, sizeof summary, "%24s bytes free", Grouped(free).c_str());
  line(summary);
}

}  // namespace shell
