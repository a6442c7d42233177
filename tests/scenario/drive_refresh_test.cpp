// Booting an installed drive brings its copies of the distribution in step: changed programs
// and help reach the drive with one line that says so, the user's own files stay byte for byte,
// a copy the user changed since it was installed is kept with a line said once, a drive
// installed before the record existed is judged by its copies' times, and QUORRA_UPDATE=off
// keeps everything as it is.
#include <sys/stat.h>

#include <gmock/gmock.h>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

const std::string UPDATED = "Quorra updated on ";
// The user's files, in the home folder and in the root, and what the distribution would bring
// under the same names.
const std::vector<std::string> USERS_FILES = {"MENU.DAT", "ALARMX.DAT", "AUTOEXEC.BAT", "X.BAT", "QUORRAX.CFG"};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class DriveRefresh : public testing::Test {
 protected:
  void SetUp() override {
    drives_.extra["QUORRA_DIST"] = drives_.Host("dist");
    drives_.extra["QUORRA_UPDATE"] = "";
  }

  // The distribution: two programs, the help, the starter menu, and files under the names of
  // the user's that no refresh may bring.
  void MakeDistribution(const std::string& version) {
    drives_.Script("dist/QUORRAX.EXE", "echo menu " + version + "\n");
    drives_.Script("dist/INSTALL.EXE", "echo installer " + version + "\n");
    drives_.WriteLines("dist/QUORRAX.HLP", {"Help, version " + version});
    for (const std::string& name : USERS_FILES) drives_.WriteLines("dist/" + name, {"distribution " + version});
  }

  // The drive as the installer left it `age` ago: the copies, X.BAT and QUORRAX.CFG, and the
  // user's own menu, alarm settings and AUTOEXEC.BAT.
  void Install(const std::string& home = "", std::chrono::seconds age = 1h) {
    const std::string folder = home.empty() ? "C" : "C/" + home;
    const std::string dosHome = home.empty() ? "C:\\" : "C:\\" + home + "\\";
    for (const char* name : {"QUORRAX.EXE", "INSTALL.EXE", "QUORRAX.HLP"}) {
      std::filesystem::create_directories(drives_.Host(folder));
      std::filesystem::copy_file(drives_.Host(std::string("dist/") + name), drives_.Host(folder + "/" + name),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    drives_.WriteLines("C/X.BAT", {"@ECHO OFF", "C:", "CD " + dosHome, "QUORRAX.EXE", "CALL AUTOEXE"});
    drives_.WriteLines("C/QUORRAX.CFG", {dosHome, ""});
    drives_.WriteLines(folder + "/MENU.DAT", {"MY OWN,dir", "ÉTÉ,echo accents"});
    drives_.WriteLines(folder + "/ALARMX.DAT", {"12-24-2026", "07:30", "07:30a", "ALARM", ""});
    drives_.WriteLines("C/AUTOEXEC.BAT", {"@ECHO OFF", "ECHO booted"});
    for (const char* name : {"QUORRAX.EXE", "INSTALL.EXE", "QUORRAX.HLP", "MENU.DAT", "ALARMX.DAT"}) {
      Age(folder + "/" + std::string(name), age);
    }
    for (const char* name : {"X.BAT", "QUORRAX.CFG", "AUTOEXEC.BAT"}) Age(std::string("C/") + name, age);
    usersFiles_.clear();
    for (const std::string& path : {folder + "/MENU.DAT", folder + "/ALARMX.DAT", std::string("C/AUTOEXEC.BAT"),
                                    std::string("C/X.BAT"), std::string("C/QUORRAX.CFG")}) {
      usersFiles_[path] = drives_.Read(path).value_or("");
    }
  }

  void Age(const std::string& relative, std::chrono::seconds age) {
    std::filesystem::last_write_time(drives_.Host(relative), std::filesystem::file_time_type::clock::now() - age);
  }

  std::string Boot() {
    const ShellRun run = drives_.Boot("EXIT\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("booted")) << "the boot goes on to AUTOEXEC.BAT";
    return run.output;
  }

  void ExpectUsersFilesUntouched() {
    for (const auto& [path, contents] : usersFiles_) EXPECT_EQ(drives_.Read(path), contents) << path;
  }

  void ExpectCopyOf(const std::string& drivePath, const std::string& distName) {
    EXPECT_EQ(drives_.Read(drivePath), drives_.Read("dist/" + distName)) << drivePath;
  }

  std::string UpdatedLine(const std::string& dosHome = "C:\\") { return UPDATED + dosHome + " from " + drives_.Host("dist"); }

  ShellDrives drives_;
  std::map<std::string, std::string> usersFiles_;
};

TEST_F(DriveRefresh, ANewBuildReachesTheDriveWithOneLineAndTheUsersFilesStayByteForByte) {
  MakeDistribution("1");
  Install();
  EXPECT_THAT(Boot(), Not(HasSubstr(UPDATED))) << "copies that match the distribution are left alone";

  MakeDistribution("2");
  const std::string output = Boot();
  EXPECT_EQ(Count(output, UPDATED), 1u) << output;
  EXPECT_THAT(output, HasSubstr(UpdatedLine() + "\n")) << output;
  for (const char* name : {"QUORRAX.EXE", "INSTALL.EXE", "QUORRAX.HLP"}) ExpectCopyOf(std::string("C/") + name, name);
  ExpectUsersFilesUntouched();
  EXPECT_THAT(drives_.Line("QUORRAX.EXE").output, HasSubstr("menu 2")) << "the new program still runs";

  const auto record = drives_.Read("C/.QUORRAX.SUM");
  ASSERT_TRUE(record) << "no record of the installed copies";
  EXPECT_THAT(Boot(), Not(HasSubstr(UPDATED))) << "a second boot has nothing to bring";
  EXPECT_EQ(drives_.Read("C/.QUORRAX.SUM"), record);
  ExpectUsersFilesUntouched();
}

TEST_F(DriveRefresh, AHelpFileTheUserEditedIsKeptAndSaidOnceWhileTheProgramsAreUpdated) {
  MakeDistribution("1");
  Install();
  Boot();  // the record of the copies as installed
  drives_.WriteLines("C/QUORRAX.HLP", {"My own help, with notes"});
  const auto edited = drives_.Read("C/QUORRAX.HLP");

  MakeDistribution("2");
  const std::string kept = "C:\\QUORRAX.HLP was changed since it was installed and is kept; the new copy is " +
                           drives_.Host("dist") + "/QUORRAX.HLP";
  const std::string first = Boot();
  EXPECT_THAT(first, HasSubstr(UpdatedLine())) << first;
  EXPECT_THAT(first, HasSubstr(kept)) << first;
  EXPECT_EQ(drives_.Read("C/QUORRAX.HLP"), edited);
  ExpectCopyOf("C/QUORRAX.EXE", "QUORRAX.EXE");
  ExpectUsersFilesUntouched();

  const std::string second = Boot();
  EXPECT_THAT(second, Not(HasSubstr(kept))) << "said once for this distribution";
  EXPECT_THAT(second, Not(HasSubstr(UPDATED)));
  EXPECT_EQ(drives_.Read("C/QUORRAX.HLP"), edited);

  MakeDistribution("3");
  const std::string third = Boot();
  EXPECT_THAT(third, HasSubstr(kept)) << "a newer help is offered again";
  EXPECT_EQ(drives_.Read("C/QUORRAX.HLP"), edited);
}

TEST_F(DriveRefresh, ADriveInstalledBeforeTheRecordGetsItsUntouchedCopiesUpdatedAndKeepsAnEditedOne) {
  MakeDistribution("1");
  Install("UM");
  // Edited half an hour after the installation; the programs as the installer left them.
  drives_.WriteLines("C/UM/QUORRAX.HLP", {"Edited after the installation"});
  Age("C/UM/QUORRAX.HLP", 30min);
  const auto edited = drives_.Read("C/UM/QUORRAX.HLP");

  MakeDistribution("2");
  const std::string output = Boot();
  EXPECT_THAT(output, HasSubstr(UpdatedLine("C:\\UM\\") + "\n")) << output;
  EXPECT_THAT(output, HasSubstr("C:\\UM\\QUORRAX.HLP was changed since it was installed and is kept")) << output;
  ExpectCopyOf("C/UM/QUORRAX.EXE", "QUORRAX.EXE");
  ExpectCopyOf("C/UM/INSTALL.EXE", "INSTALL.EXE");
  EXPECT_EQ(drives_.Read("C/UM/QUORRAX.HLP"), edited);
  EXPECT_FALSE(drives_.Exists("C/QUORRAX.EXE")) << "the copies are in the home folder only";
  ExpectUsersFilesUntouched();
}

TEST_F(DriveRefresh, AnInstallationAgainFromAnotherDistributionIsFollowedByTheBootsDistribution) {
  MakeDistribution("1");
  Install();
  Boot();
  Age("C/.QUORRAX.SUM", 1h);
  // INSTALL run again at the prompt from an older distribution: fresh copies and QUORRAX.CFG.
  MakeDistribution("0");
  Install("", 0s);
  MakeDistribution("2");
  EXPECT_THAT(Boot(), HasSubstr(UpdatedLine()));
  for (const char* name : {"QUORRAX.EXE", "INSTALL.EXE", "QUORRAX.HLP"}) ExpectCopyOf(std::string("C/") + name, name);
  ExpectUsersFilesUntouched();
}

TEST_F(DriveRefresh, QuorraUpdateOffKeepsTheOldCopies) {
  MakeDistribution("1");
  Install();
  const auto help = drives_.Read("C/QUORRAX.HLP");
  MakeDistribution("2");
  drives_.extra["QUORRA_UPDATE"] = "off";
  EXPECT_THAT(Boot(), Not(HasSubstr(UPDATED)));
  EXPECT_EQ(drives_.Read("C/QUORRAX.HLP"), help);
  EXPECT_FALSE(drives_.Exists("C/.QUORRAX.SUM"));
}

TEST_F(DriveRefresh, ANewDistributionFileArrivesExecutableAndAReadOnlyCopyIsReportedOnce) {
  MakeDistribution("1");
  Install();
  Boot();
  MakeDistribution("2");
  drives_.Script("dist/TOOL.EXE", "echo tool\n");
  chmod(drives_.Host("C/INSTALL.EXE").c_str(), 0555);  // DOS's read-only attribute
  const auto installer = drives_.Read("C/INSTALL.EXE");

  const std::string problem = "quorra: C:\\INSTALL.EXE cannot be updated: Access denied";
  const std::string first = Boot();
  EXPECT_THAT(first, HasSubstr(UpdatedLine())) << first;
  EXPECT_THAT(first, HasSubstr(problem)) << first;
  ExpectCopyOf("C/TOOL.EXE", "TOOL.EXE");
  struct stat tool {};
  ASSERT_EQ(stat(drives_.Host("C/TOOL.EXE").c_str(), &tool), 0);
  EXPECT_NE(tool.st_mode & 0100, 0u) << "the new program can be run";
  EXPECT_EQ(drives_.Read("C/INSTALL.EXE"), installer);
  EXPECT_THAT(Boot(), Not(HasSubstr(problem))) << "said once for this distribution";
}

}  // namespace
}  // namespace shell_test
