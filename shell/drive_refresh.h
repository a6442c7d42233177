// An installed drive kept in step with the distribution the interpreter boots from: at boot,
// the home folder's copies of the distribution's files are replaced where the distribution's
// differ in content, unless the user changed a copy since it was installed. A record beside
// them holds the content hash of each copy as it was installed.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace shell {

struct ShellState;

// The record of the installed copies, a hidden file in the home folder: one line a file, its
// name, the content hash of the copy as installed ("-" when not known) and, for a copy kept
// because the user changed it, the hash of the distribution's copy that was not taken.
inline constexpr std::string_view COPIES_RECORD = ".QUORRAX.SUM";
// QUORRA_UPDATE=off keeps the drive's copies as they are.
inline constexpr std::string_view UPDATE_VARIABLE = "QUORRA_UPDATE";

enum class RefreshMode {
  Update,  // replace the copies that are as installed and differ, add missing ones
  Record,  // only record the copies as they are now (after an installation)
};

struct RefreshReport {
  std::vector<std::string> updated;  // names replaced or added
  // Copies left as they are that the user has not been told of yet for this distribution:
  // changed by hand, or not replaceable (with the reason).
  struct Kept {
    std::string name;
    std::string problem;  // empty: changed since it was installed
  };
  std::vector<Kept> kept;
};

// Brings the copies in `homeDir` (a DOS path ending in "\", as \QUORRAX.CFG gives it) in step
// with the files of the host folder `distribution`. The user's own files (MENU.DAT, ALARMX.DAT,
// AUTOEXEC.BAT, X.BAT, QUORRAX.CFG and the menu's other files) are never written. New files get
// the distribution copy's execute bits, less `fileMask`. Never throws.
RefreshReport RefreshCopies(platform::Dos& dos, std::string_view homeDir, const std::string& distribution,
                            RefreshMode mode, mode_t fileMask);

// The boot's part: the home directory from the boot drive's \QUORRAX.CFG, QUORRA_UPDATE, and a
// line on the screen for what was done ("Quorra updated on C:\ from <folder>") and for each
// copy kept. Nothing happens without a configuration file or a distribution folder.
void RefreshInstalledDrive(ShellState& state, const std::string& distribution, RefreshMode mode);

}  // namespace shell
