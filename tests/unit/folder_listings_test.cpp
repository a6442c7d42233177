// The folder listings: a folder changed again within the step of its time stamp (the same tick
// of the kernel's clock, or the same second or two where the file system keeps whole seconds)
// keeps its time, and the listing read before that change is not kept; names matched without
// regard to case as DOS matches them; and the kind of each name as the listing saw it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "platform/dos/folder_listings.h"

namespace platform {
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

TEST(FolderListings, AFolderChangedWithinTheStepOfItsTimeIsListedAgainEvenWhenItsTimeStays) {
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
    TempFolder temp;
    const std::string folder = temp.Path() + "/bin";
    std::filesystem::create_directory(folder);
    SetModified(folder, c.modified);
    FolderListings cache;
    ASSERT_NE(cache.Folder(folder), nullptr) << c.name;
    EXPECT_TRUE(cache.Folder(folder)->Matching("tool").empty()) << c.name;
    temp.Write("bin/Tool", "");
    SetModified(folder, c.modified);
    EXPECT_EQ(cache.Folder(folder)->Matching("tool"), std::vector<std::string>{"Tool"}) << c.name;
  }
}

TEST(FolderListings, AFolderChangedLongAgoIsListedAgainWhenItsTimeChanges) {
  TempFolder temp;
  const std::string folder = temp.Path() + "/bin";
  std::filesystem::create_directory(folder);
  SetModified(folder, {Now().tv_sec - 10, 0});
  FolderListings cache;
  EXPECT_TRUE(cache.Folder(folder)->Matching("tool").empty());
  temp.Write("bin/tool", "");
  EXPECT_EQ(cache.Folder(folder)->Matching("TOOL"), std::vector<std::string>{"tool"});
  std::filesystem::remove(folder + "/tool");
  EXPECT_TRUE(cache.Folder(folder)->Matching("tool").empty());
  std::filesystem::remove(folder);
  EXPECT_EQ(cache.Folder(folder), nullptr);
}

TEST(FolderListings, OnlyARegularFileItselfIsListedAsOne) {
  TempFolder temp;
  temp.Write("bin/plain", "");
  std::filesystem::create_directory(temp.Path() + "/bin/folder");
  std::filesystem::create_symlink("plain", temp.Path() + "/bin/link");
  ASSERT_EQ(mkfifo((temp.Path() + "/bin/fifo").c_str(), 0644), 0);
  FolderListings cache;
  const FolderListings::Names* names = cache.Folder(temp.Path() + "/bin");
  ASSERT_NE(names, nullptr);
  EXPECT_TRUE(names->IsRegularFile("plain"));
  for (const char* other : {"folder", "link", "fifo", "PLAIN", "missing"}) EXPECT_FALSE(names->IsRegularFile(other)) << other;
}

TEST(FolderListings, ANameStandsForItsExactSpellingElseTheFirstInNameOrderThatEqualsItInAnyCase) {
  TempFolder temp;
  for (const char* name : {"b/Übung.txt", "b/übung.TXT", "b/README", "b/readme", "b/Notes"}) temp.Write(name, "");
  FolderListings cache;
  const FolderListings::Names* names = cache.Folder(temp.Path() + "/b");
  ASSERT_NE(names, nullptr);
  struct Case {
    const char* asked;
    const char* entry;
  };
  for (const Case& c : {Case{"readme", "readme"}, Case{"ReadMe", "README"}, Case{"NOTES", "Notes"},
                        Case{"ÜBUNG.TXT", "Übung.txt"}, Case{"übung.TXT", "übung.TXT"}, Case{"missing", ""}}) {
    EXPECT_EQ(names->Entry(c.asked), c.entry) << c.asked;
  }
  EXPECT_EQ(names->Matching("ÜBUNG.txt"), (std::vector<std::string>{"Übung.txt", "übung.TXT"}));
  std::vector<std::string> all = names->All();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"Notes", "README", "readme", "Übung.txt", "übung.TXT"}));
}

TEST(FolderListings, OnlyAListingReadASafeStepAfterTheFoldersTimeIsKeptAndOnlyWhileThatTimeStays) {
  TempFolder temp;
  const std::string folder = temp.Path() + "/bin";
  std::filesystem::create_directory(folder);
  FolderListings cache;
  struct stat info {};
  SetModified(folder, Now());
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  ASSERT_NE(cache.Folder(folder, &info), nullptr);
  EXPECT_EQ(cache.Kept(folder, info), nullptr) << "listed within the step of its time";
  SetModified(folder, {Now().tv_sec - 10, 0});
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  ASSERT_NE(cache.Folder(folder, &info), nullptr);
  EXPECT_NE(cache.Kept(folder, info), nullptr);
  temp.Write("bin/tool", "");
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(cache.Kept(folder, info), nullptr) << "changed since";
}

}  // namespace
}  // namespace platform
