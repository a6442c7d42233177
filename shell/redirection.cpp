// Redirection of standard input and output with DOS paths and devices, and the temporary
// files of pipes.
#include "shell/redirection.h"

#include "shell/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace shell {
namespace {

// Moves descriptors 0 and 1 for a command and puts them back afterwards. Redirect turns a target
// into an open descriptor; Use has Save set the original aside, then copies the new one over it;
// the destructor restores from the saved copies. MakePipeFile keeps no state here: its caller owns
// the descriptor.
constexpr const char* NULL_DEVICE = "/dev/null";

// Close-on-exec keeps the copy out of the programs a command starts; 10 keeps it clear of the low
// descriptors.
int DuplicateAside(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 10); }

}  // namespace

StreamScope::~StreamScope() {
  if (savedOut_ >= 0) {
    dup2(savedOut_, 1);
    close(savedOut_);
    StandardOutputMoved();
  }
  if (savedIn_ >= 0) {
    dup2(savedIn_, 0);
    close(savedIn_);
  }
}

bool StreamScope::Save(int target) {
  int& saved = target == 0 ? savedIn_ : savedOut_;
  // Only the first redirection of a stream saves it: by the second, the target already is the
  // first one's file.
  if (saved < 0) saved = DuplicateAside(target);
  return saved >= 0;
}

bool StreamScope::Use(int target, int fd) {
  if (!Save(target)) {
    // fcntl gives EINVAL when the descriptor limit is 10 or lower, so it is reported like running
    // out of descriptors.
    PrintError(ErrorMessage(platform::ErrorNumberFromErrno(errno == EINVAL ? EMFILE : errno)));
    return false;
  }
  dup2(fd, target);
  if (target == 1) StandardOutputMoved();
  return true;
}

bool StreamScope::Redirect(const Redirection& redirection) {
  const bool input = redirection.kind == Redirection::Kind::Input;
  const int target = input ? 0 : 1;
  int fd = -1;
  const Device device = DeviceOf(redirection.target);
  if (device == Device::Console) {
    const int console = input ? state_.consoleIn : state_.consoleOut;
    return console < 0 || Use(target, console);
  }
  if (device == Device::Null) {
    fd = open(NULL_DEVICE, (input ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
  } else {
    std::string hostPath;
    try {
      hostPath = state_.dos->HostPath(redirection.target);
    } catch (const platform::DosError& error) {
      const bool drive = error.number == platform::err::INVALID_DRIVE;
      PrintError(drive ? INVALID_DRIVE_MESSAGE : input ? "File not found" : "File creation error");
      return false;
    }
    // DOS's read-only attribute is a file without write permission bits, whoever runs.
    struct stat info {};
    // Mode 0444 & 0222 is 0 and is refused; 0644 leaves 0200 and goes on. Root's open would not
    // fail on the bits alone.
    if (!input && stat(hostPath.c_str(), &info) == 0 && (info.st_mode & 0222) == 0) {
      PrintError("Access denied");
      return false;
    }
    int flags = 0;
    switch (redirection.kind) {
      case Redirection::Kind::Input: flags = O_RDONLY; break;
      case Redirection::Kind::Output: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
      case Redirection::Kind::Append: flags = O_WRONLY | O_CREAT | O_APPEND; break;
    }
    int error = 0;
    fd = OpenFile(hostPath, flags, error);
    if (fd < 0 && error == platform::err::ACCESS_DENIED) {
      PrintError("Access denied");
      return false;
    }
  }
  if (fd < 0) {
    PrintError(input ? "File not found" : "File creation error");
    return false;
  }
  const bool used = Use(target, fd);
  close(fd);
  return used;
}

int MakePipeFile() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These errors can mean that O_TMPFILE is not supported, so a named file is tried; others return
  // -1 at once.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = std::string(folder) + "/quorra-pipe-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  // Unlinked at once, the file lasts until its last descriptor closes.
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace shell
