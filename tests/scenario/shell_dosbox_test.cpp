// DOS programs (the test programs assembled from tests/dos) run by the real interpreter through
// the real DOSBox without a screen: their output, exit codes, files, drives and folders; and
// what the user is told where DOSBox is off, missing or has no desktop.
#include <sys/stat.h>

#include <thread>

#include "platform/dos/dosbox.h"
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

bool HaveDosbox() { return access("/usr/bin/dosbox", X_OK) == 0; }
std::string DosProgram(const std::string& name) { return std::string(QUORRA_DOS_PROGRAMS) + "/" + name; }

// Drives C: and D: with the test programs in C:\DOS as plain files (no execute bit), run
// without a screen.
class DosboxDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(DosProgram("HELLO.COM").c_str(), R_OK) != 0) GTEST_SKIP() << "nasm did not assemble the DOS test programs";
    if (!HaveDosbox()) GTEST_SKIP() << "DOSBox is not installed";
    for (const char* name : {"HELLO.COM", "FCOPY.EXE", "SCREEN.COM"}) Install(name, "C/DOS/" + std::string(name));
    drives.extra["QUORRA_DOSBOX_VIDEO"] = "none";
  }
  void Install(const std::string& program, const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::path(drives.Host(relative)).parent_path());
    std::filesystem::copy_file(DosProgram(program), drives.Host(relative), std::filesystem::copy_options::overwrite_existing);
    chmod(drives.Host(relative).c_str(), 0644);
  }
  // No run leaves a folder behind in TMPDIR, nor anything of DOSBox's in HOME.
  void ExpectNothingLeft() {
    EXPECT_EQ(drives.Names("tmp"), std::vector<std::string>{});
    EXPECT_EQ(drives.Names("home"), std::vector<std::string>{});
  }
  ShellDrives drives;
};

TEST_F(DosboxDrives, ProgramsShowTheirOutputAndEveryExitCodeReachesIfErrorlevel) {
  std::vector<std::string> lines = {"@ECHO OFF", "CD \\DOS"};
  const std::vector<int> codes = {0, 1, 65, 200, 255};
  for (const int code : codes) {
    lines.push_back("HELLO " + std::to_string(code));
    lines.push_back("IF ERRORLEVEL " + std::to_string(code) + " ECHO at least " + std::to_string(code));
    if (code < 255) lines.push_back("IF NOT ERRORLEVEL " + std::to_string(code + 1) + " ECHO below " + std::to_string(code + 1));
  }
  drives.WriteLines("C/CODES.BAT", lines);
  const ShellRun run = drives.Line("CODES");
  std::string expected;
  for (const int code : codes) {
    expected += "Hello from DOS\n[ " + std::to_string(code) + "]\nat least " + std::to_string(code) + "\n";
    if (code < 255) expected += "below " + std::to_string(code + 1) + "\n";
  }
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 255) << "the interpreter ends with the last ERRORLEVEL";
  ExpectNothingLeft();
}

TEST_F(DosboxDrives, TheCommandTailArrivesAsWrittenInCodePage437) {
  // In a batch file %% is one %; the quotes keep | from DOSBox's redirection; é is 0x82 in DOS.
  drives.WriteLines("C/TAIL.BAT", {"@ECHO OFF", "C:\\DOS\\HELLO 7 50%% \"a|b>c\" caf\xc3\xa9\t;x"});
  const ShellRun run = drives.Line("TAIL");
  EXPECT_EQ(run.output, "Hello from DOS\n[ 7 50% \"a|b>c\" caf\xc3\xa9\t;x]\n");
  EXPECT_EQ(run.status, 7);
}

TEST_F(DosboxDrives, ATailThatCannotGoAsWrittenIsRefusedWithALine) {
  struct Case {
    std::string tail;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"costs 5 \xe2\x82\xac", "its command line holds a character DOS does not have"},
      {std::string(130, 'x'), "longer than DOS's 126 characters"},
  };
  for (const Case& c : cases) {
    const ShellRun run = drives.Line("C:\\DOS\\HELLO " + c.tail);
    EXPECT_NE(run.output.find("HELLO.COM was not run: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Hello from DOS"), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 255);
  }
}

TEST_F(DosboxDrives, FilesGoBothWaysOnTwoDrivesInTheirCurrentDirectories) {
  // D: is a folder whose name holds blanks and a %, in a directory of its own.
  drives.extra["QUORRA_DRIVE_D"] = drives.Host("Drive D 100%");
  drives.Write("Drive D 100%/IN/NOTE.TXT", "round trip\r\n");
  std::filesystem::create_directories(drives.Host("C/WORK"));
  drives.WriteLines("C/TRIP.BAT", {"@ECHO OFF", "CD D:\\IN", "CD \\WORK", "C:\\DOS\\FCOPY D:NOTE.TXT COPY.TXT",
                                   "IF NOT ERRORLEVEL 1 C:\\DOS\\FCOPY COPY.TXT D:BACK.TXT"});
  const ShellRun trip = drives.Line("TRIP");
  EXPECT_EQ(trip.status, 0) << trip.output;
  EXPECT_EQ(drives.Read("C/WORK/COPY.TXT"), "round trip\r\n") << trip.output;
  EXPECT_EQ(drives.Read("Drive D 100%/IN/BACK.TXT"), "round trip\r\n") << trip.output;
  ExpectNothingLeft();
}

TEST_F(DosboxDrives, AProgramInALongNamedFolderStartsThereUnderDosboxsAlias) {
  Install("FCOPY.EXE", "C/Games/Commander Keen/FCOPY.EXE");
  drives.Write("C/Games/Commander Keen/level1.dat", "keen\r\n");
  drives.WriteLines("C/KEEN.BAT", {"@ECHO OFF", "CD \\GAMES", "CD \"Commander Keen\"", "FCOPY LEVEL1.DAT SAVED.DAT"});
  const ShellRun run = drives.Line("KEEN");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(drives.Read("C/Games/Commander Keen/SAVED.DAT"), "keen\r\n") << run.output;
}

TEST_F(DosboxDrives, AFolderWhoseAliasDosboxMayNumberOtherwiseIsRefused) {
  // "Commander Keen" and "Commander Keen 4" both start COMMAN~: which is ~1 is DOSBox's choice.
  Install("FCOPY.EXE", "C/Games/Commander Keen/FCOPY.EXE");
  drives.Write("C/Games/Commander Keen/level1.dat", "keen\r\n");
  std::filesystem::create_directories(drives.Host("C/Games/Commander Keen 4"));
  drives.WriteLines("C/KEEN.BAT", {"@ECHO OFF", "CD \\GAMES", "CD \"Commander Keen\"", "FCOPY LEVEL1.DAT SAVED.DAT", "ECHO went on"});
  const ShellRun run = drives.Line("KEEN");
  EXPECT_NE(run.output.find("FCOPY.EXE was not run: DOSBox has no DOS name it is sure to give a folder of C:\\GAMES\\COMMANDER KEEN"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("went on"), std::string::npos) << run.output;
  EXPECT_FALSE(drives.Exists("C/Games/Commander Keen/SAVED.DAT"));
  EXPECT_FALSE(drives.Exists("C/SAVED.DAT"));
  EXPECT_EQ(run.status, 255);
}

TEST_F(DosboxDrives, WhatTheUserSetsDecidesWhetherAndWhereItRuns) {
  struct Case {
    std::map<std::string, std::string> settings;
    std::string says;
    int status;
  };
  const std::vector<Case> cases = {
      {{{"QUORRA_DOSBOX", "off"}}, "Bad command or file name\n", 3},
      {{{"PATH", drives.Host("bin")}}, "HELLO.COM is a DOS program and was not run: it needs DOSBox (install the Debian package dosbox)\n", 255},
      {{{"QUORRA_DOSBOX", drives.Host("bin/nodosbox")}},
       "HELLO.COM was not run: QUORRA_DOSBOX names " + drives.Host("bin/nodosbox") + ", which is no program\n", 255},
      {{{"QUORRA_DOSBOX_VIDEO", "window"}},
       "HELLO.COM is a DOS program: its screen needs a desktop (DISPLAY); to run it without a screen, set QUORRA_DOSBOX_VIDEO=none\n", 255},
      {{{"QUORRA_DOSBOX_VIDEO", "big"}}, "HELLO.COM was not run: QUORRA_DOSBOX_VIDEO is window, none or caca, not big\n", 255},
  };
  // ERRORLEVEL 3 first: "off" leaves it as it was, as for any command not found.
  drives.Script("bin/three", "exit 3\n");
  drives.WriteLines("C/TRY.BAT", {"@ECHO OFF", drives.Host("bin/three"), "CD \\DOS", "HELLO 9"});
  for (const Case& c : cases) {
    const auto saved = drives.extra;
    for (const auto& [name, value] : c.settings) drives.extra[name] = value;
    const auto started = Clock::now();
    const ShellRun run = drives.Line("TRY");
    EXPECT_EQ(run.output, c.says);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_LT(Clock::now() - started, 60s) << "nothing waits";
    drives.extra = saved;
  }
  ExpectNothingLeft();
}

TEST_F(DosboxDrives, WithoutADesktopTheMenuEntrySaysSoInOneLineAndTheMenuComesBack) {
  drives.extra.erase("QUORRA_DOSBOX_VIDEO");
  drives.WriteLines("C/X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.WriteLines("C/UM/MENU.DAT", {"DOS HELLO,CD \\DOS,HELLO 65,IF ERRORLEVEL 255 ECHO not run: level 255,X"});
  std::filesystem::copy_file(QUORRAX_BINARY, drives.Host("C/UM/QUORRAX.EXE"));
  chmod(drives.Host("C/UM/QUORRAX.EXE").c_str(), 0755);
  PtyShell shell(drives, {"/C", "X"});
  ASSERT_TRUE(shell.WaitFor("DOS HELLO")) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("\r");
  ASSERT_TRUE(shell.WaitFor("not run: level 255")) << shell.Output();
  const std::size_t ran = shell.Output().find("not run: level 255");
  ASSERT_TRUE(shell.WaitFor("DOS HELLO", ran)) << "the menu comes back after X";
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b");
  EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
  const std::string said =
      "HELLO.COM is a DOS program: its screen needs a desktop (DISPLAY); to run it without a screen, set QUORRA_DOSBOX_VIDEO=none";
  EXPECT_NE(shell.Output().find(said), std::string::npos) << shell.Output();
  EXPECT_EQ(shell.Output().find("Hello from DOS"), std::string::npos) << shell.Output();
}

// The names the interpreter expects DOSBox to give are the ones the installed DOSBox gives: in a
// folder of long and short names, each name it is sure of reaches that folder inside DOSBox.
TEST_F(DosboxDrives, TheAliasesExpectedAreTheOnesTheInstalledDosboxGives) {
  const std::vector<std::string> names = {"games", "Games Two", "Commander Keen", "Long File Name.d", "readme.markdown",
                                          "abc.defg", "b c", "name with.ext long", "Long One", "Long Two",
                                          "Space Quest 1", "Space Quest 2", "x+y", "a.b.c"};
  std::vector<std::string> lines = {"@ECHO OFF"};
  std::size_t sure = 0;
  for (std::size_t i = 0; i < names.size(); ++i) drives.Write("names/" + names[i] + "/F" + std::to_string(i) + ".TXT", "");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto alias = platform::DosboxName(drives.Host("names"), names[i]);
    if (!alias) continue;
    ++sure;
    lines.push_back("IF EXIST C:\\" + *alias + "\\F" + std::to_string(i) + ".TXT ECHO " + names[i] + ">>Y:\\FOUND.TXT");
  }
  // Not the two Space Quests (SPACEQ~1, SPACEQ~2 in DOSBox's order), x+y and a.b.c (no DOS
  // names), nor abc.defg, whose ABC~1 a.b.c's A might take in DOSBox's numbering.
  EXPECT_EQ(sure, names.size() - 5);
  lines.push_back("EXIT");
  drives.WriteLines("scratch/RUN.BAT", lines);
  drives.Write("run.conf", "[autoexec]\nMOUNT C \"" + drives.Host("names") + "\"\nMOUNT Y \"" + drives.Host("scratch") +
                               "\"\nY:\\RUN.BAT\n");
  const std::string command = "cd '" + drives.Host("") + "' && HOME='" + drives.Host("home") +
                              "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf run.conf >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (platform::DosboxName(drives.Host("names"), names[i])) expected += names[i] + "\n";
  }
  EXPECT_EQ(Unix(drives.Read("scratch/FOUND.TXT").value_or("")), expected);
}

TEST_F(DosboxDrives, HostProgramsNamedComOrExeStayHostPrograms) {
  drives.Script("C/DOS/TOOL.COM", "echo host tool $1\n");
  const ShellRun run = drives.Line("C:\\DOS\\TOOL one");
  EXPECT_EQ(run.output, "host tool one\n");
}

// A DOSBox of the test's own (QUORRA_DOSBOX names it) that records how it was started, the
// generated files and their folder's mode, and leaves the level 42 where the batch file would.
TEST(DosboxSettings, ADosboxNamedByPathGetsTheGeneratedConfigurationThenTheProgramsOwn) {
  ShellDrives drives;
  drives.Write("C/DOS/TOOL.COM", "\xb8\x00\x4c\xcd\x21");  // MOV AX,4C00h; INT 21h
  drives.Write("C/DOS/dosbox.conf", "[cpu]\ncycles=max\n");
  drives.Script("bin/fakebox",
                "out=$RECORD\n"
                "printf '%s\\n' \"$@\" > \"$out/args\"\n"
                "scratch=$(dirname \"$2\")\n"
                "stat -c %a \"$scratch\" > \"$out/mode\"\n"
                "cp \"$scratch/dosbox.conf\" \"$out/conf\"; cp \"$scratch/RUN.BAT\" \"$out/batch\"\n"
                "env > \"$out/env\"\n"
                "printf '42\\r\\n' > \"$scratch/LEVEL.TXT\"\n");
  drives.extra = {{"QUORRA_DOSBOX", drives.Host("bin/fakebox")}, {"QUORRA_DOSBOX_VIDEO", "none"}, {"RECORD", drives.Host("data")}};
  const ShellRun run = drives.Line("CD D:\\ & C:\\DOS\\TOOL /X \"A B\"", "C");
  const ShellRun tool = drives.Line("C:\\DOS\\TOOL /X \"A B\"");
  EXPECT_EQ(tool.output, "");
  EXPECT_EQ(tool.status, 42);
  const std::string args = drives.Read("data/args").value_or("");
  const std::string scratch = args.substr(args.find('\n') + 1, args.find("/dosbox.conf") - args.find('\n') - 1);
  EXPECT_EQ(args, "-conf\n" + scratch + "/dosbox.conf\n-conf\n" + drives.Host("C/DOS/dosbox.conf") + "\n");
  EXPECT_EQ(scratch.rfind(drives.Host("tmp") + "/quorra-dosbox-", 0), 0u) << scratch;
  EXPECT_EQ(drives.Read("data/mode"), "700\n");
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the run's folder is removed";
  const std::string conf = drives.Read("data/conf").value_or("");
  EXPECT_NE(conf.find("MOUNT C \"" + drives.Host("C") + "\" >NUL\r\nMOUNT D \"" + drives.Host("D") + "\" >NUL\r\n"), std::string::npos) << conf;
  EXPECT_NE(drives.Read("data/batch").value_or("").find("\r\nC:\r\n<NUL >Y:\\OUTPUT.TXT C:\\DOS\\TOOL.COM /X \"A B\"\r\n"), std::string::npos)
      << drives.Read("data/batch").value_or("");
  EXPECT_NE(drives.Read("data/env").value_or("").find("SDL_VIDEODRIVER=dummy\n"), std::string::npos);
  EXPECT_EQ(drives.Names("home"), std::vector<std::string>{});
}

TEST(DosboxSettings, ADosboxThatEndsBeforeTheProgramSaysSoAndLeavesErrorlevel255) {
  ShellDrives drives;
  drives.Write("C/DOS/TOOL.COM", "\xb8\x00\x4c\xcd\x21");
  struct Case {
    std::string dosbox;  // the fake DOSBox's script
    std::string says;
  };
  const std::vector<Case> cases = {
      {"exit 0\n", "DOSBox ended before TOOL.COM did\n"},
      {"echo 'Exit to error: Can'\\''t init SDL Couldn'\\''t open X11 display'; exit 0\n",
       "DOSBox ended before TOOL.COM did (Can't init SDL Couldn't open X11 display)\n"},
  };
  for (const Case& c : cases) {
    drives.Script("bin/fakebox", c.dosbox);
    drives.extra = {{"QUORRA_DOSBOX", drives.Host("bin/fakebox")}, {"QUORRA_DOSBOX_VIDEO", "none"}};
    const ShellRun run = drives.Line("C:\\DOS\\TOOL");
    EXPECT_EQ(run.output, c.says);
    EXPECT_EQ(run.status, 255);
  }
}

TEST(DosboxSettings, InTheTerminalThroughLibcacaTheTerminalIsPutBackHoweverDosboxEnded) {
  ShellDrives drives;
  drives.Write("C/DOS/TOOL.COM", "\xb8\x00\x4c\xcd\x21");
  // A DOSBox that takes the terminal as libcaca does and is killed before the program ends.
  drives.Script("bin/fakebox", "printf '\\033[?1049h\\033[?25l' > /dev/tty; stty raw -echo; kill -9 $$\n");
  drives.extra = {{"QUORRA_DOSBOX", drives.Host("bin/fakebox")}, {"QUORRA_DOSBOX_VIDEO", "caca"}};
  PtyShell shell(drives, {"/K", "C:\\DOS\\TOOL"});
  ASSERT_TRUE(shell.WaitFor("DOSBox ended before TOOL.COM did")) << shell.Output();
  const std::size_t ended = shell.Output().find("DOSBox ended before");
  EXPECT_NE(shell.Output().find("\x1b[?1049l\x1b[?25h", shell.Output().find("\x1b[?1049h")), std::string::npos) << shell.Output();
  shell.Send("ECHO typed\r");
  ASSERT_TRUE(shell.WaitFor("ECHO typed", ended)) << "the prompt takes keys again";
  EXPECT_TRUE(shell.WaitFor("\ntyped", ended)) << shell.Output();
}

}  // namespace
}  // namespace shell_test
