// Telling a DOS program from a host program by the first bytes of the file.
#include "shell/dos_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace shell {

bool IsDosProgram(const ShellState& state, const std::string& hostPath) {
  if (state.env.Get("QUORRA_DOSBOX") == "off") return false;
  if (!EndsWithNoCase(hostPath, ".COM") && !EndsWithNoCase(hostPath, ".EXE")) return false;
  // Only a regular file is opened: a FIFO or a device named KEEN.EXE is not waited on.
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  char start[4] = {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const ssize_t got = regular ? read(fd, start, sizeof start) : -1;
  close(fd);
  if (got < 0) return false;
  const std::string_view bytes(start, static_cast<std::size_t>(got));
  return bytes.substr(0, 4) != "\x7f" "ELF" && bytes.substr(0, 2) != "#!";
}

}  // namespace shell
