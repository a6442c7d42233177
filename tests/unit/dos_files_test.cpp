// Numbered text files on real temporary folders: every open mode with its errors, line
// reading, appending over a Ctrl-Z, and Replace keeping the old file whole on failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/headless/headless.h"

namespace platform {
namespace {

// C: is a temporary folder, and the program runs in its root.
class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() { std::filesystem::current_path(c); }
  ~DosFilesTest() override { std::filesystem::current_path(savedCwd_); }

  static std::string MakeDrive(const TempFolder& temp) {
    std::filesystem::create_directories(temp.Path() + "/C/SUB");
    return temp.Path() + "/C";
  }
  static DriveMap Drives(const std::string& c) {
    DriveMap map;
    map.Map('C', c);
    return map;
  }
  // The names in C:'s root other than SUB, so that left-over temporary files show.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(c)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> ReadAll(const std::string& path) {
    std::vector<std::string> lines;
    dos.Open(1, path, OpenMode::Input);
    while (!dos.AtEnd(1)) lines.push_back(dos.ReadLine(1));
    EXPECT_EQ(ErrorOf([&] { dos.ReadLine(1); }), err::READ_PAST_END);
    dos.Close(1);
    return lines;
  }
  void MakeReadOnly(const std::string& name) { chmod((c + "/" + name).c_str(), 0444); }

 private:
  std::string savedCwd_ = std::filesystem::current_path().string();

 protected:
  TempFolder temp;
  std::string c = MakeDrive(temp);
  HeadlessPlatform platform{Drives(c)};
  Dos& dos = platform.dos;
};

TEST_F(DosFilesTest, OutputWritesTextAsIsAndLinesEndInCrLf) {
  temp.Write("C/Old.Txt", "old contents that go");
  dos.Open(1, "new.TXT", OpenMode::Output);
  dos.Open(255, "OLD.TXT", OpenMode::Output);
  dos.Write(1, "ONE");
  dos.EndLine(1);
  dos.Write(1, "TWO \x1A\xE1");
  dos.EndLine(255);
  dos.Close(1);
  dos.Close(255);
  temp.Write("C/SUB/GONE.TXT", "all of it goes");
  dos.Open(2, "SUB\\GONE.TXT", OpenMode::Output);
  dos.Close(2);
  // A new file gets its DOS name in upper case; an existing one keeps its name and is emptied.
  EXPECT_EQ(temp.Read("C/NEW.TXT"), "ONE\r\nTWO \x1A\xE1");
  EXPECT_EQ(temp.Read("C/Old.Txt"), "\r\n");
  EXPECT_EQ(temp.Read("C/SUB/GONE.TXT"), "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"NEW.TXT", "Old.Txt", "SUB"}));
  EXPECT_FALSE(dos.IsOpen(1));
}

TEST_F(DosFilesTest, ReadLineEndsAtCrLfCrOrLfAndStopsAtCtrlZ) {
  struct LineCase {
    std::string contents;
    std::vector<std::string> lines;
  };
  const LineCase cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\r\r\nB\n\r", {"A", "", "B", ""}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\r\nB\x1A" "C\r\nD\r\n", {"A", "B"}},
      {"A\r\n\x1A\r\n", {"A"}},
      {"\x1A" "A\r\n", {}},
      {"", {}},
      {"no end", {"no end"}},
  };
  for (const LineCase& lc : cases) {
    temp.Write("C/LINES.TXT", lc.contents);
    EXPECT_EQ(ReadAll("LINES.TXT"), lc.lines) << testing::PrintToString(lc.contents);
  }
}

TEST_F(DosFilesTest, ReadsLargeFilesAcrossBufferBoundaries) {
  // A CR at the end of one read and its LF at the start of the next make one line end; of a
  // line longer than any file of the programs needs, the first 4096 characters are kept.
  const std::string longLine(64 * 1024 - 1, 'x');
  temp.Write("C/BIG.TXT", longLine + "\r\nY\r\n");
  EXPECT_EQ(ReadAll("BIG.TXT"), (std::vector<std::string>{longLine.substr(0, 4096), "Y"}));
  temp.Write("C/BOUND.TXT", std::string(4096, 'b') + "\r\n" + std::string(4097, 'c') + "\nD");
  EXPECT_EQ(ReadAll("BOUND.TXT"), (std::vector<std::string>{std::string(4096, 'b'), std::string(4096, 'c'), "D"}));

  dos.Open(2, "MANY.TXT", OpenMode::Output);
  for (int i = 0; i < 100000; ++i) {
    dos.Write(2, "LINE " + std::to_string(i));
    dos.EndLine(2);
  }
  dos.Close(2);
  const std::vector<std::string> lines = ReadAll("MANY.TXT");
  ASSERT_EQ(lines.size(), 100000u);
  EXPECT_EQ(lines[0], "LINE 0");
  EXPECT_EQ(lines[54321], "LINE 54321");
  EXPECT_EQ(lines.back(), "LINE 99999");
}

TEST_F(DosFilesTest, OpenErrors) {
  temp.Write("C/HERE.TXT", "x");
  struct OpenCase {
    const char* path;
    OpenMode mode;
    int error;
  };
  const OpenCase cases[] = {
      {"MISSING.TXT", OpenMode::Input, err::FILE_NOT_FOUND},
      {"SUB", OpenMode::Input, err::ACCESS_DENIED},
      {"SUB", OpenMode::Output, err::ACCESS_DENIED},
      {"sub\\", OpenMode::Append, err::ACCESS_DENIED},
      {"C:\\", OpenMode::Replace, err::ACCESS_DENIED},
      {"HERE.TXT\\", OpenMode::Input, err::PATH_NOT_FOUND},
      {"NOPE\\X.TXT", OpenMode::Output, err::PATH_NOT_FOUND},
      {"NOPE\\X.TXT", OpenMode::Replace, err::PATH_NOT_FOUND},
      {"Z:X.TXT", OpenMode::Output, err::INVALID_DRIVE},
      {"*.TXT", OpenMode::Input, err::BAD_NAME},
      {"A?.TXT", OpenMode::Output, err::BAD_NAME},
      {"A\rB", OpenMode::Output, err::BAD_NAME},
      {"", OpenMode::Output, err::BAD_NAME},
      {"A|B", OpenMode::Append, err::BAD_NAME},
  };
  for (const OpenCase& oc : cases) {
    EXPECT_EQ(ErrorOf([&] { dos.Open(3, oc.path, oc.mode); }), oc.error) << oc.path;
    EXPECT_FALSE(dos.IsOpen(3)) << oc.path;
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"HERE.TXT", "SUB"}));
}

TEST_F(DosFilesTest, FileNumberErrors) {
  temp.Write("C/IN.TXT", "A\r\n");
  EXPECT_EQ(ErrorOf([&] { dos.Open(0, "X.TXT", OpenMode::Output); }), err::BAD_FILE_NUMBER);
  EXPECT_EQ(ErrorOf([&] { dos.Open(256, "X.TXT", OpenMode::Output); }), err::BAD_FILE_NUMBER);
  EXPECT_EQ(ErrorOf([&] { dos.ReadLine(1); }), err::BAD_FILE_NUMBER);
  EXPECT_EQ(ErrorOf([&] { dos.Write(1, "X"); }), err::BAD_FILE_NUMBER);
  EXPECT_EQ(ErrorOf([&] { dos.AtEnd(1); }), err::BAD_FILE_NUMBER);
  EXPECT_EQ(ErrorOf([&] { dos.Close(1); }), err::BAD_FILE_NUMBER);

  dos.Open(1, "IN.TXT", OpenMode::Input);
  dos.Open(7, "OUT.TXT", OpenMode::Output);
  EXPECT_EQ(ErrorOf([&] { dos.Open(1, "OTHER.TXT", OpenMode::Output); }), err::FILE_ALREADY_OPEN);
  EXPECT_EQ(ErrorOf([&] { dos.ReadLine(7); }), err::BAD_FILE_MODE);
  EXPECT_EQ(ErrorOf([&] { dos.AtEnd(7); }), err::BAD_FILE_MODE);
  EXPECT_EQ(ErrorOf([&] { dos.Write(1, "X"); }), err::BAD_FILE_MODE);
  EXPECT_EQ(ErrorOf([&] { dos.EndLine(1); }), err::BAD_FILE_MODE);
  EXPECT_FALSE(temp.Exists("C/OTHER.TXT"));
  EXPECT_EQ(dos.ReadLine(1), "A");

  // A closed number is free again.
  dos.Close(1);
  EXPECT_FALSE(dos.IsOpen(1));
  EXPECT_EQ(ErrorOf([&] { dos.ReadLine(1); }), err::BAD_FILE_NUMBER);
  dos.Open(1, "IN.TXT", OpenMode::Input);
  EXPECT_EQ(dos.ReadLine(1), "A");
  dos.CloseAll();
  EXPECT_FALSE(dos.IsOpen(1));
  EXPECT_FALSE(dos.IsOpen(7));
}

TEST_F(DosFilesTest, ReadOnlyFilesAreRefusedForWritingWhoeverRuns) {
  temp.Write("C/LOCKED.DAT", "kept\r\n");
  MakeReadOnly("LOCKED.DAT");
  for (const OpenMode mode : {OpenMode::Output, OpenMode::Append, OpenMode::Replace}) {
    EXPECT_EQ(ErrorOf([&] { dos.Open(1, "locked.dat", mode); }), err::ACCESS_DENIED) << static_cast<int>(mode);
    EXPECT_FALSE(dos.IsOpen(1));
  }
  EXPECT_EQ(temp.Read("C/LOCKED.DAT"), "kept\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"LOCKED.DAT", "SUB"}));
  EXPECT_EQ(ReadAll("LOCKED.DAT"), (std::vector<std::string>{"kept"}));
}

TEST_F(DosFilesTest, AppendWritesAfterTheDataOverACtrlZInTheLast256Bytes) {
  const std::string early = "A\x1A" + std::string(300, 'p');
  struct AppendCase {
    std::string before;
    std::string after;
  };
  const AppendCase cases[] = {
      {"A\r\n", "A\r\nB\r\n"},
      {"A\r\n\x1A", "A\r\nB\r\n"},
      {"A\r\n\x1A\x1A junk after the end", "A\r\nB\r\n"},
      {"", "B\r\n"},
      {early, early + "B\r\n"},  // a Ctrl-Z before the last 256 bytes stays
  };
  for (const AppendCase& ac : cases) {
    temp.Write("C/LOG.TXT", ac.before);
    dos.Open(1, "log.txt", OpenMode::Append);
    dos.Write(1, "B");
    dos.EndLine(1);
    dos.Close(1);
    EXPECT_EQ(temp.Read("C/LOG.TXT"), ac.after) << testing::PrintToString(ac.before);
  }
  dos.Open(1, "SUB\\New.Log", OpenMode::Append);
  dos.Write(1, "FIRST");
  dos.Close(1);
  EXPECT_EQ(temp.Read("C/SUB/NEW.LOG"), "FIRST");
}

// Opened for appending and closed at once, as the menu makes sure its alarm file exists: an
// existing file stays exactly as it was, a Ctrl-Z at its end too; a missing one is made empty.
TEST_F(DosFilesTest, AFileOpenedToAppendAndClosedWithoutWritingStaysAsItWas) {
  for (const std::string before : {"A\r\n", "A\r\n\x1A", "A\r\n\x1A\x1A junk after the end", ""}) {
    temp.Write("C/ALARMX.DAT", before);
    dos.Open(1, "alarmx.dat", OpenMode::Append);
    dos.Close(1);
    EXPECT_EQ(temp.Read("C/ALARMX.DAT"), before) << testing::PrintToString(before);
  }
  dos.Open(1, "SUB\\NEW.DAT", OpenMode::Append);
  dos.Close(1);
  EXPECT_EQ(temp.Read("C/SUB/NEW.DAT"), "");
}

TEST_F(DosFilesTest, ReplacePutsTheNewFileInPlaceOnlyAtClose) {
  temp.Write("C/MENU.DAT", "OLD\r\n");
  chmod((c + "/MENU.DAT").c_str(), 0640);
  dos.Open(1, "menu.dat", OpenMode::Replace);
  dos.Write(1, "NEW");
  dos.EndLine(1);
  EXPECT_EQ(temp.Read("C/MENU.DAT"), "OLD\r\n");
  EXPECT_EQ(Entries().size(), 3u);  // the new data wait in a hidden file next to it
  dos.Close(1);
  EXPECT_EQ(temp.Read("C/MENU.DAT"), "NEW\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"MENU.DAT", "SUB"}));
  struct stat info {};
  stat((c + "/MENU.DAT").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A new file, and a file reached through a link, which stays a link.
  std::filesystem::create_symlink("SUB/target.dat", c + "/LINK.DAT");
  temp.Write("C/SUB/target.dat", "OLD");
  dos.Open(2, "Fresh.Dat", OpenMode::Replace);
  dos.Open(3, "LINK.DAT", OpenMode::Replace);
  dos.Write(2, "FRESH");
  dos.Write(3, "VIA LINK");
  dos.Close(2);
  dos.Close(3);
  EXPECT_EQ(temp.Read("C/FRESH.DAT"), "FRESH");
  EXPECT_EQ(temp.Read("C/SUB/target.dat"), "VIA LINK");
  EXPECT_TRUE(std::filesystem::is_symlink(c + "/LINK.DAT"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"FRESH.DAT", "LINK.DAT", "MENU.DAT", "SUB"}));
}

// The file size limit makes writes fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedSignal_);
  }

 private:
  rlimit saved_{};
  sighandler_t savedSignal_;
};

TEST_F(DosFilesTest, ReplaceLeavesTheOldFileWholeWhenWritingFails) {
  const std::string old = "OLD MENU\r\n";
  temp.Write("C/MENU.DAT", old);
  const std::string chunk(1000, 'n');
  // Failing while the data are written, and failing only when the rest is flushed at Close.
  for (const int chunks : {200, 10}) {
    int error = 0;
    {
      FileSizeLimit limit(4096);
      dos.Open(1, "MENU.DAT", OpenMode::Replace);
      error = ErrorOf([&] {
        for (int i = 0; i < chunks; ++i) dos.Write(1, chunk);
        dos.Close(1);
      });
    }
    EXPECT_EQ(error, ErrorNumberFromErrno(EFBIG)) << chunks;
    EXPECT_FALSE(dos.IsOpen(1));
    EXPECT_EQ(temp.Read("C/MENU.DAT"), old);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"MENU.DAT", "SUB"}));
  }
}

TEST_F(DosFilesTest, AppendingTellsWhetherTheDataEndsWithALineEnd) {
  struct Case {
    const char* contents;  // nullptr: no file
    bool atLineStart;
  };
  for (const Case& k : {Case{nullptr, true}, Case{"", true}, Case{"PATH C:\\DOS\r\n", true},
                        Case{"PATH C:\\DOS", false}, Case{"PATH C:\\DOS\x1a", false},
                        Case{"PATH C:\\DOS\r\n\x1a", true}, Case{"LINE\n", true}}) {
    std::filesystem::remove(c + "/AUTOEXEC.BAT");
    if (k.contents) temp.Write("C/AUTOEXEC.BAT", k.contents);
    dos.Open(7, "AUTOEXEC.BAT", OpenMode::Append);
    EXPECT_EQ(dos.AtLineStart(7), k.atLineStart) << (k.contents ? k.contents : "(none)");
    dos.Write(7, "CALL X");
    EXPECT_FALSE(dos.AtLineStart(7));
    dos.EndLine(7);
    EXPECT_TRUE(dos.AtLineStart(7));
    dos.Close(7);
  }
  dos.Open(1, "AUTOEXEC.BAT", OpenMode::Input);
  EXPECT_EQ(ErrorOf([&] { dos.AtLineStart(1); }), err::BAD_FILE_MODE);
}

TEST_F(DosFilesTest, AReplacementNotClosedByItselfLeavesTheOldFile) {
  temp.Write("C/MENU.DAT", "OLD MENU\r\n");
  dos.Open(1, "MENU.DAT", OpenMode::Replace);
  dos.Write(1, "HALF A ME");
  dos.Open(2, "OTHER.TXT", OpenMode::Output);
  dos.Write(2, "written");
  dos.CloseAll();  // as after an error or a restart
  EXPECT_EQ(temp.Read("C/MENU.DAT"), "OLD MENU\r\n");
  EXPECT_EQ(temp.Read("C/OTHER.TXT"), "written");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"MENU.DAT", "OTHER.TXT", "SUB"})) << "no temporary file is left";
}

TEST_F(DosFilesTest, AFullDiskSurfacesAtCloseAtTheLatest) {
  temp.Write("C/FULL.TXT", "1234");
  {
    const FileSizeLimit full(4);  // no room for a byte more than the file holds
    dos.Open(1, "FULL.TXT", OpenMode::Append);
    dos.Write(1, "a little");
    EXPECT_EQ(ErrorOf([&] { dos.Close(1); }), err::DISK_FULL);
    EXPECT_FALSE(dos.IsOpen(1));

    // CloseAll goes on past a failing file and never throws.
    dos.Open(1, "FULL.TXT", OpenMode::Append);
    dos.Open(2, "GOOD.TXT", OpenMode::Output);
    dos.Write(1, "lost");
    dos.Write(2, "kept");
    EXPECT_NO_THROW(dos.CloseAll());
    EXPECT_FALSE(dos.IsOpen(1));
  }
  EXPECT_EQ(temp.Read("C/GOOD.TXT"), "kept");
  EXPECT_EQ(temp.Read("C/FULL.TXT"), "1234");

  // A file written anew holds what could be written and nothing of what it held before.
  temp.Write("C/LONG.TXT", "old data, longer than the room");
  {
    const FileSizeLimit full(4);
    dos.Open(1, "LONG.TXT", OpenMode::Output);
    dos.Write(1, "new data");
    EXPECT_EQ(ErrorOf([&] { dos.Close(1); }), err::DISK_FULL);
  }
  EXPECT_EQ(temp.Read("C/LONG.TXT"), "new ");
}

// Only regular files are opened as files: a device, a pipe or a folder behind a name (or a
// link) is refused at once, and nothing is written, created or renamed over it.
TEST_F(DosFilesTest, WhatIsNotARegularFileIsRefusedInEveryMode) {
  ASSERT_EQ(mkfifo((c + "/PIPE.DAT").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", c + "/NULL.DAT");
  std::filesystem::create_symlink("PIPE.DAT", c + "/TOPIPE.DAT");
  std::filesystem::create_symlink("SUB", c + "/TOSUB.DAT");
  for (const char* name : {"PIPE.DAT", "NULL.DAT", "TOPIPE.DAT", "TOSUB.DAT"}) {
    for (const OpenMode mode : {OpenMode::Input, OpenMode::Output, OpenMode::Append, OpenMode::Replace}) {
      EXPECT_EQ(ErrorOf([&] { dos.Open(1, name, mode); }), err::ACCESS_DENIED) << name << " " << static_cast<int>(mode);
      EXPECT_FALSE(dos.IsOpen(1));
    }
  }
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device is still a device";
  EXPECT_TRUE(std::filesystem::is_fifo(c + "/PIPE.DAT"));
  EXPECT_TRUE(std::filesystem::is_symlink(c + "/NULL.DAT"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"NULL.DAT", "PIPE.DAT", "SUB", "TOPIPE.DAT", "TOSUB.DAT"}))
      << "no temporary file is left";
}

// A link that leads nowhere is not a way to create a file somewhere else.
TEST_F(DosFilesTest, ADanglingLinkIsAnErrorInEveryWritingMode) {
  const std::string elsewhere = temp.Path() + "/elsewhere.txt";
  std::filesystem::create_symlink(elsewhere, c + "/GONE.DAT");
  for (const OpenMode mode : {OpenMode::Output, OpenMode::Append, OpenMode::Replace}) {
    EXPECT_EQ(ErrorOf([&] { dos.Open(1, "GONE.DAT", mode); }), err::FILE_NOT_FOUND) << static_cast<int>(mode);
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_TRUE(std::filesystem::is_symlink(c + "/GONE.DAT"));
}

// A file with more than one hard link is rewritten in place, so that every link sees the new
// data; one with a single link is replaced whole by a rename.
TEST_F(DosFilesTest, AReplacedFileKeepsItsHardLinks) {
  temp.Write("C/MENU.DAT", "OLD\r\n");
  std::filesystem::create_hard_link(c + "/MENU.DAT", c + "/SUB/COPY.DAT");
  dos.Open(1, "MENU.DAT", OpenMode::Replace);
  dos.Write(1, "NEW");
  EXPECT_EQ(temp.Read("C/MENU.DAT"), "OLD\r\n") << "nothing changes before Close";
  dos.Close(1);
  EXPECT_EQ(temp.Read("C/MENU.DAT"), "NEW");
  EXPECT_EQ(temp.Read("C/SUB/COPY.DAT"), "NEW");
  EXPECT_EQ(std::filesystem::hard_link_count(c + "/MENU.DAT"), 2u);
  // An abandoned rewrite leaves the file as it was.
  dos.Open(1, "MENU.DAT", OpenMode::Replace);
  dos.Write(1, "HALF");
  dos.CloseAll();
  EXPECT_EQ(temp.Read("C/SUB/COPY.DAT"), "NEW");
}

// A save killed halfway leaves its hidden temporary file; the next save in that folder clears
// those of processes that are gone, and keeps those of running ones.
TEST_F(DosFilesTest, TheNextSaveClearsTheTemporaryFilesOfDeadProcesses) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = ".quorra-" + std::to_string(gone) + "-1.tmp";
  const std::string running = ".quorra-" + std::to_string(getppid()) + "-1.tmp";
  temp.Write("C/" + stale, "half");
  temp.Write("C/" + running, "busy");
  temp.Write("C/.quorra-notes.tmp", "not ours");
  dos.Open(1, "MENU.DAT", OpenMode::Replace);
  dos.Write(1, "NEW");
  dos.Close(1);
  EXPECT_FALSE(std::filesystem::exists(c + "/" + stale));
  EXPECT_TRUE(std::filesystem::exists(c + "/" + running));
  EXPECT_TRUE(std::filesystem::exists(c + "/.quorra-notes.tmp"));
}

TEST_F(DosFilesTest, FilesLeftOpenAtTheEndAreFlushedButAnUnfinishedReplaceIsDropped) {
  temp.Write("C/MENU.DAT", "OLD");
  {
    Dos ending(Drives(c), Environment{}, platform.console);
    ending.Open(1, "LOG.TXT", OpenMode::Output);
    ending.Open(2, "MENU.DAT", OpenMode::Replace);
    ending.Write(1, "logged");
    ending.Write(2, "half a me");
  }
  EXPECT_EQ(temp.Read("C/LOG.TXT"), "logged");
  EXPECT_EQ(temp.Read("C/MENU.DAT"), "OLD");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"LOG.TXT", "MENU.DAT", "SUB"}));
}

TEST_F(DosFilesTest, FileErrorsCarryThePlaceOfTheFailingCall) {
  const std::source_location here = std::source_location::current();
  try {
    dos.Open(1, "MISSING.TXT", OpenMode::Input, here);
    FAIL() << "no error";
  } catch (const DosError& error) {
    EXPECT_EQ(error.number, err::FILE_NOT_FOUND);
    EXPECT_EQ(error.where, PlaceCode(here));
  }
}

}  // namespace
}  // namespace platform
