// A running batch file's lines. DOS reads a batch file again at the saved offset for every
// line, so a file edited while it runs goes on with the edit; here one descriptor is kept for
// the run and read at the offset, and before every line one stat of the path tells whether
// the name still names the same file (an editor that writes a new file and renames it over
// the old one gives a new one, which is then opened).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace shell {

class BatchFile {
 public:
  enum class Read { Line, End, Unreadable };

  explicit BatchFile(std::string hostPath) : hostPath_(std::move(hostPath)) {}
  ~BatchFile();
  BatchFile(BatchFile&& other) noexcept;
  BatchFile& operator=(BatchFile&& other) noexcept;
  BatchFile(const BatchFile&) = delete;
  BatchFile& operator=(const BatchFile&) = delete;

  const std::string& HostPath() const { return hostPath_; }

  // The line that starts at `offset`, as the file holds it now: up to CR (a following LF
  // skipped) or LF, its first 127 characters; the data ends at a Ctrl-Z. `offset` moves past
  // the line. Unreadable (a missing file, or one that is no file) with the DOS error in
  // `error`.
  Read ReadLine(std::uint64_t& offset, std::string& line, int& error);
  // The next line after ReadLine, without looking at the file's name again: for a walk through
  // the file within one command (GOTO's search for its label).
  Read ReadNextLine(std::uint64_t& offset, std::string& line);
  // True when nothing but blanks and line ends follows `offset` (up to the end or a Ctrl-Z),
  // as the file was at the last ReadLine.
  bool RestIsBlank(std::uint64_t offset);

 private:
  // The descriptor of the file the name stands for now; false with the DOS error.
  bool Current(int& error);
  void Close();
  // The byte at `offset`, reading on from the file where the data read so far ends; -1 at
  // the end of the file.
  int ByteAt(std::uint64_t offset);

  std::string hostPath_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // What was read since the last look at the name, from `dataOffset_`; `dataAtEnd_` once a
  // read came short (the end of the file).
  std::string data_;
  std::uint64_t dataOffset_ = 0;
  bool dataAtEnd_ = false;
};

}  // namespace shell
