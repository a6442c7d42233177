// The DOS environment through the real quorra: names without regard to case, the host's own
// spelling of a name kept, and many variables set and read back.
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

// Each case becomes a batch file on new temporary drives, is run by the interpreter in a process
// of its own and has its whole output compared; the last test does the same with one long
// generated batch file. Whatever SET changes ends with that process, so a value must be set and
// read back within the same batch file.
struct VariableCase {
  const char* name;
  std::vector<std::string> lines;  // a batch file's lines after @ECHO OFF
  std::string output;
};

void PrintTo(const VariableCase& c, std::ostream* out) { *out << c.name; }

class ShellVariables : public testing::TestWithParam<VariableCase> {};

TEST_P(ShellVariables, AreFoundWithoutRegardToCase) {
  const VariableCase& c = GetParam();
  ShellDrives drives;
  // Must be filled before Line(), which builds the child's environment when it is called.
  drives.extra["hostSpelled"] = "from the host";
  std::vector<std::string> lines = {"@ECHO OFF"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  drives.WriteLines("C/V.BAT", lines);
  const ShellRun run = drives.Line("V");
  EXPECT_EQ(run.output, c.output);
}

// The first spelling of a name lasts as long as the variable does. Removing hostSpelled forgets
// it, so setting HostSpelled afterwards lists as HOSTSPELLED.
const VariableCase VARIABLE_CASES[] = {
    {"HostSpellingReadInAnyCase", {"ECHO [%HOSTSPELLED%] [%hostspelled%]"}, "[from the host] [from the host]\n"},
    {"HostSpellingKeptBySet", {"SET HOSTSPELLED=new", "SET | FIND \"new\""}, "hostSpelled=new\n"},
    {"HostVariableRemovedThenSetAgainInUpperCase",
     {"SET hostspelled=", "ECHO [%HOSTSPELLED%]", "SET HostSpelled=again", "SET | FIND \"again\""},
     "[]\nHOSTSPELLED=again\n"},
    {"OwnVariablesInUpperCase", {"SET mine=1", "SET Mine=2", "ECHO %MINE% %mine%", "SET | FIND \"MINE\""},
     "2 2\nMINE=2\n"},
    {"UnknownIsEmpty", {"ECHO [%NOSUCHNAME%]"}, "[]\n"},
};
INSTANTIATE_TEST_SUITE_P(Names, ShellVariables, testing::ValuesIn(VARIABLE_CASES),
                         [](const testing::TestParamInfo<VariableCase>& info) { return info.param.name; });

TEST(ShellManyVariables, TenThousandAreSetAndReadBack) {
  ShellDrives drives;
  std::vector<std::string> lines = {"@ECHO OFF"};
  constexpr int COUNT = 10000;
  for (int i = 0; i < COUNT; ++i) lines.push_back("SET V" + std::to_string(i) + "=value" + std::to_string(i));
  lines.push_back("ECHO %V0% %v4999% %V9999%");
  lines.push_back("SET V4999=");
  // FIND /C prints the number of matching lines: 10000 set less the removed V4999 gives 9999.
  lines.push_back("SET | FIND /C \"=value\"");
  drives.WriteLines("C/MANY.BAT", lines);
  const ShellRun run = drives.Line("MANY");
  EXPECT_EQ(run.output, "value0 value4999 value9999\n" + std::to_string(COUNT - 1) + "\n");
}

}  // namespace
}  // namespace shell_test
