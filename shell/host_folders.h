// The names in the folders where commands are looked for (the current directory, the DOS PATH,
// the host's PATH), listed once and listed again when a folder changes, so that a command
// looked up does not read every folder for every extension and every line.
#pragma once

#include <time.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace shell {

class HostFolderCache {
 public:
  // A folder's names by their spelling folded to lower case.
  class Names {
   public:
    // The names that equal `word` without regard to case (where the folder could not be
    // listed, the names to try: `word` as written and in lower case).
    std::vector<std::string> Matching(const std::string& word) const;
    bool Listed() const { return listed_; }

   private:
    friend class HostFolderCache;
    timespec modified_{};
    bool settled_ = false;  // the folder had not changed for a while when it was listed
    bool listed_ = false;   // its names could be read
    std::unordered_map<std::string, std::vector<std::string>> byFolded_;
  };

  // The names in host folder `folder`; null when it is not a folder. Valid until the next call.
  const Names* Folder(const std::string& folder);

 private:
  std::unordered_map<std::string, Names> listings_;
};

}  // namespace shell
