// The installation flow: destination and source questions, X.BAT and QUORRAX.CFG, the copies
// through the command processor, the backup of an old menu, the boot question and the end.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace installer {

inline constexpr const char* DESTINATION_QUESTION = "Complete DRIVE:\\PATH to install into?";
inline constexpr const char* SOURCE_QUESTION = "Complete Path to Distribution Files?";
inline constexpr const char* BOOT_LINES[] = {"Files placed in Destination Directory..", "", "",
                                             "In order to run at BOOT UP, Quorra ",
                                             "MUST find an X in AUTOEXEC.BAT. This  ",
                                             "is highly recommended. May I make this",
                                             "very minor modification now? <Y/n> "};
inline constexpr const char* COMPLETION_LINES[] = {",/A Basic QUORRAX.CFG File was created, ",
                                                   "  and placed in the Root Directory where",
                                                   "  it MUST reside for proper operation...",
                                                   ",/A File called X.BAT was created in the",
                                                   "  Root directory. Some editing of these ",
                                                   "  Files may be needed in unusual cases, ",
                                                   "  depending on the System configuration."};
inline constexpr const char* MENU_RENAMED_LINE = "  Existing MENU.DAT renamed to MENU.BKU.";
// When the old menu could not be renamed (a MENU.BKU is there already), it is left as it was
// and the distribution's MENU.DAT is not copied over it.
inline constexpr const char* MENU_KEPT_LINE = "  Your MENU.DAT was kept as it was.";
inline constexpr const char* COMPLETION_LAST_LINE = "  To run Quorra always simply type X.";
inline constexpr const char* COMPLETION_PROMPT = " * INSTALL COMPLETE * <ENTER> TO EXIT * ";

// What lasts over the passes of one run of the installer.
struct InstallerRun {
  bool menuRenamed = false;  // an earlier pass renamed MENU.DAT to MENU.BKU
};

// One pass of the whole flow. Ends the program (ProgramEnd) or starts over (Restart).
[[noreturn]] void RunInstallation(InstallerRun& run, platform::Platform& p);
// The installer program: passes until it ends. Returns the exit status.
int RunInstaller(platform::Platform& p);

// The accepted form of a destination answer (already upper case).
bool IsDestinationForm(const std::string& answer);
// The contents of X.BAT and QUORRAX.CFG for a destination ("C:" for a root).
std::vector<std::string> RootBatchLines(const std::string& destDrive, const std::string& destDir);
std::vector<std::string> ConfigLines(const std::string& destDir);
// The copy command handed to the command processor; file names in quotes, so that a name can
// change nothing but the file copied.
std::string CopyCommand(const std::string& sourceDir, const std::string& fileName, const std::string& destDir);

}  // namespace installer
