// A menu program on the headless platform, with drive C: in a temporary folder that is also
// the working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "menu/core/menu_program.h"
#include "platform/headless/headless.h"

namespace menu {

inline constexpr int STOPPED_BY_SCRIPT = -1000;

// One run of the menu program: the drive, the working directory, the platform made on first
// use, and the run until the program ends or its key script is used up.
class MenuRun {
 public:
  MenuRun() : previousFolder_(std::filesystem::current_path()) { GoTo(""); }
  ~MenuRun() {
    hp_.reset();
    std::filesystem::current_path(previousFolder_);
  }
  MenuRun(const MenuRun&) = delete;
  MenuRun& operator=(const MenuRun&) = delete;

  // Makes a folder of drive C: (relative to its root) the working directory.
  void GoTo(const std::string& folder) {
    std::filesystem::create_directories(std::filesystem::path(drive.Path()) / folder);
    std::filesystem::current_path(std::filesystem::path(drive.Path()) / folder);
  }

  // The platform, made on first use so that the files and folder of a test are ready.
  platform::HeadlessPlatform& P() {
    if (!hp_) {
      platform::DriveMap drives;
      drives.Map('C', drive.Path());
      hp_ = std::make_unique<platform::HeadlessPlatform>(std::move(drives));
      hp_->clock.SetLocalTime(platform::LocalTime{2026, 12, 22, 10, 30, 0, 0});
    }
    return *hp_;
  }

  // Runs the program until it ends (its exit status) or the key script is used up.
  int Run() {
    try {
      return RunMenuProgram(P().Get());
    } catch (const platform::HeadlessStop&) {
      return STOPPED_BY_SCRIPT;
    }
  }

  std::string Row(int row, int from = 1, int to = platform::SCREEN_COLS) { return P().RowText(row, from, to); }

  platform::TempFolder drive;

 private:
  std::filesystem::path previousFolder_;
  std::unique_ptr<platform::HeadlessPlatform> hp_;
};

class MenuScenario : public ::testing::Test, public MenuRun {
 protected:
  using MenuRun::Run;  // not the test's own Run
};

}  // namespace menu
