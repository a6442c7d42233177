// What the file commands share: DOS's devices, copying a file's data, the files a wildcard
// names and the arguments of a file command.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_state.h"

namespace shell {

enum class Device { None, Null, Console };
// The device a DOS path names, whatever folder or extension is written with it: CON is the
// console; NUL, and PRN, AUX, LPT1-3 and COM1-4 (no such hardware here), are nothing.
Device DeviceOf(std::string_view dosPath);

// Opens a host file for the user as a file, with open(2)'s `flags` (O_CREAT, O_TRUNC and
// O_APPEND as a redirection or a copy wants them). A FIFO, a device or a folder is refused at
// once (DOS's "Access denied") instead of waiting for a writer, reading without end or being
// truncated. The descriptor, or -1 with the DOS error number in `error`.
int OpenFile(const std::string& hostPath, int flags, int& error);
int OpenFileToRead(const std::string& hostPath, int& error);

// Copies all of `in` to `out`; with `stopAtCtrlZ` (text) the data ends at a Ctrl-Z. 0 or the
// host errno (EINTR after Ctrl-C).
int Pump(int in, int out, bool stopAtCtrlZ);

// The whole contents of a host file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& hostPath);

// Whether a host file is a regular file this user may run.
bool IsExecutableFile(const std::string& hostPath);

// The names of the files in `folderText` ("" for the current directory) that match
// `pattern`, in name order; false with DOS's message printed when the folder is not there.
bool MatchingFiles(ShellState& state, const std::string& folderText, const std::string& pattern,
                   std::vector<std::string>& names);

// The arguments of a file command without its switches; false, with DOS's message printed,
// when there are fewer than `least` or more than `most`, or a switch other than `allowed`.
bool PathArguments(std::string_view tail, std::size_t least, std::size_t most,
                   std::initializer_list<const char*> allowed, std::vector<std::string>& paths,
                   std::vector<std::string>* switches = nullptr);

}  // namespace shell
