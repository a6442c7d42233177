// The directories the interpreter and its children hand each other: the other drives' current
// directories in QUORRA_DIR_<letter>, and the file named by QUORRA_CWD_FILE that a program
// leaves its directories in when it ends; on a Dos without a console, as the interpreter has.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/headless/headless.h"

namespace platform {
namespace {

class Handover : public ::testing::Test {
 protected:
  Handover() {
    for (const char* folder : {"C/UM/DOCS", "D/WORK", "E"}) std::filesystem::create_directories(temp.Path() + "/" + folder);
    std::filesystem::current_path(temp.Path() + "/C");
  }
  ~Handover() override { std::filesystem::current_path(savedCwd_); }

  DriveMap Drives() const {
    DriveMap map;
    for (const char letter : {'C', 'D', 'E'}) map.Map(letter, temp.Path() + "/" + std::string(1, letter));
    return map;
  }

 private:
  std::string savedCwd_ = std::filesystem::current_path().string();

 protected:
  TempFolder temp;
};

TEST_F(Handover, AProgramTellsTheOtherDrivesDirectoriesAndItsOwnWithTheCurrentFirst) {
  Dos dos(Drives(), Environment{});
  dos.ChangeDirectory("UM\\docs");
  dos.ChangeDirectory("D:\\work");
  EXPECT_EQ(dos.DirectoryVariables(),
            (std::map<std::string, std::string>{{"QUORRA_DIR_D", "\\WORK"}, {"QUORRA_DIR_E", "\\"}}));
  EXPECT_EQ(dos.DirectoriesText(), "C:\\UM\\DOCS\nD:\\WORK\nE:\\\n");
  dos.ChangeDrive('D');
  EXPECT_EQ(dos.DirectoryVariables(),
            (std::map<std::string, std::string>{{"QUORRA_DIR_C", "\\UM\\DOCS"}, {"QUORRA_DIR_E", "\\"}}));
  EXPECT_EQ(dos.DirectoriesText(), "D:\\WORK\nC:\\UM\\DOCS\nE:\\\n");
}

TEST_F(Handover, AChildStartsInTheDirectoriesItIsHanded) {
  Environment env({{"QUORRA_DIR_D", "\\WORK"}, {"QUORRA_DIR_E", "\\GONE"}, {"QUORRA_DIR_C", "\\UM"}});
  Dos dos(Drives(), env);
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\") << "the current drive's directory is the host working directory";
  EXPECT_EQ(dos.CurrentDirectory('D'), "D:\\WORK");
  EXPECT_EQ(dos.CurrentDirectory('E'), "E:\\") << "a directory that has gone is not taken";

  Dos relative(Drives(), Environment(std::map<std::string, std::string>{{"QUORRA_DIR_D", "WORK"}}));
  EXPECT_EQ(relative.CurrentDirectory('D'), "D:\\") << "only paths from the root are taken";
}

TEST_F(Handover, TheParentGoesOnWhereTheChildLeftOff) {
  struct Case {
    const char* text;
    const char* current;
    const char* c;
    const char* d;
  };
  const Case cases[] = {
      {"D:\\WORK\nC:\\UM\\DOCS\nE:\\\n", "D:\\WORK", "C:\\UM\\DOCS", "D:\\WORK"},
      {"C:\\UM\r\nD:\\WORK\r\n", "C:\\UM", "C:\\UM", "D:\\WORK"},
      // A directory that has gone meanwhile is passed over, the rest is taken.
      {"C:\\UM\nD:\\GONE\n", "C:\\UM", "C:\\UM", "D:\\"},
      // A drive this program does not have, or no directories at all: nothing changes.
      {"Q:\\X\nD:\\WORK\n", "C:\\", "C:\\", "D:\\"},
      {"", "C:\\", "C:\\", "D:\\"},
      {"garbage\n", "C:\\", "C:\\", "D:\\"},
  };
  for (const Case& c : cases) {
    std::filesystem::current_path(temp.Path() + "/C");
    Dos dos(Drives(), Environment{});
    dos.TakeDirectories(c.text);
    EXPECT_EQ(dos.CurrentDirectory(), c.current) << c.text;
    EXPECT_EQ(dos.CurrentDirectory('C'), c.c) << c.text;
    EXPECT_EQ(dos.CurrentDirectory('D'), c.d) << c.text;
  }
}

// A child that hands back the directories it was given changed nothing: the interpreter
// stays where the host's working directory is, also where its folder was renamed meanwhile
// and another took the old name; directories that differ are taken.
TEST_F(Handover, DirectoriesHandedBackAsTheyWereGivenChangeNothing) {
  Dos dos(Drives(), Environment{});
  dos.ChangeDirectory("UM");
  std::string given;
  const auto variables = dos.DirectoryVariables(&given);
  EXPECT_EQ(given, dos.DirectoriesText());
  EXPECT_EQ(variables, dos.DirectoryVariables());
  std::filesystem::rename(temp.Path() + "/C/UM", temp.Path() + "/C/MOVED");
  std::filesystem::create_directories(temp.Path() + "/C/UM");
  dos.TakeDirectories(given, given);
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\MOVED");
  dos.TakeDirectories("C:\\UM\nD:\\WORK\n", given);
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\UM");
  EXPECT_EQ(dos.CurrentDirectory('D'), "D:\\WORK");
}

TEST_F(Handover, ALeavingProgramWritesOnlyIntoAFileThatExists) {
  const std::string file = temp.Write("out/cwd", "old contents that are longer\n");
  Dos dos(Drives(), Environment(std::map<std::string, std::string>{{"QUORRA_CWD_FILE", file}}));
  dos.ChangeDirectory("UM");
  dos.LeaveDirectories();
  EXPECT_EQ(temp.Read("out/cwd"), "C:\\UM\nD:\\\nE:\\\n");

  const std::string missing = temp.Path() + "/out/missing";
  Dos other(Drives(), Environment(std::map<std::string, std::string>{{"QUORRA_CWD_FILE", missing}}));
  other.LeaveDirectories();
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a stale variable creates no file";
  Dos none(Drives(), Environment{});
  none.LeaveDirectories();
}

// A program writes the file at its start (the end of the batch files, should it fail) and
// again at its end: both into the file it found first, also where something else stands
// under the name by its end, as a FIFO that would hold the program or take the text.
TEST_F(Handover, BothWritesOfAProgramGoIntoTheFileItFoundFirst) {
  const std::string file = temp.Write("out/cwd", "");
  const Environment env(std::map<std::string, std::string>{{"QUORRA_CWD_FILE", file}});
  LeaveBatchEnd(env);
  EXPECT_EQ(temp.Read("out/cwd"), "END BATCH\n");
  const std::string held = temp.Path() + "/out/held";
  ASSERT_EQ(rename(file.c_str(), held.c_str()), 0);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  Dos dos(Drives(), env);
  dos.ChangeDirectory("UM");
  dos.LeaveDirectories();
  EXPECT_EQ(temp.Read("out/held"), "C:\\UM\nD:\\\nE:\\\n");
  LeaveBatchEnd(env);
  EXPECT_EQ(temp.Read("out/held"), "END BATCH\n") << "a shorter text leaves nothing of the longer one";
}

TEST_F(Handover, ACommandGetsTheDirectoriesButNotTheParentsFile) {
  const std::string processor = temp.Write("C/shell.sh",
                                           "#!/bin/sh\n"
                                           "{ pwd; echo \"${QUORRA_DIR_D-unset}\"; echo \"${QUORRA_DIR_C-unset}\";"
                                           " echo \"${QUORRA_CWD_FILE-unset}\"; } > \"$RECORD\"\n");
  chmod(processor.c_str(), 0755);
  const std::string record = temp.Path() + "/record.txt";
  Environment env({{"COMSPEC", processor}, {"RECORD", record}, {"QUORRA_CWD_FILE", record + ".cwd"},
                   {"QUORRA_DIR_D", "\\"}});
  Dos dos(Drives(), env);  // no console: the child gets the terminal as it is
  dos.ChangeDirectory("D:\\WORK");
  dos.ChangeDirectory("UM");
  dos.RunCommand("DIR");
  EXPECT_EQ(temp.Read("record.txt"), temp.Path() + "/C/UM\n\\WORK\nunset\nunset\n");
}

}  // namespace
}  // namespace platform
