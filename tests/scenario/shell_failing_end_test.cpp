// Ends that are not the normal ones, through the real interpreter: a menu program that cannot
// start or ends in error leaves the user at the prompt with its message readable, instead of
// the batch cycle rerunning the last task; and the drives every child is given.
#include <sys/stat.h>

#include <functional>
#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> X_BAT = {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"};
constexpr const char* RERUN = "RERUN OF THE LAST TASK";

// An installed drive whose last run launched an entry: its AUTOEXE.BAT is still there and
// would run the entry again, then X, then the same failure, for ever.
void PrepareInstalledDrive(const ShellDrives& drives) {
  drives.WriteLines("C/X.BAT", X_BAT);
  drives.WriteLines("C/AUTOEXEC.BAT", {"CALL X"});
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.WriteLines("C/UM/MENU.DAT", {"FIRST ENTRY,ECHO HELLO,X"});
  drives.WriteLines("C/UM/AUTOEXE.BAT", {"@ECHO OFF", "CLS", std::string("ECHO ") + RERUN, "X",
                                         "echo Type X to Return to Main Menu"});
  drives.Write("C/UM/QUORRAX.HLP", "Help\r\n");
  std::filesystem::copy_file(QUORRAX_BINARY, drives.Host("C/UM/QUORRAX.EXE"));
  chmod(drives.Host("C/UM/QUORRAX.EXE").c_str(), 0755);
}

struct FailingEndCase {
  const char* name;
  std::function<void(ShellDrives&)> arrange;
  std::string keys;     // typed once the menu is up; empty when it never comes up
  std::string message;  // what stays readable above the prompt
};

void PrintTo(const FailingEndCase& c, std::ostream* out) { *out << c.name; }

class FailingMenuEnd : public testing::TestWithParam<FailingEndCase> {};

TEST_P(FailingMenuEnd, LeavesThePromptWithTheMessageInsteadOfRerunningTheLastTask) {
  const FailingEndCase& c = GetParam();
  ShellDrives drives;
  PrepareInstalledDrive(drives);
  c.arrange(drives);
  PtyShell shell(drives);
  if (!c.keys.empty()) {
    ASSERT_TRUE(shell.WaitFor("FIRST ENTRY")) << shell.Output();
    std::this_thread::sleep_for(300ms);
    shell.Send(c.keys);
  }
  ASSERT_TRUE(shell.WaitFor(c.message)) << shell.Output();
  const std::size_t messageAt = shell.Output().find(c.message);
  ASSERT_TRUE(shell.WaitFor("C:\\UM>", messageAt)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
  const std::string& output = shell.Output();
  EXPECT_EQ(output.find(RERUN), std::string::npos) << output;
  // Nothing cleared the screen after the message: the prompt follows it directly.
  EXPECT_EQ(output.find("\x1b[2J", messageAt), std::string::npos) << output.substr(messageAt);
  // The old AUTOEXE.BAT is left as it was, for the user to look at.
  EXPECT_NE(drives.Read("C/UM/AUTOEXE.BAT").value_or("").find(RERUN), std::string::npos);
}

const FailingEndCase FAILING_END_CASES[] = {
    {"ConfigurationNamingAMissingFolder",
     [](ShellDrives& d) { d.WriteLines("C/QUORRAX.CFG", {"C:\\NOPE\\", ""}); }, "", "Error 76 at pgm-ctr:"},
    {"TerminalThatCannotPlaceTheCursor", [](ShellDrives& d) { d.extra["TERM"] = "dumb"; }, "", "dumb"},
    {"FatalErrorAfterAFailedWrite",
     [](ShellDrives& d) { chmod(d.Host("C/UM/MENU.DAT").c_str(), 0444); }, "\x1b[3~Y", "FATAL ERROR!"},
    {"FatalErrorOfAMissingHelpFile",
     [](ShellDrives& d) { std::filesystem::remove(d.Host("C/UM/QUORRAX.HLP")); }, "\x1bOP", "FATAL ERROR!"},
};
INSTANTIATE_TEST_SUITE_P(Ends, FailingMenuEnd, testing::ValuesIn(FAILING_END_CASES),
                         [](const testing::TestParamInfo<FailingEndCase>& info) { return info.param.name; });

// The normal end goes on with the batch file: the entry runs and X brings the menu back.
TEST(NormalMenuEnd, GoesOnWithTheBatchFile) {
  ShellDrives drives;
  PrepareInstalledDrive(drives);
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("FIRST ENTRY")) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("\r");
  ASSERT_TRUE(shell.WaitFor("HELLO\r")) << shell.Output();
  const std::size_t helloAt = shell.Output().find("HELLO\r");
  ASSERT_TRUE(shell.WaitFor("FIRST ENTRY", helloAt)) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b");
  ASSERT_TRUE(shell.WaitFor("Type X to return to Main Menu", helloAt)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
}

// An entry whose command fails holds its message until a key, just before its X brings the
// menu back; an entry that runs well comes back at once, as before.
TEST(FailingEntry, HoldsItsMessageUntilAKeyBeforeTheMenuComesBack) {
  struct Case {
    const char* entry;
    const char* message;  // nullptr: none, and no pause
  };
  const Case cases[] = {
      {"FIRST ENTRY,HTPO,X", "Bad command or file name"},
      {"FIRST ENTRY,CRASH,X", "Segmentation fault"},
      {"FIRST ENTRY,NOTEXEC.SH,X", "Bad command or file name"},
      {"FIRST ENTRY,ECHO HELLO,FALSE,X", nullptr},
  };
  for (const Case& c : cases) {
    ShellDrives drives;
    PrepareInstalledDrive(drives);
    drives.WriteLines("C/UM/MENU.DAT", {c.entry});
    drives.Script("bin/crash", "kill -SEGV $$\n");
    drives.Write("C/UM/notexec.sh", "#!/bin/sh\n");
    PtyShell shell(drives);
    ASSERT_TRUE(shell.WaitFor("FIRST ENTRY")) << shell.Output();
    std::this_thread::sleep_for(300ms);
    const std::size_t launched = shell.Output().size();
    shell.Send("\r");
    if (c.message != nullptr) {
      ASSERT_TRUE(shell.WaitFor("Press any key to return to the menu", launched)) << c.entry << shell.Output();
      const std::size_t pausedAt = shell.Output().find("Press any key to return to the menu", launched);
      EXPECT_NE(shell.Output().substr(launched, pausedAt - launched).find(c.message), std::string::npos) << c.entry;
      // The menu waits for the key.
      EXPECT_FALSE(shell.WaitFor("FIRST ENTRY", pausedAt, std::chrono::seconds(1))) << c.entry;
      shell.Send(" ");
    }
    ASSERT_TRUE(shell.WaitFor("FIRST ENTRY", launched)) << c.entry << shell.Output();
    if (c.message == nullptr) {
      EXPECT_EQ(shell.Output().find("Press any key", launched), std::string::npos) << c.entry;
    }
    std::this_thread::sleep_for(300ms);
    shell.Send("\x1b");
    ASSERT_TRUE(shell.WaitFor("Type X to return to Main Menu", launched)) << shell.Output();
    shell.Send("EXIT\r");
    EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
    // The files of the cycle are as the menu wrote them.
    EXPECT_NE(drives.Read("C/UM/AUTOEXE.BAT").value_or("").find("echo Type X to return to Main Menu"), std::string::npos);
    EXPECT_EQ(drives.Read("C/X.BAT").value_or(""), DosText(X_BAT));
  }
}

// A program asks for the end of the batch files through the file its parent named; a program
// that merely fails (a host command's status) does not.
TEST(BatchEndRequest, EndsEveryBatchFileAndOnlyWhenAsked) {
  struct Case {
    const char* program;
    bool batchGoesOn;
  };
  const Case cases[] = {
      {"printf 'C:\\\\\\nEND BATCH\\n' > \"$QUORRA_CWD_FILE\"\n", false},
      {"printf 'END BATCH\\n' > \"$QUORRA_CWD_FILE\"\n", false},
      {"exit 3\n", true},
      {"printf 'END BATCHES\\n' > \"$QUORRA_CWD_FILE\"\n", true},
  };
  for (const Case& c : cases) {
    ShellDrives drives;
    drives.Script("bin/program", c.program);
    drives.WriteLines("C/OUTER.BAT", {"@ECHO OFF", "CALL INNER", "ECHO outer goes on"});
    drives.WriteLines("C/INNER.BAT", {"@ECHO OFF", "PROGRAM", "ECHO inner goes on"});
    const ShellRun run = drives.Line("OUTER");
    const std::string expected = c.batchGoesOn ? "inner goes on\nouter goes on\n" : "";
    EXPECT_EQ(run.output, expected) << c.program;
  }
}

// Every child sees the interpreter's drives: the default C: too, when only others are mapped.
TEST(ChildDrives, AreTheInterpretersWholeDriveMap) {
  ShellDrives drives;
  std::filesystem::create_directories(drives.Host("A"));
  std::filesystem::create_directories(drives.Host("data/quorra/C"));
  drives.extra["QUORRA_DRIVE_C"] = "";
  drives.extra["QUORRA_DRIVE_A"] = drives.Host("A");
  drives.Script("bin/drives", "echo \"$QUORRA_DRIVE_A|$QUORRA_DRIVE_C|$QUORRA_DRIVE_D\"\n");
  const ShellRun run = drives.Run({"/C", "DRIVES"}, "data/quorra/C");
  EXPECT_EQ(run.output, drives.Host("A") + "|" + drives.Host("data/quorra/C") + "|" + drives.Host("D") + "\n");
}

TEST(BootDrives, AMissingBootFolderIsMadeAndAMissingOtherDriveIsNamed) {
  ShellDrives drives;
  drives.extra["QUORRA_DRIVE_C"] = drives.Host("home/dos");
  drives.extra["QUORRA_DRIVE_E"] = drives.Host("nowhere");
  drives.extra["QUORRA_DIST"] = drives.Host("no-distribution");
  const ShellRun run = drives.Run({}, "D", "EXIT\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(drives.Host("home/dos")));
  EXPECT_NE(run.output.find("quorra: drive E: is mapped to " + drives.Host("nowhere") +
                            " by QUORRA_DRIVE_E, and that folder does not exist\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("C:\\>"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

std::vector<std::string> HandoverFiles(const ShellDrives& drives) {
  std::vector<std::string> names;
  for (const std::string& name : drives.Names("tmp")) {
    if (name.starts_with("quorra-cwd-")) names.push_back(name);
  }
  return names;
}

// The hand-over file of each interpreter is removed when it ends, also by a signal; those that
// an uncatchable end left behind are cleared by the next interpreter.
TEST(HandoverFiles, AreRemovedAtEveryEndAndClearedWhenLeftBehind) {
  ShellDrives drives;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = "quorra-cwd-" + std::to_string(gone) + "-AbCdEf";
  const std::string alive = "quorra-cwd-" + std::to_string(getpid()) + "-GhIjKl";
  drives.Write("tmp/" + stale, "C:\\\n");
  drives.Write("tmp/" + alive, "C:\\\n");
  EXPECT_EQ(drives.Line("ECHO done").output, "done\n");
  EXPECT_EQ(HandoverFiles(drives), std::vector<std::string>{alive});

  // Ended by a hang-up while a program runs.
  drives.Script("bin/wait", "sleep 30\n");
  PtyShell shell(drives, {"/C", "WAIT"});
  const auto deadline = Clock::now() + GIVE_UP;
  while (HandoverFiles(drives).size() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(HandoverFiles(drives).size(), 2u);
  kill(shell.Pid(), SIGHUP);
  shell.WaitExit();
  EXPECT_EQ(HandoverFiles(drives), std::vector<std::string>{alive});
}

// The file is emptied and written at every program's end: it lives in the user's runtime
// folder (in memory) where there is one, else in TMPDIR, else in the shared memory folder.
TEST(HandoverFiles, LiveInTheUsersRuntimeFolderWhereThereIsOne) {
  ShellDrives drives;
  drives.Script("bin/where", "dirname \"$QUORRA_CWD_FILE\"\n");
  EXPECT_EQ(drives.Line("WHERE").output, drives.Host("tmp") + "\n");
  std::filesystem::create_directories(drives.Host("run"));
  drives.extra["XDG_RUNTIME_DIR"] = drives.Host("run");
  EXPECT_EQ(drives.Line("WHERE").output, drives.Host("run") + "\n");
  // Not a folder, or one where no file can be made (even by root): the next place in turn, and
  // without TMPDIR the shared memory folder.
  drives.extra["XDG_RUNTIME_DIR"] = drives.Host("run/none");
  EXPECT_EQ(drives.Line("WHERE").output, drives.Host("tmp") + "\n");
  drives.extra["XDG_RUNTIME_DIR"] = "/proc";
  EXPECT_EQ(drives.Line("WHERE").output, drives.Host("tmp") + "\n");
  drives.extra["TMPDIR"] = "";
  EXPECT_EQ(drives.Line("WHERE").output, std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "\n");
}

}  // namespace
}  // namespace shell_test
