// DOS programs run in DOSBox: the DOS names DOSBox gives host files, the configuration and the
// batch file made for one run in a private temporary folder, and the run with its exit code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/child_process.h"

namespace platform {

// Where DOSBox shows the program: its window, nowhere (the standard output kept in a file and
// no keyboard), or the terminal through libcaca.
enum class DosboxVideo { Window, None, Caca };

// ---- Names (dosbox_names.cpp) ----
// The DOS name DOSBox gives the entry `name` of the host folder `folder`: an 8.3 name in upper
// case, or for a long name (blanks, a longer name or extension) the alias STEM~1.EXT. nullopt
// where that name cannot be known for sure: characters DOS names cannot hold, more than one
// dot, or another name in the folder that DOSBox's numbering of aliases may put first.
std::optional<std::string> DosboxName(const std::string& folder, const std::string& name);
// A DOS path in DOSBox's names ("\GAMES\COMMAN~1") for the host folder or file `hostPath`
// below the host folder `root` ("\" for the root itself); nullopt where a name has none.
std::optional<std::string> DosboxPath(const std::string& root, const std::string& hostPath);

// ---- A run (dosbox.cpp) ----
struct DosboxRun {
  std::string binary;                      // the DOSBox program
  std::map<char, std::string> drives;      // upper-case letter -> host folder
  char currentDrive = 'C';
  std::map<char, std::string> directories;  // the drives' directories in DOSBox names ("\UM")
  // The program: a DOS path on one of the drives ("C:\DOS\HELLO.COM"), or with
  // `programFolder` set, the name of the program in that host folder, which gets a drive letter
  // of its own.
  std::string program;
  std::optional<std::string> programFolder;
  std::string tail;  // the command tail, code page 437 bytes, blanks before it included
  DosboxVideo video = DosboxVideo::Window;
  bool sound = true;                     // false: DOSBox's mixer off
  std::vector<std::string> userConfigs;  // more configuration files, read after the generated one
  std::vector<std::string> environment;  // NAME=VALUE
  std::string temporaryRoot = "/tmp";    // where the private folder of the run is made
  std::optional<ChildSignals> childSignals;  // for RunChild: the caller's, or read at the start
};

struct DosboxEnd {
  int spawnError = 0;            // errno of a DOSBox that did not start
  int status = 0;                // DOSBox's waitpid status
  std::optional<int> exitCode;   // the program's, when it ended inside DOSBox
  bool folderMissing = false;    // the current directory was not there inside DOSBox
  std::string output;            // without a screen: what the program wrote to its standard output
  std::string lastMessage;       // DOSBox's report of the error that ended it, if any
  std::string setupError;        // the run's files could not be made (strerror)
};

// Why a command tail cannot go into DOSBox's batch file as it stands: it holds a line end or
// another control character, < > or | outside quotes (DOSBox would redirect), or is longer
// than DOS's 126 characters. nullopt when it can go.
std::optional<std::string> DosboxTailProblem(std::string_view tail);
// Why a host folder cannot be mounted in DOSBox (a quote or a control character in its name).
std::optional<std::string> DosboxFolderProblem(std::string_view folder);

// The generated configuration and batch file of a run whose own files are in `scratchFolder`,
// mounted at `scratchDrive`.
std::string DosboxConfiguration(const DosboxRun& run, char scratchDrive, std::string_view scratchFolder);
std::string DosboxBatch(const DosboxRun& run, char scratchDrive);
// The drive letters DOSBox may use for the run's own folders: neither mapped nor Z:, from Y:
// down.
std::vector<char> SpareDosboxDrives(const std::map<char, std::string>& drives);

// Puts a terminal back after DOSBox drew in it through libcaca, however DOSBox ended.
void PutTerminalBackAfterDosbox(int fd);

// Runs DOSBox with the generated configuration in a private folder (mode 0700), which is
// removed afterwards, and waits for it.
DosboxEnd RunDosbox(const DosboxRun& run);

}  // namespace platform
