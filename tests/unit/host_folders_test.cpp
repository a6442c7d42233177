// The interpreter's folder listings: a folder changed again within the step of its time stamp
// (the same tick of the kernel's clock, or the same second or two where the file system keeps
// whole seconds) keeps its time, and the listing read before that change is not kept; and the
// kind of each name as the listing saw it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "shell/host_folders.h"

namespace shell {
namespace {

// Gives a folder's modification time back the value it had, as a change within the same step
// of the clock leaves it.
void SetModified(const std::string& folder, const timespec& modified) {
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

TEST(HostFolderCache, AFolderChangedWithinTheStepOfItsTimeIsListedAgainEvenWhenItsTimeStays) {
  struct Case {
    const char* name;
    timespec modified;  // the folder's time when it is first listed, and again after the change
  };
  const timespec now = Now();
  const Case cases[] = {
      {"a moment ago, to the nanosecond", now},
      {"in the last second, by a file system that keeps whole seconds", {now.tv_sec - 1, 0}},
  };
  for (const Case& c : cases) {
    platform::TempFolder temp;
    const std::string folder = temp.Path() + "/bin";
    std::filesystem::create_directory(folder);
    SetModified(folder, c.modified);
    HostFolderCache cache;
    ASSERT_NE(cache.Folder(folder), nullptr) << c.name;
    EXPECT_TRUE(cache.Folder(folder)->Matching("tool").empty()) << c.name;
    temp.Write("bin/Tool", "");
    SetModified(folder, c.modified);
    EXPECT_EQ(cache.Folder(folder)->Matching("tool"), std::vector<std::string>{"Tool"}) << c.name;
  }
}

TEST(HostFolderCache, AFolderChangedLongAgoIsListedAgainWhenItsTimeChanges) {
  platform::TempFolder temp;
  const std::string folder = temp.Path() + "/bin";
  std::filesystem::create_directory(folder);
  SetModified(folder, {Now().tv_sec - 10, 0});
  HostFolderCache cache;
  EXPECT_TRUE(cache.Folder(folder)->Matching("tool").empty());
  temp.Write("bin/tool", "");
  EXPECT_EQ(cache.Folder(folder)->Matching("TOOL"), std::vector<std::string>{"tool"});
  std::filesystem::remove(folder + "/tool");
  EXPECT_TRUE(cache.Folder(folder)->Matching("tool").empty());
  std::filesystem::remove(folder);
  EXPECT_EQ(cache.Folder(folder), nullptr);
}

TEST(HostFolderCache, OnlyARegularFileItselfIsListedAsOne) {
  platform::TempFolder temp;
  temp.Write("bin/plain", "");
  std::filesystem::create_directory(temp.Path() + "/bin/folder");
  std::filesystem::create_symlink("plain", temp.Path() + "/bin/link");
  ASSERT_EQ(mkfifo((temp.Path() + "/bin/fifo").c_str(), 0644), 0);
  HostFolderCache cache;
  const HostFolderCache::Names* names = cache.Folder(temp.Path() + "/bin");
  ASSERT_NE(names, nullptr);
  EXPECT_TRUE(names->IsRegularFile("plain"));
  for (const char* other : {"folder", "link", "fifo", "PLAIN", "missing"}) EXPECT_FALSE(names->IsRegularFile(other)) << other;
}

}  // namespace
}  // namespace shell
