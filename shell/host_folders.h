// The names in the host's PATH folders, listed once and listed again when a folder changes, so
// that a command looked up in the host's PATH does not read every folder for every line.
#pragma once

#include <time.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace shell {

class HostFolderCache {
 public:
  // The names in `folder` that equal `word` without regard to case (the names to try where
  // the folder cannot be listed); none when the folder is not there.
  std::vector<std::string> Matching(const std::string& folder, const std::string& word);

 private:
  struct Listing {
    timespec modified{};
    bool settled = false;  // the folder had not changed for a while when it was listed
    bool listed = false;   // its names could be read
    std::unordered_map<std::string, std::vector<std::string>> namesByFolded;
  };
  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace shell
