// The DOS names DOSBox gives host names, as DOSBox 0.74 shows them in a folder that holds
// them (measured with DIR inside DOSBox), and the names it numbers in an order of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dosbox.h"

namespace platform {
namespace {

// Checks the texts made for running a program under DOSBox: short names for host entries and
// paths, the verdict on a command tail, and the batch and configuration files. The naming tests
// create real folders in the temporary directory, because the name of an entry depends on what
// stands beside it. The other tests only pass values and search the returned strings, so no DOSBox
// is started. An empty optional has two meanings: for a name or path it means none can be given,
// for a tail it means there is no problem.
struct NameCase {
  std::vector<std::string> folder;  // the folder's entries; the first is the one named
  std::optional<std::string> dosName;
};

TEST(DosboxNames, AreTheNamesDosboxShowsOrNoneWhereItsNumberingDecides) {
  const std::vector<NameCase> cases = {
      {{"games"}, "GAMES"},
      {{"X+Y", "games"}, std::nullopt},            // DOS names hold no +
      {{"Commander Keen"}, "COMMAN~1"},
      {{"Long File Name.txt"}, "LONGFI~1.TXT"},
      {{"readme.markdown"}, "README~1.MAR"},
      {{"abc.defg"}, "ABC~1.DEF"},
      {{"b c"}, "BC~1"},
      {{"name with.ext long"}, "NAMEWI~1.EXT"},
      {{"Games Two", "games"}, "GAMEST~1"},         // a short name does not take a number
      {{"Commander Keen", "Commander Keen 4"}, std::nullopt},
      {{"Commander Keen 4", "Commander Keen"}, std::nullopt},
      {{"abc.defg", "ab cd.txt"}, std::nullopt},     // DOSBox made these ABC~1.DEF and ABCD~2.TXT
      {{"Long Folder", "LONGFO~1"}, std::nullopt},   // a short name that looks like an alias
      {{"LONGFO~1"}, "LONGFO~1"},
      {{"games", "GAMES"}, std::nullopt},            // two host names for one DOS name
      {{"[brk]"}, std::nullopt},
      {{"caf\xc3\xa9"}, std::nullopt},
      {{"a.b.c"}, std::nullopt},
      {{"50%"}, std::nullopt},
      {{".hidden"}, std::nullopt},
  };
  for (const NameCase& c : cases) {
    // mkdtemp replaces the six X characters inside this string, so base holds the real path only
    // after the call.
    std::string base = (std::filesystem::temp_directory_path() / "quorra-names-XXXXXX").string();
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    // Each temporary stream closes at the end of its statement, so the files exist before the name
    // is asked for. The pair "games" and "GAMES" needs a host file system that tells case apart.
    for (const std::string& name : c.folder) std::ofstream(base + "/" + name) << "";
    EXPECT_EQ(DosboxName(base, c.folder.front()), c.dosName) << c.folder.front() << " beside " << c.folder.size() - 1 << " more";
    std::filesystem::remove_all(base);
  }
}

TEST(DosboxNames, APathIsNamedComponentByComponentBelowTheDrivesFolder) {
  std::string base = (std::filesystem::temp_directory_path() / "quorra-names-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  // The only long name in Games, so its number is certain. The two "Long Folder" names below both
  // shorten to LONGFO and compete for ~1, which leaves a path through either without a name,
  // although x itself is plain.
  std::filesystem::create_directories(base + "/Drive C/Games/Commander Keen");
  std::filesystem::create_directories(base + "/Drive C/Long Folder One/x");
  std::filesystem::create_directories(base + "/Drive C/Long Folder Two/x");
  const std::string root = base + "/Drive C";
  EXPECT_EQ(DosboxPath(root, root), "\\");
  EXPECT_EQ(DosboxPath(root, root + "/Games/Commander Keen"), "\\GAMES\\COMMAN~1");
  EXPECT_EQ(DosboxPath(root, root + "/Long Folder One/x"), std::nullopt);
  // "Drive Cx" begins with the whole text of root, so comparing prefixes without looking for a
  // separator would accept it.
  EXPECT_EQ(DosboxPath(root, base + "/Drive Cx"), std::nullopt) << "not below the drive's folder";
  std::filesystem::remove_all(base);
}

TEST(DosboxTail, GoesAsWrittenUnlessDosboxWouldTakeItOtherwise) {
  // The bar and the greater-than sign stand between quotes here and so do not redirect; once the
  // quote is closed, as in " \"a\" >b", they do.
  EXPECT_EQ(DosboxTailProblem(" 65 a%b \"x|y>z\" caf\x82\t;"), std::nullopt);
  EXPECT_EQ(DosboxTailProblem(" a\"b|c"), std::nullopt) << "an open quote runs to the end";
  EXPECT_NE(DosboxTailProblem(" a|b"), std::nullopt);
  EXPECT_NE(DosboxTailProblem(" \"a\" >b"), std::nullopt);
  // A line break would end the program's line in the batch file and make DEL a command of its own.
  EXPECT_NE(DosboxTailProblem(" a\r\nDEL *.*"), std::nullopt);
  EXPECT_NE(DosboxTailProblem(std::string(" a\x1a", 3)), std::nullopt);
  // 126 characters is the longest tail accepted, 127 the first refused.
  EXPECT_EQ(DosboxTailProblem(std::string(126, 'x')), std::nullopt);
  EXPECT_NE(DosboxTailProblem(std::string(127, 'x')), std::nullopt);
}

TEST(DosboxBatch, RunsTheProgramInItsDirectoryAndWritesEveryLevel) {
  DosboxRun run;
  run.drives = {{'C', "/c"}, {'D', "/d"}};
  run.currentDrive = 'C';
  run.directories = {{'C', "\\GAMES\\COMMAN~1"}, {'D', "\\UM"}};
  run.program = "C:\\GAMES\\COMMAN~1\\KEEN.EXE";
  run.tail = " 50% off";
  run.video = DosboxVideo::None;
  run.sound = false;
  const std::string batch = DosboxBatch(run, 'Y');
  // IF ERRORLEVEL n holds for n and above, so the tests must rise: a program ending with 1 sets 0,
  // then 1, and fails the rest. The percent sign is doubled because a batch file reads a single
  // one as the start of a variable.
  EXPECT_NE(batch.find("\r\nCD D:\\UM\r\nC:\r\nIF NOT EXIST C:\\GAMES\\COMMAN~1\\NUL GOTO NOFOLDER\r\nCD \\GAMES\\COMMAN~1\r\n"
                       "<NUL >Y:\\OUTPUT.TXT C:\\GAMES\\COMMAN~1\\KEEN.EXE 50%% off\r\n"
                       "IF ERRORLEVEL 0 SET QUORRAEL=0\r\nIF ERRORLEVEL 1 SET QUORRAEL=1\r\n"),
            std::string::npos)
      << batch;
  EXPECT_NE(batch.find("IF ERRORLEVEL 255 SET QUORRAEL=255\r\nECHO %QUORRAEL%>Y:\\LEVEL.TXT\r\nEXIT\r\n"), std::string::npos);
  const std::string configuration = DosboxConfiguration(run, 'Y', "/tmp/run 100%");
  EXPECT_NE(configuration.find("[autoexec]\r\n@ECHO OFF\r\nMOUNT C \"/c\" >NUL\r\nMOUNT D \"/d\" >NUL\r\n"
                               "MOUNT Y \"/tmp/run 100%%\" >NUL\r\nY:\\RUN.BAT\r\n"),
            std::string::npos)
      << configuration;
  EXPECT_NE(configuration.find("nosound=true"), std::string::npos);
  // The setting is absent for None and written as false for Caca, so the same run is tried with
  // both.
  EXPECT_EQ(configuration.find("usescancodes"), std::string::npos);
  run.video = DosboxVideo::Caca;
  EXPECT_NE(DosboxConfiguration(run, 'Y', "/tmp/r").find("usescancodes=false"), std::string::npos);
  EXPECT_EQ(DosboxBatch(run, 'Y').find("<NUL"), std::string::npos) << "the keyboard is the program's";
}

}  // namespace
}  // namespace platform
