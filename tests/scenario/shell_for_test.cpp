// FOR through the real interpreter: %%V in batch files and %V at the prompt, over words and
// wildcards, with CALL inside it, under a redirection, and its errors.
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

struct ForCase {
  const char* name;
  std::vector<std::string> batch;  // RUN.BAT
  std::string output;
};

void PrintTo(const ForCase& c, std::ostream* out) { *out << c.name; }

class ShellFor : public testing::TestWithParam<ForCase> {
 protected:
  ShellFor() {
    drives.Write("C/A.TXT", "alpha\r\n");
    drives.Write("C/B.TXT", "beta\r\n\x1Ahidden");
    drives.Write("C/NOTES.DOC", "notes\r\n");
    drives.Write("C/SUB/ONE.TXT", "one\r\n");
    drives.WriteLines("C/SHOW.BAT", {"@ECHO show %1"});
    drives.WriteLines("C/JUMP.BAT", {"@ECHO OFF", "GOTO THERE", "ECHO skipped", ":THERE", "ECHO jumped %1"});
    drives.WriteLines("C/LOOP.BAT", {"@ECHO OFF", "FOR %%F IN (A B) DO CALL SHOW %%F"});
  }
  ShellDrives drives;
};

TEST_P(ShellFor, RunsTheCommandForEachValue) {
  drives.WriteLines("C/RUN.BAT", GetParam().batch);
  EXPECT_EQ(drives.Line("RUN").output, GetParam().output);
}

const ForCase FOR_CASES[] = {
    {"OverAWildcard", {"@ECHO OFF", "FOR %%F IN (*.TXT) DO TYPE %%F"}, "alpha\nbeta\n"},
    {"OverWords", {"@ECHO OFF", "FOR %%W IN (one two,three;four) DO ECHO [%%W]"}, "[one]\n[two]\n[three]\n[four]\n"},
    {"OverWordsAndWildcardsWithTheirFolder", {"@ECHO OFF", "for %%x in (SUB\\*.TXT *.DOC last) do echo %%x"},
     "SUB\\ONE.TXT\nNOTES.DOC\nlast\n"},
    {"OverAWildcardThatMatchesNothing", {"@ECHO OFF", "FOR %%F IN (*.XYZ) DO ECHO %%F", "ECHO done"}, "done\n"},
    {"WithParametersAndOtherVariablesReplacedFirst", {"@ECHO OFF", "SET WHAT=value", "FOR %%F IN (%0 %WHAT%) DO ECHO %%F"},
     "RUN\nvalue\n"},
    {"WithTheVariableInItsCaseOnly", {"@ECHO OFF", "FOR %%a IN (x) DO ECHO %%a %%A"}, "x %A\n"},
    {"ShowingEachCommandWhileEchoIsOn", {"FOR %%F IN (A B) DO ECHO %%F"},
     "\nC:\\>FOR %F IN (A B) DO ECHO %F\n\nC:\\>ECHO A\nA\n\nC:\\>ECHO B\nB\n"},
    {"CallingABatchFileForEachValue", {"@ECHO OFF", "FOR %%F IN (A B) DO CALL SHOW %%F", "ECHO after"},
     "show A\nshow B\nafter\n"},
    {"CallingOnTheLastLineOfACalledFile", {"@ECHO OFF", "CALL LOOP", "ECHO back"}, "show A\nshow B\nback\n"},
    {"NamingABatchFileWithoutCallGoesOnInIt", {"@ECHO OFF", "FOR %%F IN (A B) DO SHOW %%F", "ECHO never"},
     "show A\n"},
    {"UnderARedirection", {"@ECHO OFF", "FOR %%F IN (*.TXT) DO TYPE %%F > BOTH.OUT", "TYPE BOTH.OUT"},
     "alpha\nbeta\n"},
    {"InAPipe", {"@ECHO OFF", "FOR %%F IN (b c a) DO ECHO %%F| SORT"}, "a\nb\nc\n"},
    {"WithoutItsParts", {"@ECHO OFF", "FOR %%F IN A B DO ECHO %%F", "FOR %%F IN (A B) ECHO %%F", "FOR %%F IN (A) DO",
                         "FOR F IN (A) DO ECHO F", "FOR %%F IN (A B DO ECHO %%F"},
     "Syntax error\nSyntax error\nSyntax error\nSyntax error\nSyntax error\n"},
    {"GoingToALabelEndsIt", {"@ECHO OFF", "FOR %%F IN (FIRST SECOND) DO GOTO %%F", ":FIRST", "ECHO first",
                              "GOTO END", ":SECOND", "ECHO second", ":END"},
     "first\n"},
    {"FindingWhetherAnyFileMatches", {"@ECHO OFF", "FOR %%F IN (*.TXT) DO GOTO FOUND", "ECHO none", "GOTO END",
                                      ":FOUND", "ECHO found", ":END"},
     "found\n"},
    {"GoingToALabelInACalledFileGoesOn", {"@ECHO OFF", "FOR %%F IN (A B) DO CALL JUMP %%F", "ECHO after"},
     "jumped A\njumped B\nafter\n"},
    {"Nested", {"@ECHO OFF", "FOR %%F IN (A) DO FOR %%G IN (B) DO ECHO %%G"}, "FOR cannot be nested\n"},
};
INSTANTIATE_TEST_SUITE_P(Batches, ShellFor, testing::ValuesIn(FOR_CASES),
                         [](const testing::TestParamInfo<ForCase>& info) { return info.param.name; });

TEST(ShellForAtThePrompt, TakesTheVariableWithOnePercentSign) {
  ShellDrives drives;
  drives.Write("C/A.TXT", "alpha\r\n");
  drives.Write("C/B.TXT", "beta\r\n");
  EXPECT_EQ(drives.Line("FOR %F IN (A B) DO ECHO %F").output, "\nC:\\>ECHO A\nA\n\nC:\\>ECHO B\nB\n");
  EXPECT_EQ(drives.Line("@for %f in (*.txt) do @type %f").output, "alpha\nbeta\n");
  // Booted, at the prompt proper: the loop and then the prompt again.
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  const std::string booted = drives.Boot("FOR %F IN (*.TXT) DO TYPE %F\r\nEXIT\r\n").output;
  EXPECT_NE(booted.find("\nC:\\>TYPE A.TXT\nalpha\n\nC:\\>TYPE B.TXT\nbeta\n\nC:\\>"), std::string::npos) << booted;
}

TEST(ShellForInterrupted, AsksWhetherToEndTheBatchFileAndGoesOnWhenNot) {
  for (const bool end : {true, false}) {
    ShellDrives drives;
    drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
    drives.WriteLines("C/P.BAT", {"@ECHO OFF", "FOR %%F IN (one two) DO PAUSE", "ECHO after"});
    PtyShell shell(drives);
    ASSERT_TRUE(shell.WaitFor("C:\\>"));
    shell.Send("P\r");
    ASSERT_TRUE(shell.WaitFor("Press any key to continue . . ."));
    std::size_t from = shell.Output().size();
    shell.Send("\x03");
    ASSERT_TRUE(shell.WaitFor("Terminate batch job (Y/N)? ", from));
    from = shell.Output().size();
    shell.Send(end ? "y\r" : "n\r");
    if (!end) {
      ASSERT_TRUE(shell.WaitFor("Press any key to continue . . .", from)) << "the second value";
      shell.Send(" ");
      ASSERT_TRUE(shell.WaitFor("after\r", from));
    }
    ASSERT_TRUE(shell.WaitFor("C:\\>", from));
    shell.Send("EXIT\r");
    EXPECT_EQ(shell.WaitExit(), 0);
    EXPECT_EQ(shell.Output().find("after\r") != std::string::npos, !end) << shell.Output();
  }
}

}  // namespace
}  // namespace shell_test
