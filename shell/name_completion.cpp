// Tab at the prompt: the names of the files and folders on the drive that a word may complete
// to, looked for in the folder the word names (a DOS folder, a host folder, or the current
// directory) without regard to case, as DOS matches names.
#include <dirent.h>

#include <algorithm>

#include "shell/file_paths.h"
#include "shell/shell_state.h"

namespace shell {

std::vector<std::string> CompleteName(const ShellState& state, std::string_view word) {
  const std::size_t split = word.find_last_of("\\/:");
  const std::string folder(word.substr(0, split == std::string_view::npos ? 0 : split + 1));
  const std::string prefix(word.substr(folder.size()));
  std::string host;
  try {
    host = folder.empty() ? std::string(".") : folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos
                                                   ? folder
                                                   : state.dos->HostPath(folder);
  } catch (const platform::DosError&) {
    return {};
  }
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) return {};
  const std::string wanted = UpperCase(prefix);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || (name.front() == '.' && !prefix.starts_with("."))) continue;
    if (UpperCase(name).starts_with(wanted)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string upperA = UpperCase(a), upperB = UpperCase(b);
    return upperA != upperB ? upperA < upperB : a < b;
  });
  for (std::string& name : names) name = folder + name;
  return names;
}

}  // namespace shell
