// Saves under fault: a process killed at any moment of a save leaves the old file or the new
// one, whole, and the temporary file it leaves is cleared by the next save; a full disk leaves
// the old file whole and the error reported with its number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/headless/headless.h"

namespace platform {
namespace {

constexpr int KILLS = 300;

// A menu file of the given line, 200 times: large enough that a save takes several writes.
std::string MenuText(char line) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(60, line) + "\r\n";
  return text;
}

DriveMap DriveAt(const std::string& folder) {
  DriveMap map;
  map.Map('C', folder);
  return map;
}

// Saves MENU.DAT for ever, alternating between two contents, as the menu's editors save it.
[[noreturn]] void SaveForEver(const std::string& folder) {
  Dos dos(DriveAt(folder), Environment{});
  for (int round = 0;; ++round) {
    const char line = round % 2 == 0 ? 'A' : 'B';
    dos.Open(1, "C:\\MENU.DAT", OpenMode::Replace);
    for (int i = 0; i < 200; ++i) {
      dos.Write(1, std::string(60, line));
      dos.EndLine(1);
    }
    dos.Close(1);
  }
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(".quorra-")) names.push_back(name);
  }
  return names;
}

TEST(SaveFaults, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  TempFolder temp;
  const std::string folder = temp.Path();
  temp.Write("MENU.DAT", MenuText('A'));
  const std::string a = MenuText('A'), b = MenuText('B');
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
  int oldKept = 0, newKept = 0, temporariesLeft = 0;
  for (int kill = 0; kill < KILLS; ++kill) {
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      try {
        SaveForEver(folder);
      } catch (...) {
        _exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed by itself, status " << status;
    const std::string now = temp.Read("MENU.DAT");
    ASSERT_TRUE(now == a || now == b) << "after kill " << kill << " the file holds " << now.size() << " bytes";
    (now == a ? oldKept : newKept)++;
    temporariesLeft += static_cast<int>(Temporaries(folder).size());
    // The next save clears what the killed one left.
    Dos next(DriveAt(folder), Environment{});
    next.Open(1, "C:\\MENU.DAT", OpenMode::Replace);
    next.Write(1, now);
    next.Close(1);
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
  }
  RecordProperty("old_kept", oldKept);
  RecordProperty("new_kept", newKept);
  RecordProperty("temporaries_left_by_kills", temporariesLeft);
  std::printf("%d kills: the A file %d times, the B file %d times; %d temporary files left and cleared\n", KILLS,
              oldKept, newKept, temporariesLeft);
}

// A small file system that is full: needs root for the mount, and is skipped without it.
TEST(SaveFaults, AFullDiskLeavesTheOldFileWholeAndReportsDiskFull) {
  TempFolder temp;
  const std::string folder = temp.Path() + "/small";
  std::filesystem::create_directories(folder);
  if (geteuid() != 0 || mount("quorra-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
    GTEST_SKIP() << "a small tmpfs needs root";
  }
  struct Unmount {
    std::string folder;
    ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
  } unmount{folder};
  const std::string old = "OLD MENU\r\n";
  temp.Write("small/MENU.DAT", old);
  // Fill what is left.
  {
    FILE* filler = std::fopen((folder + "/FILLER").c_str(), "w");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  Dos dos(DriveAt(folder), Environment{});
  for (const OpenMode mode : {OpenMode::Replace, OpenMode::Append}) {
    const int error = [&] {
      try {
        dos.Open(1, "C:\\MENU.DAT", mode);
        dos.Write(1, std::string(100000, 'n'));
        dos.Close(1);
      } catch (const DosError& e) {
        dos.CloseAll();
        return e.number;
      }
      return 0;
    }();
    EXPECT_EQ(error, err::DISK_FULL) << static_cast<int>(mode);
    if (mode == OpenMode::Replace) {
      EXPECT_EQ(temp.Read("small/MENU.DAT"), old);
    }
  }
  EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
}

}  // namespace
}  // namespace platform
