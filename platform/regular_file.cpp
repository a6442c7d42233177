// A regular file opened without blocking: O_NONBLOCK and O_NOCTTY at the open, the kind
// checked on the descriptor (so a file swapped for a FIFO after a check cannot slip past),
// then the truncation asked for and blocking reads and writes again (the status flags set
// from the ones asked for: F_SETFL takes only O_APPEND, O_NONBLOCK and their kind).
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string ReadFromDescriptor(int fd, std::size_t maxBytes) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while (text.size() < maxBytes && ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

namespace {

// Opened without blocking, the kind checked on the descriptor; -1 with `error` set otherwise.
int OpenNonBlocking(const std::string& path, int flags, int& error, mode_t mode, struct stat& info) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) {
    error = errno;
    // A FIFO without a reader refuses a non-blocking writer (ENXIO), a folder a writer (EISDIR).
    if ((error == ENXIO || error == EISDIR) && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error = NOT_A_REGULAR_FILE;
    }
    return -1;
  }
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = NOT_A_REGULAR_FILE;
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

// A file without any write permission is never opened for writing, whoever runs.
bool WritableOrRead(int flags, const struct stat& info) {
  return (flags & O_ACCMODE) == O_RDONLY || (info.st_mode & 0222) != 0;
}

}  // namespace

int OpenRegularFileNonBlocking(const std::string& path, int flags, int& error, struct stat& info) {
  const int fd = OpenNonBlocking(path, flags & ~(O_CREAT | O_EXCL | O_TRUNC), error, 0, info);
  if (fd < 0) return -1;
  if (!WritableOrRead(flags, info)) {
    close(fd);
    error = EACCES;
    return -1;
  }
  error = 0;
  return fd;
}

int OpenRegularFileToRead(const std::string& path, int& error, struct stat& info, int flags) {
  return OpenRegularFileNonBlocking(path, O_RDONLY | flags, error, info);
}

int OpenRegularFile(const std::string& path, int flags, int& error, mode_t mode) {
  const bool truncate = (flags & O_TRUNC) != 0;
  struct stat info {};
  const int fd = OpenNonBlocking(path, flags & ~O_TRUNC, error, mode, info);
  if (fd < 0) return -1;
  if (!WritableOrRead(flags, info)) {
    error = EACCES;  // read-only, as DOS's attribute is, whoever runs
  } else if ((truncate && info.st_size != 0 && ftruncate(fd, 0) != 0) ||
             fcntl(fd, F_SETFL, flags & ~(O_TRUNC | O_NONBLOCK)) != 0) {
    error = errno;
  } else {
    error = 0;
    return fd;
  }
  close(fd);
  return -1;
}

std::string OpenErrorText(int error) {
  return error == NOT_A_REGULAR_FILE ? "not a regular file" : std::strerror(error);
}

}  // namespace platform
