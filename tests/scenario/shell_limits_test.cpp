// The interpreter's bounds, through the real quorra: batch files that call themselves without
// end stop at DOS's nesting limit with a message and the prompt answers again; batch lines are
// read up to DOS's 127 characters; FIFOs and devices given as files are refused at once.
#include <sys/stat.h>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* NESTING_MESSAGE = "Insufficient memory: batch files nested too deeply";

struct NestingCase {
  const char* name;
  std::string selfCall;  // the contents of R.BAT, which calls itself
  std::string line;      // the line that starts it at the prompt
};

void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.name; }

class ShellNesting : public testing::TestWithParam<NestingCase> {};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST_P(ShellNesting, EndsTheBatchFilesWithAMessageAndThePromptAnswersAgain) {
  const NestingCase& c = GetParam();
  ShellDrives drives;
  drives.Write("C/R.BAT", c.selfCall);
  const ShellRun run = drives.Run({"/K", c.line}, "C", "ECHO still here\r\nEXIT\r\n");
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 2000);
  EXPECT_EQ(Count(run.output, NESTING_MESSAGE), 1u) << run.output.substr(0, 2000);
  EXPECT_NE(run.output.find("still here"), std::string::npos) << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 2000));
}

const NestingCase NESTING_CASES[] = {
    {"LastLineCallUnderRedirection", "@CALL R > NUL\r\n", "CALL R"},
    {"CallInAPipe", "@ECHO x | CALL R\r\n", "CALL R"},
    {"CallWithALineAfterIt", "@CALL R\r\n@ECHO back\r\n", "CALL R"},
    {"PipedIntoAtThePrompt", "@ECHO x | CALL R\r\n", "ECHO x | CALL R"},
};
INSTANTIATE_TEST_SUITE_P(SelfCalls, ShellNesting, testing::ValuesIn(NESTING_CASES),
                         [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

TEST(ShellCalls, DeepButBoundedCallsComeBackInOrder) {
  ShellDrives drives;
  // R.BAT calls itself with one parameter fewer each time: eight levels, then they return.
  drives.WriteLines("C/R.BAT", {"@ECHO OFF", "IF \"%1\"==\"\" GOTO END", "CALL R %2 %3 %4 %5 %6 %7 %8 %9", "ECHO back from %1",
                                ":END"});
  const ShellRun run = drives.Line("CALL R 1 2 3 4 5 6 7 8");
  EXPECT_EQ(run.output, "back from 8\nback from 7\nback from 6\nback from 5\nback from 4\nback from 3\nback from 2\nback from 1\n");
}

// ---- Lines: DOS reads 127 characters of a batch line and drops the rest ----

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct LongLineCase {
  const char* name;
  std::string line;    // the batch line
  std::string output;  // what the batch file shows
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

class ShellLongLines : public testing::TestWithParam<LongLineCase> {};

TEST_P(ShellLongLines, KeepTheirFirst127CharactersAndTheNextLineRuns) {
  const LongLineCase& c = GetParam();
  ShellDrives drives;
  drives.Write("C/LONG.BAT", "@ECHO OFF\r\n" + c.line + "\r\nECHO next\r\n");
  const ShellRun run = drives.Line("LONG");
  EXPECT_EQ(run.output, c.output + "next\n");
  EXPECT_FALSE(drives.Exists("C/OUT.TXT")) << "the dropped rest of a line is not run";
}

const LongLineCase LONG_LINE_CASES[] = {
    {"OfExactly127Characters", "ECHO " + std::string(122, 'a'), std::string(122, 'a') + "\n"},
    {"OneCharacterLonger", "ECHO " + std::string(123, 'b'), std::string(122, 'b') + "\n"},
    {"WithARedirectionBeyondTheBound", "ECHO " + std::string(130, 'c') + " > OUT.TXT", std::string(122, 'c') + "\n"},
    {"OfTenMegabytes", "ECHO " + std::string(10 * 1024 * 1024, 'd'), std::string(122, 'd') + "\n"},
    // Characters, not bytes: 122 two-byte letters are kept whole; the 123rd is dropped whole.
    {"OfAccentedLettersInUtf8", "ECHO " + Repeated("é", 123), Repeated("é", 122) + "\n"},
    {"OfCharactersOfFourBytes", "ECHO " + Repeated("\U0001F600", 130), Repeated("\U0001F600", 122) + "\n"},
    {"FromDosInCodePage437", "ECHO " + std::string(130, '\x82'), std::string(122, '\x82') + "\n"},
};
INSTANTIATE_TEST_SUITE_P(Lines, ShellLongLines, testing::ValuesIn(LONG_LINE_CASES),
                         [](const testing::TestParamInfo<LongLineCase>& info) { return info.param.name; });

// ---- Files that are no files: FIFOs and devices are refused at once ----

// A terminal's output, its CRs (the interpreter's and the terminal's own) left out.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// How long a refusal may take here before the interpreter counts as hung.
constexpr auto DEADLINE = 30s;

TEST(ShellFifos, AFifoAsAutoexecIsRefusedAndThePromptComes) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  ASSERT_EQ(mkfifo(drives.Host("C/AUTOEXEC.BAT").c_str(), 0644), 0);
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("Access denied - C:\\AUTOEXEC.BAT", 0, DEADLINE)) << shell.Output();
  ASSERT_TRUE(shell.WaitFor("C:\\>", 0, DEADLINE)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(DEADLINE), 0);
}

TEST(ShellFifos, AnEndlessDeviceAsAutoexecIsRefused) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  std::filesystem::create_symlink("/dev/zero", drives.Host("C/AUTOEXEC.BAT"));
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("Access denied - C:\\AUTOEXEC.BAT", 0, DEADLINE)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(DEADLINE), 0);
}

struct FifoCase {
  const char* name;
  std::string line;    // run with /C beside the FIFO PIPE.TXT, ZERO.TXT (/dev/zero) and F.BAT
  std::string output;  // the message, at once
  int status = 0;      // the exit status: FIND's 2 for a file it cannot search
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

class ShellFifoFiles : public testing::TestWithParam<FifoCase> {};

TEST_P(ShellFifoFiles, AreAnsweredAtOnceWithAnError) {
  const FifoCase& c = GetParam();
  ShellDrives drives;
  ASSERT_EQ(mkfifo(drives.Host("C/PIPE.TXT").c_str(), 0644), 0);
  // A batch file whose first line puts a FIFO in its place, as a program may rewrite it.
  drives.Script("bin/swap", "rm -f \"$1\" && mkfifo \"$1\"\n");
  drives.WriteLines("C/F.BAT", {"@swap F.BAT", "ECHO not reached"});
  std::filesystem::create_symlink("/dev/zero", drives.Host("C/ZERO.TXT"));
  std::filesystem::create_directories(drives.Host("C/SUB"));
  PtyShell shell(drives, {"/C", c.line});
  const auto waited = Clock::now();
  const int status = shell.WaitExit(DEADLINE);
  EXPECT_EQ(status, c.status) << "no answer within " << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - waited).count()
                       << " s:\n" << shell.Output();
  EXPECT_EQ(WithoutCarriageReturns(shell.Output()), c.output);
}

const FifoCase FIFO_CASES[] = {
    {"TypeOfAFifo", "TYPE PIPE.TXT", "Access denied\n"},
    {"TypeOfAnEndlessDevice", "TYPE C:\\ZERO.TXT", "Access denied\n"},
    {"ABatchFileThatBecomesAFifo", "F", "Access denied - F\n"},
    {"OutputIntoAFifo", "ECHO x > PIPE.TXT", "Access denied\n"},
    {"OutputAppendedToAFifo", "ECHO x >> PIPE.TXT", "Access denied\n"},
    {"InputFromAFifo", "SORT < PIPE.TXT", "Access denied\n"},
    {"OutputIntoADevice", "ECHO x > ZERO.TXT", "Access denied\n"},
    {"InputFromAnEndlessDevice", "MORE < ZERO.TXT", "Access denied\n"},
    {"OutputIntoAFolder", "ECHO x > SUB", "Access denied\n"},
    {"FindInAFifo", "FIND \"x\" PIPE.TXT", "Access denied - PIPE.TXT\n", 2},
    {"SortOfAnEndlessDevice", "SORT ZERO.TXT", "Access denied - ZERO.TXT\n"},
    {"MoreOfAFifo", "MORE PIPE.TXT", "Access denied - PIPE.TXT\n"},
    {"CopyOfAFifo", "COPY PIPE.TXT NEW.TXT", "Access denied\n        0 file(s) copied\n"},
    {"CopyJoiningAnEndlessDevice", "COPY F.BAT+ZERO.TXT NEW.TXT", "Access denied\n        0 file(s) copied\n"},
    {"CopyOntoAFifo", "COPY F.BAT PIPE.TXT", "Access denied\n        0 file(s) copied\n"},
    // DOS's own devices are what they were.
    {"TheDevicesStillWork", "ECHO x > NUL", ""},
};
INSTANTIATE_TEST_SUITE_P(Fifos, ShellFifoFiles, testing::ValuesIn(FIFO_CASES),
                         [](const testing::TestParamInfo<FifoCase>& info) { return info.param.name; });

// With no descriptor to spare for keeping the output aside, a redirection is refused and the
// output stays where it was: the next command's text is on the screen, not in the file.
TEST(ShellRedirection, ARedirectionThatCannotBeSetUpLeavesTheOutputWhereItWas) {
  ShellDrives drives;
  drives.WriteLines("C/F.BAT", {"@ECHO OFF", "ECHO one > F.TXT", "ECHO two"});
  drives.launcher = {"/usr/bin/prlimit", "--nofile=10"};
  EXPECT_EQ(drives.Line("F").output, "Too many open files\ntwo\n");
  EXPECT_EQ(drives.Read("C/F.TXT").value_or(""), "");
}

TEST(ShellFifos, AFifoLeftAsTheHandoverFileDoesNotHoldTheInterpreter) {
  ShellDrives drives;
  drives.Script("bin/handover", "rm -f \"$QUORRA_CWD_FILE\" && mkfifo \"$QUORRA_CWD_FILE\"\n");
  drives.WriteLines("C/H.BAT", {"@ECHO OFF", "handover", "ECHO after the program", "handover", "ECHO and again"});
  PtyShell shell(drives, {"/C", "H"});
  EXPECT_EQ(shell.WaitExit(DEADLINE), 0) << shell.Output();
  EXPECT_EQ(WithoutCarriageReturns(shell.Output()), "after the program\nand again\n");
}

}  // namespace
}  // namespace shell_test
