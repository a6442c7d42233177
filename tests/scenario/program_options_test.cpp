// What the three programs answer on their command line: --help and --version on standard
// output with status 0, anything else a usage on standard error with status 2 and the terminal
// left alone; the interpreter's /? and /K.
#include <pty.h>
#include <sys/wait.h>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

// Starts the built programs as child processes and checks their exit status and what they print.
// The table of option cases goes through RunProgram, which captures standard output and standard
// error in separate pipes, so a case can demand that one stream stays empty. A second test runs
// two of the programs on a pseudo-terminal, where both streams arrive mixed. The last test drives
// the interpreter through the temporary drives of the shell fixture, with its input given as text.
struct Output {
  int status = -1;
  std::string out, err;
};

// Reads a descriptor to its end.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    // A failed read also enters the loop, so both error checks must come before the append, where
    // -1 cast to size_t would be a huge length. An interrupted read is tried again; any other
    // error returns the text gathered so far.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// The program with these arguments, standard output and error apart, no terminal.
Output RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  Output result;
  int out[2], err[2];
  // Close-on-exec keeps the pipe ends from leaking into the started program; the copies dup2 makes
  // on 1 and 2 do not inherit the flag and stay open. A failure here returns status -1, which no
  // case expects.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv fails. 127 matches neither 0 nor 2, so a program that cannot start
    // fails its case.
    _exit(127);
  }
  // The parent has to drop its own write ends, or ReadAll would never see the end of the pipes.
  close(out[1]);
  close(err[1]);
  result.out = ReadAll(out[0]);
  result.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit status and counts as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

struct OptionCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  int status;
  std::string outStart;  // what standard output begins with ("" for nothing at all)
  // Follows the same rule for standard error: "" demands that nothing is written there.
  std::string errStart;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class ProgramOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(ProgramOptions, AnswerAsTheHostsProgramsDo) {
  const OptionCase& c = GetParam();
  const Output run = RunProgram(c.program, c.arguments);
  EXPECT_EQ(run.status, c.status);
  // Every string starts with "", so an empty expectation needs the second half, which then insists
  // on empty output.
  EXPECT_TRUE(run.out.starts_with(c.outStart) && (!c.outStart.empty() || run.out.empty())) << run.out;
  EXPECT_TRUE(run.err.starts_with(c.errStart) && (!c.errStart.empty() || run.err.empty())) << run.err;
  EXPECT_EQ((run.out + run.err).find('\x1b'), std::string::npos) << "no terminal control on a usage";
}

// Help and version count only as the sole argument: "--help x" gives status 2 and names '--help',
// not 'x', as the unknown one.
const OptionCase OPTION_CASES[] = {
    {"MenuHelp", QUORRAX_BINARY, {"--help"}, 0, "Usage: quorrax\n", ""},
    {"MenuVersion", QUORRAX_BINARY, {"--version"}, 0, "quorrax (Quorra) " QUORRA_VERSION "\n", ""},
    {"MenuUnknownArgument", QUORRAX_BINARY, {"menu.dat"}, 2, "", "quorrax: unknown argument 'menu.dat'\nUsage: quorrax\n"},
    {"MenuHelpWithMore", QUORRAX_BINARY, {"--help", "x"}, 2, "", "quorrax: unknown argument '--help'\n"},
    {"InstallerHelp", QUORRA_INSTALL_BINARY, {"--help"}, 0, "Usage: quorra-install\n", ""},
    {"InstallerVersion", QUORRA_INSTALL_BINARY, {"--version"}, 0, "quorra-install (Quorra) " QUORRA_VERSION "\n", ""},
    {"InstallerUnknownArgument", QUORRA_INSTALL_BINARY, {"-y"}, 2, "", "quorra-install: unknown argument '-y'\n"},
    {"InterpreterHelp", QUORRA_BINARY, {"--help"}, 0, "Usage: quorra [/C line | /K line]\n", ""},
    {"InterpreterSlashQuestionMark", QUORRA_BINARY, {"/?"}, 0, "Usage: quorra [/C line | /K line]\n", ""},
    {"InterpreterVersion", QUORRA_BINARY, {"--version"}, 0, "quorra (Quorra) " QUORRA_VERSION "\n", ""},
    {"InterpreterUnknownArgument", QUORRA_BINARY, {"/X"}, 2, "", "quorra: unknown argument '/X'\n"},
};
// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramOptions, testing::ValuesIn(OPTION_CASES),
                         [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// On a terminal too, a bad argument leaves it as it was: no screen drawn, no mode changed.
TEST(ProgramOptionsOnATerminal, ABadArgumentDrawsNothing) {
  for (const char* program : {QUORRAX_BINARY, QUORRA_INSTALL_BINARY}) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
      setenv("TERM", "xterm-256color", 1);
      execl(program, program, "--bad", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string text;
    char buffer[4096];
    // On Linux, reading the master fails with EIO once the child's side is closed, so an error is
    // the normal end here, unlike in ReadAll.
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_EQ(WEXITSTATUS(status), 2) << program;
    // Searches for a piece within one line, because the terminal may turn "\n" into "\r\n".
    EXPECT_NE(text.find("unknown argument '--bad'"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << program << ": " << text;
  }
}

TEST(InterpreterKeepOption, RunsTheLineThenStaysAtThePrompt) {
  ShellDrives drives;
  // "first" comes without a prompt before it; each input line then gets one. EXIT is read at the
  // second prompt, which is why the output ends in "C:\>".
  const ShellRun run = drives.Run({"/K", "ECHO first"}, "C", "ECHO second\nEXIT\n");
  EXPECT_EQ(run.output, "first\n\nC:\\>second\n\nC:\\>");
  EXPECT_EQ(run.status, 0);
  // /C ends after its line, with the line's ERRORLEVEL.
  drives.Script("bin/fails", "exit 3\n");
  EXPECT_EQ(drives.Run({"/C", "FAILS"}, "C", "ECHO never\n").status, 3);
}

}  // namespace
}  // namespace shell_test
