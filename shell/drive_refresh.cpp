// The installed drive brought in step with the distribution at boot: which copies differ from
// the distribution's, which of them are still as installed (the record of content hashes, or
// for a drive installed without one, a copy no newer than the installation), replacing those,
// and the lines that say what was done.
#include "shell/drive_refresh.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include "shell/file_access.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr int COPY_FILE = 1;
constexpr const char* CONFIG_FILE = "\\QUORRAX.CFG";
// The files that are the user's, whatever the distribution holds.
constexpr std::array<std::string_view, 7> USERS_FILES = {"MENU.DAT", "MENU.BKU",     "ALARMX.DAT", "AUTOEXEC.BAT",
                                                         "AUTOEXE.BAT", "X.BAT", "QUORRAX.CFG"};
// The installer writes QUORRAX.CFG just before it copies the distribution: a copy modified no
// later than this after it is the installer's.
constexpr time_t INSTALLATION_SECONDS = 300;
constexpr std::string_view UNKNOWN_HASH = "-";
constexpr const char* UPDATED = "Quorra updated on ";

// FNV-1a, 64 bits, as 16 hexadecimal digits: enough to tell one version of a file from another.
std::string ContentHash(std::string_view data) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : data) hash = (hash ^ c) * 0x100000001b3ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool IsUsersFile(std::string_view name) {
  const std::string upper = UpperCase(name);
  return upper == COPIES_RECORD || std::find(USERS_FILES.begin(), USERS_FILES.end(), upper) != USERS_FILES.end();
}

// The distribution's files: its regular files, not hidden, in name order.
std::vector<std::string> DistributionFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (name.front() == '.' || IsUsersFile(name) || stat((folder + "/" + name).c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

struct RecordLine {
  std::string name;
  std::string installed{UNKNOWN_HASH};
  std::string declined;  // the distribution copy not taken, "" when none
};
using Record = std::map<std::string, RecordLine>;  // by upper-case name

Record ParseRecord(std::string_view text) {
  Record record;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t blank = std::min(line.find(' ', at), line.size());
      if (blank > at) fields.emplace_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    if (fields.size() < 2) continue;
    record[UpperCase(fields[0])] = {fields[0], fields[1], fields.size() > 2 ? fields[2] : ""};
  }
  return record;
}

std::string RecordText(const Record& record) {
  std::string text;
  for (const auto& [key, line] : record) {
    text += line.name + " " + line.installed + (line.declined.empty() ? "" : " " + line.declined) + "\r\n";
  }
  return text;
}

std::optional<time_t> ModifiedAt(const std::string& hostPath) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0) return std::nullopt;
  return info.st_mtime;
}

// Writes `data` as the DOS file `dosPath`, replacing it whole. 0 or the error number.
int WriteCopy(platform::Dos& dos, const std::string& dosPath, std::string_view data) {
  try {
    dos.Open(COPY_FILE, dosPath, platform::OpenMode::Replace);
    dos.Write(COPY_FILE, data);
    dos.Close(COPY_FILE);
    return 0;
  } catch (const platform::DosError& error) {
    dos.CloseAll();
    return error.number;
  }
}

// The home directory that line 1 of \QUORRAX.CFG names, ending in "\"; nullopt without one.
std::optional<std::string> HomeDirectory(platform::Dos& dos) {
  try {
    if (!ModifiedAt(dos.HostPath(CONFIG_FILE))) return std::nullopt;
    dos.Open(COPY_FILE, CONFIG_FILE, platform::OpenMode::Input);
    std::string home = dos.AtEnd(COPY_FILE) ? "" : dos.ReadLine(COPY_FILE);
    dos.Close(COPY_FILE);
    if (home.empty() || home.back() != '\\') home += '\\';
    return home;
  } catch (const platform::DosError&) {
    dos.CloseAll();
    return std::nullopt;
  }
}

}  // namespace

RefreshReport RefreshCopies(platform::Dos& dos, std::string_view homeDir, const std::string& distribution,
                            RefreshMode mode, mode_t fileMask) {
  RefreshReport report;
  const std::string home(homeDir);
  std::string homeHost, recordHost, configHost;
  try {
    homeHost = dos.HostPath(home);
    recordHost = dos.HostPath(home + std::string(COPIES_RECORD));
    configHost = dos.HostPath(home.size() >= 2 && home[1] == ':' ? home.substr(0, 2) + CONFIG_FILE : CONFIG_FILE);
  } catch (const platform::DosError&) {
    return report;  // a home directory on no drive or in no folder: nothing installed to follow
  }
  // A distribution that is the home folder itself has nothing to bring.
  if (struct stat a {}, b {}; stat(homeHost.c_str(), &a) != 0 || !S_ISDIR(a.st_mode) ||
                              (stat(distribution.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)) {
    return report;
  }
  const std::optional<std::string> oldText = ReadWholeFile(recordHost);
  Record record = ParseRecord(oldText.value_or(""));
  // Copies no newer than the latest installation are the installer's where the record does not
  // know them: on a drive installed without a record, or installed again since it was written.
  const std::optional<time_t> installedAt = ModifiedAt(configHost);
  const std::optional<time_t> recordedAt = ModifiedAt(recordHost);
  const bool installedSinceRecord = installedAt && (!recordedAt || *recordedAt < *installedAt);

  for (const std::string& name : DistributionFiles(distribution)) {
    const std::string source = distribution + "/" + name;
    const std::optional<std::string> data = ReadWholeFile(source);
    if (!data) continue;
    const std::string wanted = ContentHash(*data);
    std::string target;
    try {
      target = dos.HostPath(home + name);
    } catch (const platform::DosError&) {
      continue;  // a name this drive cannot hold
    }
    const auto key = UpperCase(name);
    const auto known = record.find(key);
    RecordLine line = known != record.end() ? known->second : RecordLine{UpperCase(name), std::string(UNKNOWN_HASH), ""};
    const std::optional<std::string> current = ReadWholeFile(target);
    const bool exists = ModifiedAt(target).has_value();
    const std::string currentHash = current ? ContentHash(*current) : "";
    if (current && currentHash == wanted) {
      line = {line.name, wanted, ""};
    } else if (mode == RefreshMode::Record) {
      if (!current) continue;
      line = {line.name, currentHash, ""};
    } else {
      const std::optional<time_t> modified = ModifiedAt(target);
      const bool asInstalled =
          !exists || (current && line.installed == currentHash) ||
          (installedSinceRecord && modified && *modified + 2 >= *installedAt &&
           *modified <= *installedAt + INSTALLATION_SECONDS);
      int failure = 0;
      if (asInstalled) {
        // A copy that is there but cannot be read is not overwritten blind.
        failure = exists && !current ? platform::err::ACCESS_DENIED : WriteCopy(dos, home + name, *data);
        if (failure == 0) {
          struct stat made {}, from {};
          if (!exists && stat(target.c_str(), &made) == 0 && stat(source.c_str(), &from) == 0) {
            chmod(target.c_str(), (made.st_mode | (from.st_mode & 0111 & ~fileMask)) & 07777);
          }
          report.updated.push_back(name);
          line = {line.name, wanted, ""};
        }
      }
      if (!asInstalled || failure != 0) {
        if (line.declined != wanted) report.kept.push_back({name, asInstalled ? ErrorMessage(failure) : ""});
        line.declined = wanted;
      }
    }
    record[key] = line;
  }
  if (const std::string text = RecordText(record); text != oldText.value_or("") && !record.empty()) {
    WriteCopy(dos, home + std::string(COPIES_RECORD), text);
  }
  return report;
}

void RefreshInstalledDrive(ShellState& state, const std::string& distribution, RefreshMode mode) {
  if (mode == RefreshMode::Update && state.env.Get(std::string(UPDATE_VARIABLE)) == "off") return;
  const std::optional<std::string> home = HomeDirectory(*state.dos);
  if (!home) return;
  const RefreshReport report = RefreshCopies(*state.dos, *home, distribution, mode, state.fileMask);
  if (!report.updated.empty()) PrintLine(UPDATED + *home + " from " + distribution);
  for (const auto& kept : report.kept) {
    if (kept.problem.empty()) {
      PrintLine(*home + UpperCase(kept.name) + " was changed since it was installed and is kept; the new copy is " +
                distribution + "/" + kept.name);
    } else {
      PrintError("quorra: " + *home + UpperCase(kept.name) + " cannot be updated: " + kept.problem);
    }
  }
}

}  // namespace shell
