// A Latin-1 locale the host may not have installed: de_DE.ISO-8859-1, compiled once for the
// test run with localedef from the locales package's sources, into a folder to name in LOCPATH.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {

inline const std::string& LatinOneLocaleFolder() {
  struct Folder {
    std::string path;
    Folder() {
      char pattern[] = "/tmp/quorra-locales-XXXXXX";
      if (mkdtemp(pattern) == nullptr) return;
      const std::string made = pattern;
      const std::string command = "localedef -i de_DE -f ISO-8859-1 " + made + "/de_DE.ISO-8859-1 >/dev/null 2>&1";
      std::system(command.c_str());
      if (std::filesystem::exists(made + "/de_DE.ISO-8859-1/LC_CTYPE")) path = made;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace platform
