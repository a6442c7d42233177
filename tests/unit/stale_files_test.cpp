// The files of processes that are gone, cleared by their names: a name's process number is
// read as a whole, and one that is no process number (too large for one) names no process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/stale_files.h"

namespace platform {
namespace {

TEST(StaleFiles, OnlyTheFilesOfProcessesThatAreGoneAreRemoved) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorra-stale-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string goneText = std::to_string(gone);
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"quorra-cwd-" + goneText + "-abc", true},
      {"quorra-cwd-" + std::to_string(getpid()) + "-abc", false},  // this process runs
      // Numbers that no process has, among them ones that wrap round to the gone process's.
      {"quorra-cwd-" + std::to_string((1LL << 32) + gone) + "-abc", false},
      {"quorra-cwd-" + std::to_string((1LL << 33) + gone) + "-abc", false},
      {"quorra-cwd-9999999999-abc", false},
      {"quorra-cwd-" + std::string(40, '9') + "-abc", false},
      {"quorra-cwd-" + goneText, false},  // not of the form
      {"quorra-cwd--" + goneText + "-abc", false},
      {"quorra-cwd-x" + goneText + "-abc", false},
      {"other-" + goneText + "-abc", false},
  };
  for (const Case& c : cases) std::ofstream(folder / c.name) << "C:\\\n";
  RemoveFilesOfDeadProcesses(folder.string(), "quorra-cwd-");
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
