// The names in host folders, listed once and listed again when a folder changes, so that DOS
// names matched without regard to case, directory searches and command lookups do not read a
// folder again for every name, every extension and every line.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class FolderListings {
 public:
  // A folder's names, by their capitals (CapitalsOf), the way DOS compares names.
  class Names {
   public:
    // The names that equal `name` without regard to case, in name order (where the folder
    // could not be listed, the names to try: `name` as written and in lower case).
    std::vector<std::string> Matching(std::string_view name) const;
    // The one entry a DOS name stands for: the exact spelling where it is there, else the
    // first in name order that equals it without regard to case; empty when none.
    std::string Entry(std::string_view name) const;
    // Every name but "." and "..", in no particular order.
    std::vector<std::string> All() const;
    bool Listed() const { return listed_; }
    // Whether the listing saw `name` as a regular file itself, not a link or anything else
    // (false also where it could not tell).
    bool IsRegularFile(std::string_view name) const;

   private:
    friend class FolderListings;
    struct Item {
      std::string name;
      unsigned char type;  // readdir's d_type
    };
    timespec modified_{};
    bool settled_ = false;  // read late enough after its last change to be seen whole
    bool listed_ = false;   // its names could be read
    std::unordered_map<std::u32string, std::vector<Item>> byCapitals_;
  };

  // The names in host folder `folder`, read again unless a listing that still holds is kept;
  // null when it is not a folder. `known` is what stat(2) has just said of it, where the caller
  // has that. Valid until the next call.
  const Names* Folder(const std::string& folder, const struct stat* known = nullptr);
  // A kept listing that still holds for a folder of which stat(2) has just said `known`; null
  // where there is none (nothing is read).
  const Names* Kept(const std::string& folder, const struct stat& known) const;

 private:
  std::unordered_map<std::string, Names> listings_;
};

}  // namespace platform
