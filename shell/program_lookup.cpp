// Programs: the command word looked for in the current directory, the DOS PATH and the host's
// PATH (.COM, .EXE, .BAT in DOS's order), host programs started without a shell, their
// arguments and environment, and the directories they leave behind.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "shell/dos_program.h"
#include "shell/file_access.h"
#include "platform/dos/child_process.h"
#include "platform/text/text_encoding.h"
#include "shell/file_paths.h"
#include "shell/host_wildcards.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr const char* EXTENSION_ORDER[] = {".COM", ".EXE", ".BAT"};
constexpr std::size_t MAX_HANDOVER_BYTES = 64 * 1024;

bool IsRegularFile(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether a host file this user may run is there; `listedRegular` where the folder's listing
// has seen it as a regular file, which then needs no stat.
bool IsExecutable(const std::string& hostPath, bool listedRegular) {
  return listedRegular ? access(hostPath.c_str(), X_OK) == 0 : IsExecutableFile(hostPath);
}

// A host file found for a command: a batch file (by its name), a DOS program, or an
// executable host file.
FoundCommand Classify(const ShellState& state, const std::string& host, bool listedRegular) {
  if (EndsWithNoCase(host, ".BAT")) {
    if (listedRegular || IsRegularFile(host)) return {FoundCommand::Kind::Batch, host};
    return {};
  }
  if (IsDosProgram(state, host)) return {FoundCommand::Kind::DosProgram, host};
  if (IsExecutable(host, listedRegular)) return {FoundCommand::Kind::Program, host};
  return {};
}

// The host names to try for a DOS name, as the DOS layer resolves names: the exact spelling
// when it is there, else the first in name order that equals it without regard to case.
// (Where the folder cannot be listed: the name as written, then in lower case.)
std::vector<std::string> DosCandidates(const platform::FolderListings::Names& names, const std::string& name) {
  if (!names.Listed()) return names.Matching(name);
  std::string entry = names.Entry(name);
  if (entry.empty()) return {};
  return {std::move(entry)};
}

// In one DOS folder ("" for the current directory): the name as given when it has an
// extension, otherwise with .COM, .EXE and .BAT in turn. The folder is resolved and listed
// once for all of them.
FoundCommand FindInFolder(ShellState& state, const std::string& folder, const std::string& name) {
  if (platform::HasForbiddenCharacter(name)) return {};
  // The folder's stat from its resolution tells the cache whether its listing still holds.
  struct stat info {};
  const std::optional<std::string> hostFolder = state.dos->HostFolder(FolderText(folder), info);
  if (!hostFolder) return {};
  const platform::FolderListings::Names* names = state.dos->Listings().Folder(*hostFolder, &info);
  if (names == nullptr) return {};
  const bool hasExtension = name.find('.') != std::string::npos;
  for (const char* extension : EXTENSION_ORDER) {
    for (const std::string& candidate : DosCandidates(*names, hasExtension ? name : name + extension)) {
      const std::string host = *hostFolder + (hostFolder->back() == '/' ? "" : "/") + candidate;
      FoundCommand found = Classify(state, host, names->IsRegularFile(candidate));
      if (found.kind != FoundCommand::Kind::None) return found;
    }
    if (hasExtension) break;
  }
  return {};
}

// A host program in a host folder whose name equals `word` without regard to case: the name
// as written first, then in lower case, then the first of the others in name order.
std::optional<std::string> FindInHostFolder(ShellState& state, const std::string& folder, const std::string& word) {
  const platform::FolderListings::Names* listing = state.dos->Listings().Folder(folder);
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names = listing->Matching(word);
  const std::string lower = platform::LowerCaseAscii(word);
  std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return name == lower; });
  std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return name == word; });
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (IsExecutable(path, listing->IsRegularFile(name))) return path;
  }
  return std::nullopt;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = Trim(text.substr(start, end - start));
    if (!item.empty()) items.emplace_back(item);
    start = end + 1;
  }
  return items;
}

// The child's end: the directories it left in the handover file, taken as DOS would. The file
// is empty when it is made and emptied again after a child that wrote in it, so that it is
// empty at every child's start and a child that writes nothing hands nothing back.
void TakeHandedBack(ShellState& state, std::string_view given) {
  if (state.directoryFd < 0) return;
  std::string text(MAX_HANDOVER_BYTES, '\0');
  ssize_t got;
  while ((got = pread(state.directoryFd, text.data(), text.size(), 0)) < 0 && errno == EINTR) {
  }
  if (got != 0) {
    while (ftruncate(state.directoryFd, 0) != 0 && errno == EINTR) {
    }
  }
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  if (!text.empty()) state.dos->TakeDirectories(text, given);
  // A program that ended in error asks for the prompt: going on with the batch file that
  // started it would run what its failure left behind (the menu's last AUTOEXE.BAT, again).
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    if (rest.substr(0, end) == platform::BATCH_END_LINE) EndAllBatches(state);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
}

// Whether a program is this interpreter.
bool IsSelf(const ShellState& state, const std::string& hostPath) {
  struct stat a {}, b {};
  return stat(hostPath.c_str(), &a) == 0 && stat(state.selfPath.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

FoundCommand FindCommand(ShellState& state, std::string_view word) {
  const std::string name(word);
  if (name.empty()) return {};
  // A full host path: the host program itself, also where a DOS command has its name.
  if (name.front() == '/') {
    if (IsDosProgram(state, name)) return {FoundCommand::Kind::DosProgram, name};
    return IsExecutableFile(name) ? FoundCommand{FoundCommand::Kind::Program, name} : FoundCommand{};
  }
  if (name.find_first_of("\\/:") != std::string::npos) {
    const auto [folder, last] = SplitFolder(name);
    if (last.empty()) return {};
    return FindInFolder(state, folder, last);
  }
  FoundCommand found = FindInFolder(state, "", name);
  if (found.kind != FoundCommand::Kind::None) return found;
  for (const std::string& folder : SplitList(state.env.Get("PATH").value_or(""), ';')) {
    found = FindInFolder(state, folder, name);
    if (found.kind != FoundCommand::Kind::None) return found;
  }
  if (!state.hostSearchPath) return {};
  for (const std::string& folder : SplitList(*state.hostSearchPath, ':')) {
    if (folder.front() != '/') continue;  // a relative entry would depend on the DOS directory
    if (const auto path = FindInHostFolder(state, folder, name)) return {FoundCommand::Kind::Program, *path};
  }
  return {};
}

std::vector<std::string> HostArguments(const ShellState& state, std::string_view tail) {
  std::vector<std::string> arguments;
  for (const Argument& argument : SplitArguments(tail)) {
    if (std::vector<std::string> names = ExpandHostWildcard(state, argument); !names.empty()) {
      arguments.insert(arguments.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
      continue;
    }
    const std::string& text = argument.text;
    // Switches, and anything with a host separator, go as they are.
    if (text.empty() || text.front() == '-' || text.find('/') != std::string::npos) {
      arguments.push_back(text);
      continue;
    }
    const bool dosPath = text.find('\\') != std::string::npos ||
                         (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])));
    std::string host;
    try {
      host = state.dos->HostPath(text);
    } catch (const platform::DosError&) {
      arguments.push_back(text);
      continue;
    }
    // A DOS path goes as its host path (a new file in an existing folder too); a plain name
    // only when it names something in the current directory.
    struct stat info {};
    arguments.push_back(dosPath || lstat(host.c_str(), &info) == 0 ? host : text);
  }
  return arguments;
}

std::vector<std::string> ChildEnvironment(const ShellState& state, std::string* given) {
  platform::Environment env = state.env;
  // The DOS PATH travels as QUORRA_PATH (empty: none); the host's PATH is the children's.
  env.Set("QUORRA_PATH", state.env.Get("PATH").value_or(""));
  env.Unset("PATH");
  if (state.hostSearchPath) env.Set("PATH", *state.hostSearchPath);
  for (const auto& [name, value] : state.dos->DirectoryVariables(given)) env.Set(name, value);
  for (const auto& [name, value] : state.dos->Drives().Variables()) env.Set(name, value);
  if (!state.directoryFile.empty()) env.Set(std::string(platform::DIRECTORY_FILE_VARIABLE), state.directoryFile);
  return env.ToStrings();
}

void RunProgram(ShellState& state, const std::string& hostPath, std::string_view tail) {
  // The interpreter itself takes DOS paths: its command line goes as it stands (the files are
  // compared only for a line that starts with /C).
  std::vector<std::string> arguments;
  const std::string_view line = Trim(tail);
  if (line.size() >= 2 && line[0] == '/' && (line[1] == 'C' || line[1] == 'c') && IsSelf(state, hostPath)) {
    arguments = {"/C", std::string(Trim(line.substr(2)))};
  } else {
    arguments = HostArguments(state, tail);
  }
  arguments.insert(arguments.begin(), hostPath);
  TerminalForChild(state);
  std::string given;
  std::vector<std::string> environment = ChildEnvironment(state, &given);
  const ChildInterrupts interrupts;
  const platform::ChildEnd end =
      platform::RunChild(hostPath, std::move(arguments), std::move(environment), {}, state.childSignals);
  if (end.spawnError == 0) interrupts.Ended(end.status);
  // A child that crashed may have left the terminal in raw mode.
  RestoreTerminal(state);
  const int spawnError = end.spawnError;
  const int status = end.status;
  if (spawnError != 0) {
    const bool unknown = spawnError == ENOEXEC || spawnError == ENOENT || spawnError == EACCES;
    PrintError(unknown ? "Bad command or file name" : ErrorMessage(platform::ErrorNumberFromErrno(spawnError)));
    NoteCommandFailure(state);
    // A program that cannot be started leaves ERRORLEVEL as it was, as DOS does.
    return;
  }
  if (WIFEXITED(status)) {
    state.errorLevel = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    state.errorLevel = (128 + WTERMSIG(status)) & 0xFF;
    NoteProgramSignal(state, WTERMSIG(status));
  }
  TakeHandedBack(state, given);
}

}  // namespace shell
