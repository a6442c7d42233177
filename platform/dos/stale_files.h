// Files a process names after itself while it works (a save's temporary file, the
// interpreter's hand-over file), and their removal once that process is gone: a process that
// is killed cannot remove its own.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Removes the regular files of this user in `folder` named `prefix`, a process number, "-",
// anything, `suffix`, whose process no longer runs. Never throws.
void RemoveFilesOfDeadProcesses(const std::string& folder, std::string_view prefix, std::string_view suffix = "");

}  // namespace platform
