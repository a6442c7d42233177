// platform/dos/: the DOS layer on this host: files, folders, paths, programs, the hand-over.
// DOS files, directories and processes on this host: drive letters mapped to host folders,
// DOS paths resolved without regard to case, numbered text files, directory search, the
// current directory, and commands run through the command processor.
#pragma once

#include <sys/stat.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"
#include "platform/dos/folder_listings.h"
#include "platform/environment.h"

namespace platform {

class Console;

// How a program hands its directories on. A parent names a file in QUORRA_CWD_FILE; a program
// writes its current drive's directory and the other drives' directories there when it ends
// (DOS keeps the current directory when a program ends; a host program cannot change its
// parent's). A parent hands a child the current directories of the drives that are not current
// in QUORRA_DIR_<letter>=\UM\DOCS; the current drive's is the child's host working directory.
inline constexpr std::string_view DIRECTORY_FILE_VARIABLE = "QUORRA_CWD_FILE";
inline constexpr std::string_view DIRECTORY_VARIABLE_PREFIX = "QUORRA_DIR_";
// The line of that file by which a program that ends in error asks its parent to end every
// batch file and show the prompt, instead of going on with the batch file that started it.
inline constexpr std::string_view BATCH_END_LINE = "END BATCH";
// Writes only that line into the file QUORRA_CWD_FILE names (when it exists): for a program
// that asks for the end of the batch files until it knows it ends well. Never throws.
void LeaveBatchEnd(const Environment& env);

// The user's data folder for Quorra: $XDG_DATA_HOME/quorra (default ~/.local/share/quorra),
// which holds the default C: and the prompt's history. Not created here.
std::string DataFolder(const Environment& env);

// Drive letters mapped to host folders: QUORRA_DRIVE_<letter>=<folder>. C: is always there:
// unless QUORRA_DRIVE_C names it, it is $XDG_DATA_HOME/quorra/C (default
// ~/.local/share/quorra/C), created when missing.
class DriveMap {
 public:
  static DriveMap FromEnvironment(const Environment& env);
  void Map(char letter, std::string hostFolder);  // the folder made absolute, no closing '/'
  std::optional<std::string> Folder(char letter) const;  // letter in either case
  // Creates a drive's folder and the folders on the way to it; true when it is a folder now.
  bool CreateFolder(char letter) const;
  // The drive whose folder holds this absolute host path, and the DOS path on it
  // ("\" for the drive's root, else "\UM\DOCS" in the host's spelling).
  struct Location {
    char drive;
    std::string dosPath;
  };
  std::optional<Location> Locate(std::string_view hostPath) const;
  const std::map<char, std::string>& Drives() const { return drives_; }
  // QUORRA_DRIVE_<letter>=<folder> for every drive, so that a child sees the same drives.
  std::map<std::string, std::string> Variables() const;
  static std::string VariableName(char letter);

 private:
  std::map<char, std::string> drives_;  // upper-case letter -> folder
};

// A DOS path taken apart: drive (0 when none given), whether it starts at the root,
// and its components ("." and ".." kept for the resolver).
struct DosPath {
  char drive = 0;
  bool absolute = false;
  std::vector<std::string> parts;
  bool trailingSeparator = false;
};
DosPath ParseDosPath(std::string_view text);
// True when a name holds a character DOS forbids in names: < > | " and control characters,
// and the wildcards * and ? unless they are allowed (search patterns).
bool HasForbiddenCharacter(std::string_view name, bool wildcardsAllowed = false);
// True when a name is one of DOS's device names (NUL, CON, PRN, AUX, LPT1-LPT3, COM1-COM4),
// in either case and with or without an extension: DOS reserves them in every directory.
bool IsDeviceName(std::string_view name);
// DOS wildcard match of a file name against a pattern, without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// The run-time error number for a host errno, or for NOT_A_REGULAR_FILE (regular_file.h).
int ErrorNumberFromErrno(int hostErrno);
// The host's working directory as it is now; empty when it cannot be read (removed).
std::string HostWorkingDirectory();

enum class OpenMode {
  Input,    // missing: 53
  Output,   // created or emptied (the old data go at Close, which leaves only the new)
  Append,   // created if missing; written after the data, over a Ctrl-Z in the last 256 bytes
  Replace,  // as Output, but the old file is replaced only when the new one is complete
};

class Dos {
 public:
  // `console` hands the terminal to child commands. The process's host working directory
  // gives the current drive and directory; it must lie on a mapped drive (see Located). The
  // other drives start in the directories QUORRA_DIR_<letter> names, where they exist.
  Dos(DriveMap drives, Environment env, Console& console);
  // Without a console: child commands get the terminal as it is.
  Dos(DriveMap drives, Environment env);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  const DriveMap& Drives() const { return drives_; }
  const Environment& Env() const { return env_; }
  // False when the host working directory is on no mapped drive.
  bool Located() const;

  // ---- Paths (dos_paths.cpp) ----
  // The host path of a DOS path, each component matched without regard to case; a last
  // component that does not exist is spelled in upper case, as DOS stores names. A missing folder on the way: 76;
  // an unmapped drive: 68; wildcards or bad characters: 64.
  std::string HostPath(std::string_view dosPath, QUORRA_HERE) const;
  // The host folder a DOS folder path names ("" for the current directory), with what stat(2)
  // says of it from the resolution itself; nullopt when it names no folder. Never throws.
  std::optional<std::string> HostFolder(std::string_view dosPath, struct stat& info) const;
  char CurrentDrive() const;
  // The host folders' listings this DOS reads its names from, for lookups of its users.
  FolderListings& Listings() const { return listings_; }

  // ---- Files (dos_files.cpp) ----
  // Numbers 1-255 (else 52; in use: 55). A folder, or a read-only file (no write permission
  // bit, whoever runs) opened for writing: 75.
  void Open(int number, std::string_view path, OpenMode mode, QUORRA_HERE);
  // Up to CR (a following LF skipped) or a lone LF, without the end; nothing left: 62.
  std::string ReadLine(int number, QUORRA_HERE);
  // True at the end of the data or at a Ctrl-Z.
  bool AtEnd(int number, QUORRA_HERE);
  void Write(int number, std::string_view text, QUORRA_HERE);
  void EndLine(int number, QUORRA_HERE);  // CR LF
  // Whether what the file holds so far is empty or ends with a line end (not for Input: 54).
  bool AtLineStart(int number, QUORRA_HERE);
  // Flushes; a write error (a full disk: 61) surfaces here at the latest. Replace puts the
  // new file in place here; on any failure the old file stays whole.
  void Close(int number, QUORRA_HERE);
  void CloseAll();  // never throws
  bool IsOpen(int number) const;

  // ---- Directory search (dos_find.cpp) ----
  // Normal files only (no folders, no hidden dot names), in name order, bare names as the
  // host spells them; "" when none, also for a missing folder. A pattern ending in ":" or
  // "\" is "*.*".
  std::string FindFirst(std::string_view pattern, QUORRA_HERE);
  std::string FindNext();

  // ---- Directories (dos_dirs.cpp) ----
  // "C:\" for a root, else "C:\UM" without a closing backslash, in upper case; "" when the
  // program is on no mapped drive. Each drive has its own current directory.
  std::string CurrentDirectory() const;
  std::string CurrentDirectory(char drive, QUORRA_HERE) const;  // unmapped: 68
  // On the current drive a host chdir; on another drive only that drive's directory changes.
  void ChangeDirectory(std::string_view path, QUORRA_HERE);  // missing: 76
  void ChangeDrive(char drive, QUORRA_HERE);                 // to its own current directory
  void MakeDirectory(std::string_view path, QUORRA_HERE);    // existing: 75; missing parent: 76
  void RemoveDirectory(std::string_view path, QUORRA_HERE);  // not empty or current: 75
  // Old missing: 53; new exists: 58; wildcards: 64; across drives: 74; folders may be renamed.
  void Rename(std::string_view oldPath, std::string_view newPath, QUORRA_HERE);
  void Delete(std::string_view path, QUORRA_HERE);  // missing: 53; read-only or a folder: 75

  // ---- Commands (dos_run.cpp) ----
  // COMSPEC runs with "/C" and the command (cut to 124 characters), and is waited for.
  // No COMSPEC: error 5. The exit status is not seen.
  void RunCommand(std::string_view command, QUORRA_HERE);

  // ---- Directories handed between programs (dos_handover.cpp) ----
  // QUORRA_DIR_<letter> for every mapped drive but the current one, for a child's environment;
  // with `asText`, the same directories as DirectoriesText gives them, from the same reading
  // of the working directory.
  std::map<std::string, std::string> DirectoryVariables(std::string* asText = nullptr) const;
  // Every mapped drive's current directory, one a line ("C:\UM\n"), the current drive first.
  std::string DirectoriesText() const;
  // Takes such a text from a child that has ended: the first line's drive becomes current and
  // each drive goes to its directory; lines that no longer resolve are passed over. `given`:
  // the directories the child was handed (DirectoryVariables' text at its start); a child that
  // hands them back as they were changes nothing, which is then known without a look at the
  // working directory (a child cannot change this program's).
  void TakeDirectories(std::string_view text, std::optional<std::string_view> given = std::nullopt);
  // Writes DirectoriesText into the file QUORRA_CWD_FILE names, when it names one that exists
  // (it is never created here), and BATCH_END_LINE when the batch files are to end. Never throws.
  void LeaveDirectories() const;
  // Whether the parent ends its batch files when this program ends (default: it goes on).
  void SetBatchEndOnExit(bool end) { batchEndOnExit_ = end; }
  bool BatchEndOnExit() const { return batchEndOnExit_; }

  struct OpenFile;

 private:
  // A DOS path matched against the host folders of its drive (dos_paths.cpp).
  struct Resolved {
    char drive = 0;
    std::vector<std::string> parts;  // from the root, host spelling; a missing last one in upper case
    std::string hostPath;
    std::string parentHost;  // the host folder that holds the last component
    bool exists = false;
    bool isDirectory = false;
    bool isRegular = false;
    bool isOther = false;  // neither a file nor a folder: a FIFO, a device, a socket
    bool readOnly = false;  // no write permission bit: DOS's read-only attribute
    bool trailingSeparator = false;
    struct stat info {};  // what stat(2) says of it, where it exists
  };

  OpenFile& File(int number, const std::source_location& where);
  // 0 when resolved, else the error number. Names must not hold wildcards or bad characters.
  int TryResolve(const DosPath& path, Resolved& out) const;
  Resolved Resolve(std::string_view dosPath, const std::source_location& where) const;
  // The drive and DOS path of the host working directory, read once; nullopt on no drive.
  std::optional<DriveMap::Location> WorkingLocation() const;
  // A drive's current directory as components in the host's spelling; false when unmapped.
  bool DriveDirectory(char drive, std::vector<std::string>& parts) const;
  // The same, with the working directory's drive and directory already read.
  bool DriveDirectory(char drive, const std::optional<DriveMap::Location>& here, std::vector<std::string>& parts) const;
  // Flushes and closes a file (for Replace, puts the new file in place); 0 or the error
  // number. The number is free afterwards whatever happened.
  int CloseFile(int number);
  // The directories of QUORRA_DIR_<letter> (dos_handover.cpp).
  void TakeDirectoryVariables();

  DriveMap drives_;
  Environment env_;
  Console* console_ = nullptr;
  // The current directory ("\UM", host spelling) of the drives that are not current.
  std::map<char, std::string> driveDirs_;
  std::map<int, std::unique_ptr<OpenFile>> files_;
  mutable FolderListings listings_;
  std::vector<std::string> findResults_;
  std::size_t findNext_ = 0;
  bool batchEndOnExit_ = false;
};

}  // namespace platform
