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

// A fresh folder under the temporary folder, removed with everything in it (read-only files
// included) at the end of its scope, also when the test failed.
class TemporaryFolder {
 public:
  // Makes the folder; a problem is recorded as a test failure and leaves Path() empty.
  explicit TemporaryFolder(std::string_view prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Canonical, so that a program's working folder in it is found however /tmp is reached.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class QuorraDrive {
 public:
  // Makes the folders in a temporary folder, which goes with the drive; a problem is recorded
  // as a test failure.
  QuorraDrive();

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
  TemporaryFolder base_{"quorra-drive"};
  std::filesystem::path root_;
  std::filesystem::path outside_;
};

// Whether the main screen's picture stands with its top-left cell at (top + 1, left + 1): the
// red frame on its left edge and the key legend on row 24.
bool MainScreenAt(const Screen& screen, int top, int left);

// The first run's installer, as a user answers it: its first question awaited, then Enter
// (C:\\), Enter (the distribution folder A:\\), Y at the boot question and Enter at the completion
// screen, each screen awaited for at most `stepWait`.
testing::AssertionResult WaitForTheInstallersFirstQuestion(TmuxSession& session,
                                                          std::chrono::milliseconds wait = DEFAULT_WAIT);
testing::AssertionResult InstallWithTheDefaultAnswers(TmuxSession& session,
                                                     std::chrono::milliseconds stepWait = DEFAULT_WAIT);

// A host file's whole contents; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// All DOS text lines of a file's contents, without their CR LF.
std::vector<std::string> DosLines(const std::string& contents);

}  // namespace e2e
