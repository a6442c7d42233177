// A running batch file's lines: one descriptor for the run, one stat of the name and one read
// at the offset for every line.
#include "shell/batch_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/regular_file.h"
#include "platform/text/text_encoding.h"

namespace shell {
namespace {

constexpr char CTRL_Z = 0x1A;
constexpr std::size_t READ_CHUNK = 4096;
// DOS keeps 127 characters of a batch line; the rest of a longer line is dropped. A character
// in UTF-8 takes up to four bytes, and a line is never cut inside one.
constexpr std::size_t MAX_BATCH_LINE = 127;
constexpr std::size_t MAX_BATCH_LINE_BYTES = 4 * MAX_BATCH_LINE;

}  // namespace

BatchFile::~BatchFile() { Close(); }

BatchFile::BatchFile(BatchFile&& other) noexcept
    : hostPath_(std::move(other.hostPath_)),
      fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      data_(std::move(other.data_)),
      dataOffset_(other.dataOffset_),
      dataAtEnd_(other.dataAtEnd_) {}

BatchFile& BatchFile::operator=(BatchFile&& other) noexcept {
  if (this != &other) {
    Close();
    hostPath_ = std::move(other.hostPath_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    data_ = std::move(other.data_);
    dataOffset_ = other.dataOffset_;
    dataAtEnd_ = other.dataAtEnd_;
  }
  return *this;
}

void BatchFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool BatchFile::Current(int& error) {
  struct stat info {};
  if (fd_ >= 0) {
    if (stat(hostPath_.c_str(), &info) != 0) {
      error = platform::ErrorNumberFromErrno(errno);
      Close();
      return false;
    }
    // The descriptor holds its file: a file made since under the name cannot have its inode.
    if (info.st_dev == device_ && info.st_ino == inode_) return true;
    Close();
  }
  // Never blocks (a FIFO put in its place), and anything but a regular file is refused before
  // a byte of it is read.
  int openError = 0;
  const int fd = platform::OpenRegularFileToRead(hostPath_, openError, info);
  if (fd < 0) {
    error = platform::ErrorNumberFromErrno(openError);
    return false;
  }
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return true;
}

int BatchFile::ByteAt(std::uint64_t offset) {
  if (offset < dataOffset_ || offset >= dataOffset_ + data_.size()) {
    if (dataAtEnd_ && offset >= dataOffset_ + data_.size()) return -1;
    if (fd_ < 0) return -1;
    data_.resize(READ_CHUNK);
    ssize_t got;
    while ((got = pread(fd_, data_.data(), READ_CHUNK, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
    }
    data_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    dataOffset_ = offset;
    // A regular file gives less than asked only at its end.
    dataAtEnd_ = data_.size() < READ_CHUNK;
    if (data_.empty()) return -1;
  }
  return static_cast<unsigned char>(data_[offset - dataOffset_]);
}

BatchFile::Read BatchFile::ReadLine(std::uint64_t& offset, std::string& line, int& error) {
  if (!Current(error)) return Read::Unreadable;
  // Every line as the file holds it now.
  data_.clear();
  dataOffset_ = offset;
  dataAtEnd_ = false;
  return ReadNextLine(offset, line);
}

BatchFile::Read BatchFile::ReadNextLine(std::uint64_t& offset, std::string& line) {
  line.clear();
  std::uint64_t pos = offset;
  bool any = false;
  for (int c; (c = ByteAt(pos)) >= 0 && c != CTRL_Z;) {
    any = true;
    ++pos;
    if (c == '\n') break;
    if (c == '\r') {
      if (ByteAt(pos) == '\n') ++pos;
      break;
    }
    if (line.size() < MAX_BATCH_LINE_BYTES) line += static_cast<char>(c);
  }
  line.resize(platform::FirstCharacters(line, MAX_BATCH_LINE).size());
  if (!any) return Read::End;
  offset = pos;
  return Read::Line;
}

bool BatchFile::RestIsBlank(std::uint64_t offset) {
  for (int c; (c = ByteAt(offset)) >= 0 && c != CTRL_Z; ++offset) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace shell
