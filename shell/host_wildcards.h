// A host program's wildcard arguments: what a Linux shell would have given it for them.
#pragma once

#include <string>
#include <vector>

#include "shell/parser.h"
#include "shell/shell_state.h"

namespace shell {

// The names an unquoted argument with "*" or "?" in its last name matches in its folder
// (the current directory, a DOS folder or a host folder), sorted, as the host spells them:
// bare names for the current directory, the folder as written before them for a host folder,
// host paths for a DOS folder. Matching ignores case, as DOS names do; a name that starts with
// "." matches only a pattern that does. Empty when nothing matches, the argument is quoted or
// has no wildcard: it then goes as written.
std::vector<std::string> ExpandHostWildcard(const ShellState& state, const Argument& argument);

}  // namespace shell
