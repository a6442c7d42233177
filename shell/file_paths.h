// DOS path texts for the file commands: a path's folder and last name, the folder text that
// names go after, wildcards, and the name a wildcard target gives a file.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace shell {

// The folder part (with its closing "\" or the drive's ":", "" for the current directory)
// and the last name: "A:\QUORRAX.EXE" gives "A:\" and "QUORRAX.EXE", "C:X" gives "C:" and "X".
std::pair<std::string, std::string> SplitFolder(std::string_view dosPath);
// A folder's path as a prefix for names in it: "C:\UM" gives "C:\UM\", "C:" and "C:\" stay.
std::string FolderText(std::string_view dosFolder);
bool HasWildcard(std::string_view name);
// The name a wildcard pattern (as in REN *.TXT *.BAK) makes of `name`: in the name and in the
// extension, "?" keeps the character at its place, "*" the rest, anything else replaces it.
std::string MapWildcardName(std::string_view pattern, std::string_view name);

}  // namespace shell
