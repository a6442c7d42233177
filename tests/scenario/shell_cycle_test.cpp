// The batch cycle through the real interpreter: X.BAT, the three AUTOEXE.BAT variants and
// AUTOEXEC.BAT as the installer and the menu program write them, with a stand-in for the menu
// program; 10,000 rounds in constant memory; the real menu program handing back the directory
// it left current; and the terminal: modes put back after a child, Ctrl-C at the prompt and in
// a batch file.
#include <signal.h>
#include <sys/stat.h>

#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* CLEAR = "\x1b[H\x1b[2J";
const std::vector<std::string> X_BAT = {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"};
const std::vector<std::string> EXIT_VARIANT = {"@ECHO OFF", "cls", "echo Type X to return to Main Menu"};

std::vector<std::string> LaunchVariant(std::vector<std::string> commands) {
  commands.insert(commands.begin(), {"@ECHO OFF", "CLS"});
  commands.push_back("echo Type X to Return to Main Menu");
  return commands;
}

// A drive as the installer leaves it, with a stand-in for the menu program: its n-th run
// records its folder and writes VARIANTn.BAT as AUTOEXE.BAT.
void PrepareCycle(const ShellDrives& drives, const std::vector<std::vector<std::string>>& variants) {
  drives.WriteLines("C/X.BAT", X_BAT);
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.Script("C/UM/QUORRAX.EXE",
                "n=0; [ -f RUNS ] && read n < RUNS; n=$((n+1)); echo $n > RUNS; pwd >> FOLDERS\n"
                "cat VARIANT$n.BAT > AUTOEXE.BAT\n");
  for (std::size_t i = 0; i < variants.size(); ++i) {
    drives.WriteLines("C/UM/VARIANT" + std::to_string(i + 1) + ".BAT", variants[i]);
  }
}

struct CycleCase {
  const char* name;
  std::vector<std::vector<std::string>> variants;
  std::string output;
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.name; }

class ShellCycle : public testing::TestWithParam<CycleCase> {};

TEST_P(ShellCycle, RunsTheMenuFilesAsDosWould) {
  const CycleCase& c = GetParam();
  ShellDrives drives;
  PrepareCycle(drives, c.variants);
  drives.WriteLines("C/EVENT.BAT", {"ECHO the event ran in %0"});
  const ShellRun run = drives.Line("X");
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.status, 0);
  std::string folders;
  for (std::size_t i = 0; i < c.variants.size(); ++i) folders += drives.Host("C/UM") + "\n";
  EXPECT_EQ(drives.Read("C/UM/FOLDERS"), folders) << "the menu program runs in its home folder each time";
}

const CycleCase CYCLE_CASES[] = {
    {"LaunchWithoutReturn", {LaunchVariant({"ECHO HELLO", "CD \\"})},
     std::string(CLEAR) + "HELLO\nType X to Return to Main Menu\n"},
    {"LaunchWithReturn", {LaunchVariant({"ECHO HELLO", "X"}), EXIT_VARIANT},
     std::string(CLEAR) + "HELLO\n" + CLEAR + "Type X to return to Main Menu\n"},
    {"Exit", {EXIT_VARIANT}, std::string(CLEAR) + "Type X to return to Main Menu\n"},
    {"Event", {{"CLS", "@ECHO OFF", "CALL C:\\EVENT.BAT", "X"}, EXIT_VARIANT},
     std::string(CLEAR) + "the event ran in C:\\EVENT.BAT\n" + CLEAR + "Type X to return to Main Menu\n"},
};
INSTANTIATE_TEST_SUITE_P(Variants, ShellCycle, testing::ValuesIn(CYCLE_CASES),
                         [](const testing::TestParamInfo<CycleCase>& info) { return info.param.name; });

TEST(ShellBoot, RunsAutoexecThenOffersThePromptUntilExitOrTheEndOfInput) {
  ShellDrives drives;
  PrepareCycle(drives, {LaunchVariant({"ECHO HELLO", "CD \\"})});
  drives.WriteLines("C/AUTOEXEC.BAT", {"CALL X"});
  drives.Write("C/UM/.keep", "");
  // Booting means C:\, wherever quorra was started.
  const ShellRun run = drives.Run({}, "C/UM", "CD\nEXIT\nECHO not run\n");
  EXPECT_EQ(run.output, "\nC:\\>CALL X\n" + std::string(CLEAR) + "HELLO\nType X to Return to Main Menu\n\nC:\\>C:\\\n\nC:\\>");
  EXPECT_EQ(run.status, 0);

  // Without AUTOEXEC.BAT, straight to the prompt; the end of the input ends it like EXIT, and
  // a batch file's ECHO OFF lasts only while it runs.
  std::filesystem::remove(drives.Host("C/AUTOEXEC.BAT"));
  drives.WriteLines("C/QUIET.BAT", {"@ECHO OFF", "ECHO quiet"});
  EXPECT_EQ(drives.Boot("QUIET\nECHO OFF\nECHO hidden prompt").output, "\nC:\\>quiet\n\nC:\\>hidden prompt\n\n");
}

// The VmRSS of a process in kB, as /proc shows it.
long RssOf(const std::string& statusText) {
  const std::size_t at = statusText.find("VmRSS:");
  return at == std::string::npos ? -1 : std::strtol(statusText.c_str() + at + 6, nullptr, 10);
}

TEST(ShellStart, ALineFromAFolderOnNoDriveRunsInTheBootDrivesRoot) {
  ShellDrives drives;
  drives.Write("C/UM/.keep", "");
  const ShellRun ver = drives.Line("ver", "home");
  EXPECT_EQ(ver.status, 0) << ver.output;
  EXPECT_NE(ver.output.find("Quorra command interpreter version"), std::string::npos) << ver.output;
  EXPECT_EQ(drives.Line("CD", "home").output, "C:\\\n");
  const ShellRun prompt = drives.Run({"/K", "CD UM"}, "home", "CD\r\nEXIT\r\n");
  EXPECT_EQ(prompt.status, 0);
  EXPECT_NE(prompt.output.find("C:\\UM\n"), std::string::npos) << prompt.output;
  // From a folder on a drive, the line runs there, as before.
  EXPECT_EQ(drives.Line("CD", "C/UM").output, "C:\\UM\n");
}

TEST(ShellCycleMemory, TenThousandRoundsRunInConstantMemory) {
  constexpr int ROUNDS = 10000;
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", X_BAT);
  drives.WriteLines("C/AUTOEXEC.BAT", {"CALL X"});
  // The stand-in keeps the interpreter's memory figures after round 10 and after the last; it
  // uses the shell's own commands only, so that a round starts one process.
  drives.Script("C/UM/QUORRAX.EXE",
                "n=0; [ -f RUNS ] && read n < RUNS; n=$((n+1)); echo $n > RUNS\n"
                "if [ $n -eq 10 ]; then while read line; do echo \"$line\"; done < /proc/$PPID/status > EARLY; fi\n"
                "if [ $n -eq " + std::to_string(ROUNDS) + " ]; then\n"
                "  while read line; do echo \"$line\"; done < /proc/$PPID/status > LATE\n"
                "  printf '@ECHO OFF\\r\\ncls\\r\\necho Type X to return to Main Menu\\r\\n' > AUTOEXE.BAT\n"
                "else\n"
                "  printf '@ECHO OFF\\r\\nCLS\\r\\nX\\r\\necho Type X to Return to Main Menu\\r\\n' > AUTOEXE.BAT\n"
                "fi\n");
  const ShellRun run = drives.Boot("EXIT\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(drives.Read("C/UM/RUNS"), std::to_string(ROUNDS) + "\n");
  EXPECT_TRUE(run.output.ends_with("Type X to return to Main Menu\n\nC:\\UM>")) << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);
  const long early = RssOf(drives.Read("C/UM/EARLY").value_or(""));
  const long late = RssOf(drives.Read("C/UM/LATE").value_or(""));
  ASSERT_GT(early, 0);
  ASSERT_GT(late, 0);
  // A batch frame kept per round would be some hundred bytes each: megabytes by now.
  EXPECT_LT(late - early, 512) << "VmRSS " << early << " kB after 10 rounds, " << late << " kB after " << ROUNDS;
}

// The real menu program, Esc: ExitToDos makes its home folder current and writes autoexe.bat
// there; the interpreter goes on in that folder, where CALL AUTOEXE finds the file.
TEST(ShellHandback, TheMenuProgramLeavesItsHomeFolderCurrent) {
  ShellDrives drives;
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.WriteLines("C/UM/MENU.DAT", {"FIRST ENTRY,ECHO HELLO,X"});
  std::filesystem::copy_file(QUORRAX_BINARY, drives.Host("C/UM/QUORRAX.EXE"));
  chmod(drives.Host("C/UM/QUORRAX.EXE").c_str(), 0755);
  drives.WriteLines("C/T.BAT", {"@ECHO OFF", "C:\\UM\\QUORRAX.EXE", "CD", "CALL AUTOEXE"});
  PtyShell shell(drives, {"/C", "T"});
  ASSERT_TRUE(shell.WaitFor("FIRST ENTRY")) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b");
  EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
  const std::string& output = shell.Output();
  EXPECT_NE(output.find("C:\\UM\r"), std::string::npos) << output;
  EXPECT_NE(output.find("Type X to return to Main Menu"), std::string::npos) << output;
  EXPECT_TRUE(drives.Exists("C/UM/AUTOEXE.BAT"));
}

// Only what a child wrote is taken from the handover file: a child that writes nothing after
// one that handed back a directory, or asked for the end of the batch files, leaves the
// interpreter as it is.
TEST(ShellHandback, AChildThatWritesNothingHandsNothingBack) {
  ShellDrives drives;
  std::filesystem::create_directories(drives.Host("C/UM"));
  drives.Script("bin/toum", "printf 'C:\\\\UM\\n' > \"$QUORRA_CWD_FILE\"\n");
  drives.Script("bin/ender", "printf 'END BATCH\\n' > \"$QUORRA_CWD_FILE\"\n");
  drives.Script("bin/quiet", "exit 0\n");
  drives.WriteLines("C/MOVE.BAT", {"@ECHO OFF", "TOUM", "CD", "CD \\", "QUIET", "CD"});
  drives.WriteLines("C/END.BAT", {"@ECHO OFF", "ENDER", "ECHO not after the end"});
  drives.WriteLines("C/ON.BAT", {"@ECHO OFF", "QUIET", "ECHO goes on"});
  const ShellRun run = drives.Run({"/K", "MOVE"}, "C", "@END\r\n@ON\r\nEXIT\r\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("C:\\UM\nC:\\\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not after the end"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("goes on"), std::string::npos) << run.output;
}

// Waits for the prompt that follows what was typed last.
class PromptSession {
 public:
  explicit PromptSession(const ShellDrives& drives) : shell(Installed(drives)) {}
  testing::AssertionResult Type(const std::string& keys, const std::string& awaited = "C:\\>") {
    const std::size_t from = shell.Output().size();
    shell.Send(keys);
    if (shell.WaitFor(awaited, from)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << awaited << "\" after typing; the output:\n" << shell.Output();
  }
  PtyShell shell;

 private:
  // A drive with the root batch file counts as installed: booting goes straight to the prompt.
  static const ShellDrives& Installed(const ShellDrives& drives) {
    drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
    return drives;
  }
};

TEST(ShellTerminal, AChildThatLeavesRawModeDoesNotKeepTheTerminal) {
  ShellDrives drives;
  drives.Script("bin/modes", "stty -a > \"$1\"\n");
  drives.Script("bin/rawmode", "stty raw -echo -isig\n");
  // In a batch file the next program follows at once, with no prompt between them.
  drives.WriteLines("C/R.BAT",
                    {"@ECHO OFF", "RAWMODE", "MODES INBATCH.TXT", "CHOICE /C:YN /T:Y,0 >NUL", "MODES CHOICE.TXT"});
  PromptSession session(drives);
  ASSERT_TRUE(session.shell.WaitFor("C:\\>"));
  ASSERT_TRUE(session.Type("MODES BEFORE.TXT\r"));
  ASSERT_TRUE(session.Type("RAWMODE\r"));
  ASSERT_TRUE(session.Type("MODES AFTER.TXT\r"));
  ASSERT_TRUE(session.Type("R\r"));
  session.shell.Send("EXIT\r");
  EXPECT_EQ(session.shell.WaitExit(), 0);
  const std::string before = drives.Read("C/BEFORE.TXT").value_or("");
  EXPECT_NE(before.find(" icanon"), std::string::npos) << before;
  for (const char* file : {"C/AFTER.TXT", "C/INBATCH.TXT", "C/CHOICE.TXT"}) {
    EXPECT_EQ(drives.Read(file).value_or(""), before) << file;
  }
}

// Ctrl-\\ (SIGQUIT), which the interpreter ignores, does nothing there.
TEST(ShellTerminal, CtrlCAtThePromptDropsTheLineAndCtrlBackslashDoesNothing) {
  ShellDrives drives;
  PromptSession session(drives);
  ASSERT_TRUE(session.shell.WaitFor("C:\\>"));
  session.shell.Send("\x1c");
  std::this_thread::sleep_for(100ms);
  session.shell.Send("ECHO dropped");
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(session.Type("\x03"));
  ASSERT_TRUE(session.Type("ECHO alive\r", "alive\r"));
  session.shell.Send("EXIT\r");
  EXPECT_EQ(session.shell.WaitExit(), 0);
  EXPECT_EQ(session.shell.Output().find("dropped\r"), std::string::npos) << session.shell.Output();
}

TEST(ShellTerminal, CtrlCInABatchFileAsksWhetherToEndIt) {
  for (const bool end : {true, false}) {
    ShellDrives drives;
    drives.WriteLines("C/P.BAT", {"@ECHO OFF", "ECHO before", "PAUSE", "ECHO after"});
    PromptSession session(drives);
    ASSERT_TRUE(session.shell.WaitFor("C:\\>"));
    ASSERT_TRUE(session.Type("P\r", "Press any key to continue . . ."));
    ASSERT_TRUE(session.Type("\x03", "Terminate batch job (Y/N)? "));
    // The key alone answers, without Enter.
    ASSERT_TRUE(session.Type(end ? "y" : "N"));
    session.shell.Send("EXIT\r");
    EXPECT_EQ(session.shell.WaitExit(), 0);
    EXPECT_EQ(session.shell.Output().find("after\r") != std::string::npos, !end) << session.shell.Output();
  }
}

// Ctrl-C while a program of a batch file runs is the program's: when it ends the program, the
// batch file asks whether to go on; a program that answers it itself and ends well lets the
// batch file go on without a question.
TEST(ShellTerminal, CtrlCThatEndsAProgramAsksWhetherToEndItsBatchFile) {
  struct Case {
    const char* name;
    const char* program;
    bool asks;
  };
  const Case cases[] = {
      {"ended by it", "echo running; exec sleep 5\n", true},
      {"answering it", "trap 'echo answered; exit 0' INT; echo running; while :; do sleep 0.05; done\n", false},
  };
  for (const Case& c : cases) {
    ShellDrives drives;
    drives.Script("bin/child", c.program);
    drives.WriteLines("C/P.BAT", {"@ECHO OFF", "CHILD", "ECHO after"});
    PromptSession session(drives);
    ASSERT_TRUE(session.shell.WaitFor("C:\\>")) << c.name;
    ASSERT_TRUE(session.Type("P\r", "running")) << c.name;
    std::this_thread::sleep_for(100ms);
    if (c.asks) {
      ASSERT_TRUE(session.Type("\x03", "Terminate batch job (Y/N)? ")) << c.name;
      ASSERT_TRUE(session.Type("y")) << c.name;
    } else {
      ASSERT_TRUE(session.Type("\x03", "after")) << c.name;
      ASSERT_TRUE(session.shell.WaitFor("C:\\>", session.shell.Output().find("after"))) << c.name;
    }
    session.shell.Send("EXIT\r");
    EXPECT_EQ(session.shell.WaitExit(), 0) << c.name;
    const std::string& output = session.shell.Output();
    EXPECT_EQ(output.find("Terminate batch job") != std::string::npos, c.asks) << c.name << ":\n" << output;
    EXPECT_EQ(output.find("after\r") != std::string::npos, !c.asks) << c.name << ":\n" << output;
  }
}

// The interpreter's handlers and the signals it ignores are its own: a program starts with
// none of them, and nothing blocked, also where the interpreter was started with the usual
// signals ignored or blocked (as under nohup, or in the background of a script); Ctrl-C, a
// termination or a broken pipe ends a program as their default does.
TEST(ShellChildren, StartWithTheUsualSignalsAtTheirDefaultAndNothingBlocked) {
  for (const char* start : {"", "trap '' INT QUIT PIPE TERM HUP; "}) {
    ShellDrives drives;
    drives.launcher = {"/bin/sh", "-c", std::string(start) + "exec \"$0\" \"$@\""};
    drives.Script("bin/status", "cat /proc/self/status > STATUS.TXT\n");
    for (const char* name : {"INT", "TERM", "HUP", "PIPE"}) {
      drives.Script(std::string("bin/die") + name, std::string("kill -") + name + " $$\necho survived " + name + "\n");
    }
    for (const char* name : {"INT", "TERM", "HUP", "PIPE"}) {
      const ShellRun run = drives.Line(std::string("DIE") + name);
      EXPECT_EQ(run.output.find("survived"), std::string::npos) << start << run.output;
    }
    ASSERT_EQ(drives.Line("STATUS").status, 0) << start;
    const std::string status = drives.Read("C/STATUS.TXT").value_or("");
    const auto field = [&](const std::string& name) {
      const std::size_t at = status.find("\n" + name + ":");
      return at == std::string::npos ? ~0ull : std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
    };
    EXPECT_EQ(field("SigCgt"), 0u) << start << status;
    EXPECT_EQ(field("SigBlk"), 0u) << start << status;
    for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
      EXPECT_EQ(field("SigIgn") & (1ull << (signal - 1)), 0u) << start << strsignal(signal) << "\n" << status;
    }
  }
}

// Where the interpreter was started with SIGPIPE ignored, it stays ignored for itself: output
// into a pipe that was closed fails and the batch file goes on.
TEST(ShellSignals, ABrokenPipeLeavesAnInterpreterThatIgnoresItRunning) {
  ShellDrives drives;
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "a line of text that fills the pipe\r\n";
  drives.Write("C/MANY.TXT", many);
  drives.WriteLines("C/B.BAT", {"@ECHO OFF", "TYPE MANY.TXT", "TYPE MANY.TXT", "ECHO done > DONE.TXT"});
  drives.launcher = {"/bin/sh", "-c", "trap '' PIPE; \"$0\" \"$@\" | head -c 1 > /dev/null"};
  drives.Line("B");
  EXPECT_EQ(drives.Read("C/DONE.TXT").value_or(""), "done \r\n");
}

}  // namespace
}  // namespace shell_test
