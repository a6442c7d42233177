// What the file commands share: DOS's devices and their names, copying data, the files a
// wildcard names, the arguments of a file command and DOS's messages for failures.
#include "shell/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/regular_file.h"

namespace shell {
namespace {

constexpr char CTRL_Z = 0x1A;
constexpr std::size_t COPY_BUFFER = 64 * 1024;

// The last name of a DOS path, without the closing colons DOS allows after a device ("CON:").
std::string_view LastName(std::string_view dosPath) {
  while (!dosPath.empty() && dosPath.back() == ':') dosPath.remove_suffix(1);
  // The closing colons have to go first: the search below also stops at ":", so "CON:" would
  // otherwise leave an empty name. "C:\UM\CON:" gives "CON".
  const std::size_t slash = dosPath.find_last_of("\\/:");
  return slash == std::string_view::npos ? dosPath : dosPath.substr(slash + 1);
}

}  // namespace

// CON is the keyboard and the screen; every other device takes output and gives no input.
Device DeviceOf(std::string_view dosPath) {
  const std::string_view name = LastName(dosPath);
  if (!platform::IsDeviceName(name)) return Device::None;
  return IsDeviceName(name, "CON") ? Device::Console : Device::Null;
}

// `error` is written only on failure, so on success it keeps what the caller put there. The caller
// owns the descriptor and closes it.
int OpenFile(const std::string& hostPath, int flags, int& error) {
  int hostError = 0;
  const int fd = platform::OpenRegularFile(hostPath, flags, hostError);
  if (fd < 0) {
    error = platform::ErrorNumberFromErrno(hostError);
  }
  return fd;
}

int OpenFileToRead(const std::string& hostPath, int& error) { return OpenFile(hostPath, O_RDONLY, error); }

// Neither descriptor is closed here, and what was written before a failure stays written.
int Pump(int in, int out, bool stopAtCtrlZ) {
  std::vector<char> buffer(COPY_BUFFER);
  for (;;) {
    // Looked at before each read: a signal that breaks off the read below comes back here through
    // `continue`, which ends the copy if it was Ctrl-C and reads again if not. The flag is left
    // set for the callers.
    if (interruptPending) return EINTR;  // Ctrl-C stops the command
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    std::size_t size = static_cast<std::size_t>(got);
    bool end = false;
    if (stopAtCtrlZ) {
      // Only the bytes before the Ctrl-Z count: "AB", Ctrl-Z, "C" gives size 2, so "AB" is written
      // and the copy ends with 0.
      for (std::size_t i = 0; i < size; ++i) {
        if (buffer[i] == CTRL_Z) {
          size = i;
          end = true;
          break;
        }
      }
    }
    // EIO stands in when errno is 0, since returning 0 would report the failed write as a complete
    // copy.
    if (!WriteAll(out, std::string_view(buffer.data(), size))) return errno != 0 ? errno : EIO;
    if (end) return 0;
  }
}

// Names are added to what `names` already holds. True with nothing added means the folder exists
// but no file matched, which the caller has to report itself.
bool MatchingFiles(ShellState& state, const std::string& folderText, const std::string& pattern,
                   std::vector<std::string>& names) {
  try {
    struct stat info {};
    const std::string folder = state.dos->HostPath(folderText.empty() ? "." : folderText);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      PrintLine(ErrorMessage(platform::err::PATH_NOT_FOUND));
      return false;
    }
    // FindNext takes no argument, so the search's place is kept in the Dos object; an empty name
    // ends it.
    for (std::string name = state.dos->FindFirst(folderText + pattern); !name.empty(); name = state.dos->FindNext()) {
      names.push_back(name);
    }
  } catch (const platform::DosError& error) {
    PrintLine(ErrorMessage(error.number));
    return false;
  }
  return true;
}

bool PathArguments(std::string_view tail, std::size_t least, std::size_t most, std::initializer_list<const char*> allowed,
                   std::vector<std::string>& paths, std::vector<std::string>* switches) {
  for (const Argument& argument : SplitBuiltinArguments(tail)) {
    // A quoted argument is a path even when it starts with "/". The test for empty text must come
    // before front().
    if (!argument.quoted && !argument.text.empty() && argument.text.front() == '/') {
      bool known = false;
      // The whole argument is compared: with "/Q" allowed, "/q" passes and "/QX" is refused.
      for (const char* name : allowed) known = known || EqualNoCase(argument.text, name);
      if (!known) {
        PrintLine("Invalid switch - " + argument.text);
        return false;
      }
      // Stored in upper case so that callers can compare it directly; without a list the switch is
      // accepted and dropped.
      if (switches != nullptr) switches->push_back(UpperCase(argument.text));
      continue;
    }
    paths.push_back(argument.text);
  }
  if (paths.size() < least) {
    PrintLine("Required parameter missing");
    return false;
  }
  if (paths.size() > most) {
    PrintLine("Too many parameters");
    return false;
  }
  return true;
}

std::string ErrorMessage(int number) {
  namespace err = platform::err;
  switch (number) {
    case err::FILE_NOT_FOUND: return "File not found";
    case err::PATH_NOT_FOUND: return "Path not found";
    case err::INVALID_DRIVE: return INVALID_DRIVE_MESSAGE;
    case err::ACCESS_DENIED: case err::WRITE_PROTECTED: return "Access denied";
    case err::BAD_NAME: return "Invalid filename";
    case err::FILE_EXISTS: return "File exists";
    case err::DISK_FULL: return "Insufficient disk space";
    case err::DRIVE_NOT_READY: return "Drive not ready";
    case err::TOO_MANY_FILES: return "Too many open files";
    default: return "General failure";
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents = platform::ReadFromDescriptor(fd);
  close(fd);
  return contents;
}

bool IsExecutableFile(const std::string& hostPath) {
  struct stat info {};
  // The regular file test is needed because X_OK on a folder means that it may be searched. stat
  // follows links, so a link to a program counts.
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(hostPath.c_str(), X_OK) == 0;
}

bool IsDeviceName(std::string_view dosPath, std::string_view device) {
  const std::string_view name = LastName(dosPath);
  // The extension is cut off, so "con.txt" is CON too; without a dot, find gives npos and substr
  // keeps the whole name.
  return EqualNoCase(name.substr(0, name.find('.')), device);
}

}  // namespace shell
