// Numbered text files: open for input, output, append and replace, line reading up to CR or
// LF and Ctrl-Z, buffered writing on file descriptors, and closing with the data flushed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/dos/stale_files.h"

namespace platform {

struct Dos::OpenFile {
  int fd = -1;
  OpenMode mode = OpenMode::Input;
  std::string hostPath;  // for Replace: the file the new one replaces at Close
  std::string tempPath;  // Replace: the new file until Close
  std::string folder;    // Replace: the folder of both
  // Replace of a file with more than one hard link: the data wait in `out` and are written
  // over the file itself at Close, so that every link keeps seeing it.
  bool inPlace = false;
  // Input: the bytes read ahead, `inLength` of them in a buffer left unwritten until a read
  // fills it (zeroing it first would cost more than the reads of a small file).
  std::unique_ptr<char[]> in;
  std::size_t inLength = 0;
  std::size_t inPos = 0;
  bool inEnd = false;  // the host reported the end of the file
  // Output, Append, Replace: the bytes not yet written, and for Output those written so far.
  std::string out;
  off_t written = 0;
  // Output, Append, Replace: the data so far is empty or ends with a line end.
  bool atLineStart = true;
  // Append: the end of the old data not looked at yet (a Ctrl-Z there goes at the first write,
  // so that a file opened and closed again stays as it was).
  bool tailPending = false;
};

namespace {

constexpr int MAX_FILE_NUMBER = 255;
constexpr char CTRL_Z = 0x1A;
constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;
constexpr std::size_t WRITE_BUFFER_BYTES = 64 * 1024;
constexpr off_t APPEND_SCAN_BYTES = 256;
// The longest line any file of the programs needs (a menu line: ten fields typed at 255
// characters each), with room to spare; the rest of a longer line is dropped.
constexpr std::size_t MAX_LINE_CHARS = 4096;
constexpr std::string_view TEMPORARY_PREFIX = ".quorra-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

int LastErrorNumber() { return ErrorNumberFromErrno(errno); }

// Writes what is buffered; the buffer is empty afterwards whatever happened.
int FlushOut(Dos::OpenFile& file) {
  std::string_view data = file.out;
  int error = 0;
  while (!data.empty()) {
    const ssize_t written = write(file.fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = LastErrorNumber();
      break;
    }
    file.written += written;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  file.out.clear();
  return error;
}

int CloseDescriptor(int& fd) {
  const int result = close(fd);
  fd = -1;
  return (result != 0 && errno != EINTR) ? LastErrorNumber() : 0;
}

// Replace: the new file is dropped and the old one stays as it was.
void Abandon(Dos::OpenFile& file) {
  if (file.fd >= 0) CloseDescriptor(file.fd);
  if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
}

// Files are opened as files only when they are regular ones: a device, a pipe or a socket
// could block the program for ever, stream without end or be destroyed by a save.
// 0, or the error number; a descriptor that is not a regular file is closed.
int KeepIfRegular(int& fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = LastErrorNumber();
    CloseDescriptor(fd);
    return error;
  }
  if (S_ISREG(info.st_mode)) return 0;
  CloseDescriptor(fd);
  return err::ACCESS_DENIED;
}

// Opens a file for writing: an existing one through what it is (a link is followed, and must
// lead to a file: a dangling link is not a way to create one elsewhere), a new one created
// here and nowhere else. Never blocks. The descriptor, or -1 with errno set.
int OpenForWriting(const std::string& path, bool exists, int flags) {
  const int common = flags | O_CLOEXEC | O_NONBLOCK;
  if (!exists) {
    const int fd = open(path.c_str(), common | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return open(path.c_str(), common);
}

// The next byte of an input file without taking it; -1 at the end of the file.
int Peek(Dos::OpenFile& file, const std::source_location& where) {
  if (file.inPos == file.inLength) {
    if (file.inEnd) return -1;
    if (!file.in) file.in.reset(new char[READ_BUFFER_BYTES]);
    file.inPos = 0;
    file.inLength = 0;
    ssize_t got;
    do {
      got = read(file.fd, file.in.get(), READ_BUFFER_BYTES);
    } while (got < 0 && errno == EINTR);
    if (got < 0) RaiseError(LastErrorNumber(), where);
    file.inLength = static_cast<std::size_t>(got);
    if (got == 0) {
      file.inEnd = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(file.in[file.inPos]);
}

// Append: opened to write after the data. Descriptor or -1; `tailPending` tells whether the end
// of the old data is still to be looked at (not where the file may be written but not read).
int OpenForAppend(const std::string& path, bool exists, bool& tailPending) {
  tailPending = true;
  const int fd = OpenForWriting(path, exists, O_RDWR | O_APPEND);
  if (fd >= 0 || errno != EACCES) return fd;
  // A file that may be written but not read gets its data appended without the Ctrl-Z check.
  tailPending = false;
  return OpenForWriting(path, exists, O_WRONLY | O_APPEND);
}

// Append, before the first write: the data end at a Ctrl-Z found in the last 256 bytes, which
// is cut off with what follows it; `atLineStart` from what is left. 0 or the error number.
int SettleAppendTail(Dos::OpenFile& file) {
  if (!file.tailPending) return 0;
  file.tailPending = false;
  const off_t size = lseek(file.fd, 0, SEEK_END);
  if (size < 0) return LastErrorNumber();
  const off_t from = std::max<off_t>(0, size - APPEND_SCAN_BYTES);
  char tail[APPEND_SCAN_BYTES];
  ssize_t got;
  do {
    got = pread(file.fd, tail, static_cast<std::size_t>(size - from), from);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return LastErrorNumber();
  const char* end = tail + got;
  const char* ctrlZ = std::find(static_cast<const char*>(tail), end, CTRL_Z);
  if (ctrlZ != tail) file.atLineStart = ctrlZ[-1] == '\n' || ctrlZ[-1] == '\r';
  else if (from > 0) file.atLineStart = false;  // a Ctrl-Z 256 bytes from the end: data before it
  if (ctrlZ != end && ftruncate(file.fd, from + (ctrlZ - tail)) != 0) return LastErrorNumber();
  return 0;
}

// Replace: a new hidden file next to the target. Descriptor or -1.
int CreateTemporary(const std::string& folder, std::string& tempPath) {
  // A save that was killed leaves its temporary file: the next save in the folder clears it.
  RemoveFilesOfDeadProcesses(folder, TEMPORARY_PREFIX, TEMPORARY_SUFFIX);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + (folder == "/" ? "" : "/") + std::string(TEMPORARY_PREFIX) + std::to_string(getpid()) + "-" +
               std::to_string(++counter) + std::string(TEMPORARY_SUFFIX);
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes a rename in this folder last across a power failure; best effort.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

Dos::Dos(DriveMap drives, Environment env, Console& console) : Dos(std::move(drives), std::move(env)) {
  console_ = &console;
}

Dos::Dos(DriveMap drives, Environment env) : drives_(std::move(drives)), env_(std::move(env)) {
  TakeDirectoryVariables();
}

// Files still open when the program ends are flushed and closed; a replacement that was
// never closed is dropped, so the old file stays whole.
Dos::~Dos() {
  for (auto& [number, file] : files_) {
    if (file->mode == OpenMode::Replace) {
      Abandon(*file);
    } else {
      if (file->mode != OpenMode::Input) FlushOut(*file);
      CloseDescriptor(file->fd);
    }
  }
}

Dos::OpenFile& Dos::File(int number, const std::source_location& where) {
  const auto found = files_.find(number);
  if (found == files_.end()) RaiseError(err::BAD_FILE_NUMBER, where);
  return *found->second;
}

bool Dos::IsOpen(int number) const { return files_.contains(number); }

void Dos::Open(int number, std::string_view path, OpenMode mode, const std::source_location& where) {
  if (number < 1 || number > MAX_FILE_NUMBER) RaiseError(err::BAD_FILE_NUMBER, where);
  if (files_.contains(number)) RaiseError(err::FILE_ALREADY_OPEN, where);
  if (path.empty()) RaiseError(err::BAD_NAME, where);
  const Resolved target = Resolve(path, where);
  if (target.parts.empty() || target.isDirectory) RaiseError(err::ACCESS_DENIED, where);
  // A name with a closing "\" stands for a folder, and there is none.
  if (target.trailingSeparator) RaiseError(err::PATH_NOT_FOUND, where);
  if (mode != OpenMode::Input && target.readOnly) RaiseError(err::ACCESS_DENIED, where);

  // What the name leads to must be a file (as the resolving saw it, links followed), so that
  // no FIFO or device is ever opened; the descriptor is checked again once open.
  if (target.isOther) RaiseError(err::ACCESS_DENIED, where);

  auto file = std::make_unique<OpenFile>();
  file->mode = mode;
  file->hostPath = target.hostPath;
  switch (mode) {
    case OpenMode::Input:
      if (!target.exists) RaiseError(err::FILE_NOT_FOUND, where);
      file->fd = open(target.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      break;
    case OpenMode::Output:
      file->fd = OpenForWriting(target.hostPath, target.exists, O_WRONLY);
      break;
    case OpenMode::Append:
      file->fd = OpenForAppend(target.hostPath, target.exists, file->tailPending);
      break;
    case OpenMode::Replace: {
      struct stat old {};
      if (target.exists) {
        // A link is kept: the file it points to is the one replaced, and it must be a file.
        char* real = realpath(target.hostPath.c_str(), nullptr);
        if (real == nullptr) RaiseError(LastErrorNumber(), where);
        file->hostPath = real;
        std::free(real);
        if (stat(file->hostPath.c_str(), &old) != 0) RaiseError(LastErrorNumber(), where);
        if (!S_ISREG(old.st_mode)) RaiseError(err::ACCESS_DENIED, where);
        if (old.st_nlink > 1) {
          file->inPlace = true;
          file->fd = OpenForWriting(file->hostPath, true, O_WRONLY);
          break;
        }
      }
      file->folder = file->hostPath.substr(0, std::max<std::size_t>(1, file->hostPath.rfind('/')));
      file->fd = CreateTemporary(file->folder, file->tempPath);
      // The new file takes the old one's owner and permissions, as far as the host allows.
      if (file->fd >= 0 && target.exists) {
        // Refused for another user's file unless privileged; the new file is then ours.
        [[maybe_unused]] const int ownerKept = fchown(file->fd, old.st_uid, old.st_gid);
        fchmod(file->fd, old.st_mode & 07777);
      }
      break;
    }
  }
  if (file->fd < 0) RaiseError(LastErrorNumber(), where);
  if (const int error = KeepIfRegular(file->fd); error != 0) {
    if (!file->tempPath.empty()) unlink(file->tempPath.c_str());
    RaiseError(error, where);
  }
  // Output empties the file at Close instead, where the new data have been written over the
  // old and the rest is cut off: a file on a disk's file system (ext4) that is emptied and then
  // written again is written out to the disk at once, and the menu writes AUTOEXE.BAT at every
  // launch.
  files_[number] = std::move(file);
}

std::string Dos::ReadLine(int number, const std::source_location& where) {
  OpenFile& file = File(number, where);
  if (file.mode != OpenMode::Input) RaiseError(err::BAD_FILE_MODE, where);
  int c = Peek(file, where);
  if (c < 0 || c == CTRL_Z) RaiseError(err::READ_PAST_END, where);
  std::string line;
  while (c >= 0 && c != CTRL_Z) {
    ++file.inPos;
    if (c == '\r') {
      if (Peek(file, where) == '\n') ++file.inPos;
      break;
    }
    if (c == '\n') break;
    if (line.size() < MAX_LINE_CHARS) line += static_cast<char>(c);
    c = Peek(file, where);
  }
  return line;
}

bool Dos::AtEnd(int number, const std::source_location& where) {
  OpenFile& file = File(number, where);
  if (file.mode != OpenMode::Input) RaiseError(err::BAD_FILE_MODE, where);
  const int c = Peek(file, where);
  return c < 0 || c == CTRL_Z;
}

void Dos::Write(int number, std::string_view text, const std::source_location& where) {
  OpenFile& file = File(number, where);
  if (file.mode == OpenMode::Input) RaiseError(err::BAD_FILE_MODE, where);
  if (const int error = SettleAppendTail(file); error != 0) RaiseError(error, where);
  file.out.append(text);
  if (!text.empty()) file.atLineStart = text.back() == '\n' || text.back() == '\r';
  if (file.out.size() < WRITE_BUFFER_BYTES || file.inPlace) return;
  if (const int error = FlushOut(file); error != 0) {
    if (file.mode == OpenMode::Replace) {
      Abandon(file);
      files_.erase(number);
    }
    RaiseError(error, where);
  }
}

void Dos::EndLine(int number, const std::source_location& where) { Write(number, "\r\n", where); }

bool Dos::AtLineStart(int number, const std::source_location& where) {
  OpenFile& file = File(number, where);
  if (file.mode == OpenMode::Input) RaiseError(err::BAD_FILE_MODE, where);
  if (const int error = SettleAppendTail(file); error != 0) RaiseError(error, where);
  return file.atLineStart;
}

int Dos::CloseFile(int number) {
  const auto found = files_.find(number);
  if (found == files_.end()) return err::BAD_FILE_NUMBER;
  const std::unique_ptr<OpenFile> file = std::move(found->second);
  files_.erase(found);
  if (file->mode != OpenMode::Replace) {
    int error = file->mode == OpenMode::Input ? 0 : FlushOut(*file);
    // Output: the file holds what was written, and nothing of what it held before, also after
    // a failed write.
    if (file->mode == OpenMode::Output && ftruncate(file->fd, file->written) != 0 && error == 0) error = LastErrorNumber();
    const int closeError = CloseDescriptor(file->fd);
    return error != 0 ? error : closeError;
  }
  if (file->inPlace) {
    int error = ftruncate(file->fd, 0) == 0 ? FlushOut(*file) : LastErrorNumber();
    if (error == 0 && fsync(file->fd) != 0) error = LastErrorNumber();
    const int closeError = CloseDescriptor(file->fd);
    return error != 0 ? error : closeError;
  }
  int error = FlushOut(*file);
  if (error == 0 && fsync(file->fd) != 0) error = LastErrorNumber();
  if (const int closeError = CloseDescriptor(file->fd); error == 0) error = closeError;
  if (error == 0 && rename(file->tempPath.c_str(), file->hostPath.c_str()) != 0) error = LastErrorNumber();
  if (error != 0) {
    Abandon(*file);
    return error;
  }
  SyncFolder(file->folder);
  return 0;
}

void Dos::Close(int number, const std::source_location& where) {
  File(number, where);
  if (const int error = CloseFile(number); error != 0) RaiseError(error, where);
}

// A file being replaced is put in place only by its own Close: closing everything at once is
// what an error or a restart does, and then the new file may be incomplete.
void Dos::CloseAll() {
  while (!files_.empty()) {
    const auto first = files_.begin();
    if (first->second->mode == OpenMode::Replace) {
      Abandon(*first->second);
      files_.erase(first);
    } else {
      CloseFile(first->first);
    }
  }
}

}  // namespace platform
