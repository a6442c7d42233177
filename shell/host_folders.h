// The names in the folders where commands are looked for (the current directory, the DOS PATH,
// the host's PATH), listed once and listed again when a folder changes, so that a command
// looked up does not read every folder for every extension and every line.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <optional>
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
    // Whether the listing saw `name` as a regular file itself, not a link or anything else
    // (false also where it could not tell).
    bool IsRegularFile(const std::string& name) const;

   private:
    friend class HostFolderCache;
    struct Entry {
      std::string name;
      unsigned char type;  // readdir's d_type
    };
    timespec modified_{};
    bool settled_ = false;  // read late enough after its last change to be seen whole
    bool listed_ = false;   // its names could be read
    std::unordered_map<std::string, std::vector<Entry>> byFolded_;
  };

  // The names in host folder `folder`; null when it is not a folder. `known` is what stat(2)
  // has just said of it, where the caller has that. Valid until the next call.
  const Names* Folder(const std::string& folder, const struct stat* known = nullptr);

 private:
  std::unordered_map<std::string, Names> listings_;
};

}  // namespace shell
