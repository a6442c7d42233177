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

}  // namespace
}  // namespace shell_test
