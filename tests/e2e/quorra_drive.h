// A temporary drive C: for one run of the menu program: its host folder, DOS text files written
// with CR LF, and the session options that start quorrax on it in a tmux pane.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pane_screen.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {

class QuorraDrive {
 public:
  // Makes the folders; a problem is recorded as a test failure.
  QuorraDrive();
  // Removes everything (read-only files included).
  ~QuorraDrive();
  QuorraDrive(const QuorraDrive&) = delete;
  QuorraDrive& operator=(const QuorraDrive&) = delete;

  // The host folder of C:\.
  const std::filesystem::path& Root() const { return root_; }
  // Beside the drive: a place for a test's own files (outside every DOS path).
  const std::filesystem::path& Outside() const { return outside_; }
  // The host path of a DOS path on C: ("C:\UM\MENU.DAT" or "\UM\MENU.DAT"): names found on the
  // drive without regard to case, the rest spelled as given.
  std::filesystem::path Host(std::string_view dosPath) const;

  void MakeDirectory(std::string_view dosPath) const;
  // A DOS text file: each line followed by CR LF.
  void WriteLines(std::string_view dosPath, const std::vector<std::string>& lines) const;
  std::optional<std::string> Read(std::string_view dosPath) const;

  // The environment quorrax runs in: this drive as C:, the sound logged, HOME and XDG_DATA_HOME
  // inside the temporary folder.
  std::map<std::string, std::string> Environment() const;
  // quorrax started with its working folder at `workingDos` on this drive.
  SessionOptions Quorrax(std::string_view workingDos = "C:\\", int width = 80, int height = 25) const;

 private:
  std::filesystem::path base_;
  std::filesystem::path root_;
  std::filesystem::path outside_;
};

// Whether the main screen's picture stands with its top-left cell at (top + 1, left + 1): the
// red frame on its left edge and the key legend on row 24.
bool MainScreenAt(const Screen& screen, int top, int left);

// All DOS text lines of a file's contents, without their CR LF.
std::vector<std::string> DosLines(const std::string& contents);

}  // namespace e2e
