// Opening a host file only when it is a regular file. A FIFO would block the open (or every
// read) for ever, a device streams without end or takes the terminal, a folder is no file:
// the open never blocks, and anything but a regular file is refused before a byte of it is
// read, written or truncated.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <limits>
#include <string>

namespace platform {

// The error of OpenRegularFile when the path names something other than a regular file.
inline constexpr int NOT_A_REGULAR_FILE = -1;

// Opens `path` with open(2)'s `flags` (O_RDONLY, O_WRONLY or O_RDWR with O_CREAT, O_EXCL,
// O_TRUNC, O_APPEND, O_NOFOLLOW); the descriptor is close-on-exec and blocking. O_TRUNC
// empties the file only once it is known to be a regular one. A file without any write
// permission is read-only, as under DOS: never opened for writing, whoever runs.
// -1 when it cannot be opened, with the host's errno or NOT_A_REGULAR_FILE in `error`.
int OpenRegularFile(const std::string& path, int flags, int& error, mode_t mode = 0666);

// The same check for an existing file, the descriptor left non-blocking (which changes nothing
// for a regular file's reads and writes): `flags` is O_RDONLY, O_WRONLY or O_RDWR, with
// O_NOFOLLOW or O_APPEND; `info` is what fstat said of it.
int OpenRegularFileNonBlocking(const std::string& path, int flags, int& error, struct stat& info);

// OpenRegularFileNonBlocking for reading; `flags` may add O_NOFOLLOW.
int OpenRegularFileToRead(const std::string& path, int& error, struct stat& info, int flags = 0);

// What `fd` holds from where it stands, read until its end or an error (EINTR retried), and
// no more reads once `maxBytes` are in: the last read may take up to a buffer beyond them.
std::string ReadFromDescriptor(int fd, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// The reason in words, for a message: "not a regular file" or the host's text for errno.
std::string OpenErrorText(int error);

}  // namespace platform
