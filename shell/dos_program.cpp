// Telling a DOS program from a host program by the first bytes of the file.
#include "shell/dos_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace shell {

bool IsDosProgram(const ShellState& state, const std::string& hostPath) {
  if (state.env.Get("QUORRA_DOSBOX") == "off") return false;
  if (!EndsWithNoCase(hostPath, ".COM") && !EndsWithNoCase(hostPath, ".EXE")) return false;
  // Only a regular file is opened: a FIFO or a device named KEEN.EXE is not waited on.
  int error = 0;
  struct stat info {};
  const int fd = platform::OpenRegularFileToRead(hostPath, error, info);
  if (fd < 0) return false;
  char start[4] = {};
  const ssize_t got = read(fd, start, sizeof start);
  close(fd);
  if (got < 0) return false;
  const std::string_view bytes(start, static_cast<std::size_t>(got));
  return bytes.substr(0, 4) != "\x7f" "ELF" && bytes.substr(0, 2) != "#!";
}

}  // namespace shell
