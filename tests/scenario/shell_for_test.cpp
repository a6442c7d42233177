// FOR through the real interpreter: %%V in batch files and %V at the prompt, over words and
// wildcards, with CALL inside it, under a redirection, and its errors.
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

// Each row is one whole batch file and the exact text it must show, so a line too many fails as
// surely as a missing one.
struct ForCase {
  const char* name;
  std::vector<std::string> batch;  // RUN.BAT
  std::string output;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ForCase; failures then show the case's name instead of raw bytes.
void PrintTo(const ForCase& c, std::ostream* out) { *out << c.name; }

class ShellFor : public testing::TestWithParam<ForCase> {
 protected:
  ShellFor() {
    drives.Write("C/A.TXT", "alpha\r\n");
    // TYPE stops at the Ctrl-Z byte (0x1A), so the cases expect "beta" and never "hidden". The hex
    // escape ends before the "h" because that is no hex digit.
    drives.Write("C/B.TXT", "beta\r\n\x1Ahidden");
    drives.Write("C/NOTES.DOC", "notes\r\n");
    drives.Write("C/SUB/ONE.TXT", "one\r\n");
    drives.WriteLines("C/SHOW.BAT", {"@ECHO show %1"});
    // THERE exists here and not in the calling RUN.BAT: the GOTO must be resolved in this file and
    // leave the caller's FOR running.
    drives.WriteLines("C/JUMP.BAT", {"@ECHO OFF", "GOTO THERE", "ECHO skipped", ":THERE", "ECHO jumped %1"});
    // The FOR is the last line on purpose: both values must still run before control returns to
    // the caller.
    drives.WriteLines("C/LOOP.BAT", {"@ECHO OFF", "FOR %%F IN (A B) DO CALL SHOW %%F"});
  }
  // GoogleTest builds a new fixture for every case, so files such as BOTH.OUT do not carry over to
  // the next.
  ShellDrives drives;
};

TEST_P(ShellFor, RunsTheCommandForEachValue) {
  drives.WriteLines("C/RUN.BAT", GetParam().batch);
  EXPECT_EQ(drives.Line("RUN").output, GetParam().output);
}

// Some rows tell two behaviours apart. With "> BOTH.OUT" the file must hold alpha and beta, so the
// redirection spans the whole loop; reopened per value, it would keep just beta. In the pipe, b c
// a comes out as a b c, so one SORT gets all the values. In "%%a %%A" the second is no variable
// and is left as %A. The five malformed lines give five errors, so a syntax error does not end the
// batch file.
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
// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Batches, ShellFor, testing::ValuesIn(FOR_CASES),
                         [](const testing::TestParamInfo<ForCase>& info) { return info.param.name; });

TEST(ShellForAtThePrompt, TakesTheVariableWithOnePercentSign) {
  ShellDrives drives;
  drives.Write("C/A.TXT", "alpha\r\n");
  drives.Write("C/B.TXT", "beta\r\n");
  // The typed line is not shown again, but echo is on, so each command the loop runs appears after
  // a prompt.
  EXPECT_EQ(drives.Line("FOR %F IN (A B) DO ECHO %F").output, "\nC:\\>ECHO A\nA\n\nC:\\>ECHO B\nB\n");
  // The @ before the inner command is what silences the lines shown above.
  EXPECT_EQ(drives.Line("@for %f in (*.txt) do @type %f").output, "alpha\nbeta\n");
  // Booted, at the prompt proper: the loop and then the prompt again.
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  const std::string booted = drives.Boot("FOR %F IN (*.TXT) DO TYPE %F\r\nEXIT\r\n").output;
  // The start of the session adds text of its own, so this searches instead of comparing. The
  // prompt at the end of the pattern shows that the loop gave control back.
  EXPECT_NE(booted.find("\nC:\\>TYPE A.TXT\nalpha\n\nC:\\>TYPE B.TXT\nbeta\n\nC:\\>"), std::string::npos) << booted;
}

// Ctrl-C at a PAUSE of a FOR's command, answered at a key: Y ends every batch file and the FOR
// (the values not yet run too), N goes on where it was.
struct InterruptedForCase {
  const char* name;
  std::vector<std::string> batch;  // P.BAT; SLOW.BAT echoes "slow %1", pauses, echoes "done %1"
  const char* answer;              // typed at "Terminate batch job (Y/N)? "; no Enter
  // A search starts where the previous text was found, not after it, so two equal entries in a row
  // would match the same place.
  std::vector<std::string> shown;  // in this order
  std::vector<std::string> never;
};

void PrintTo(const InterruptedForCase& c, std::ostream* out) { *out << c.name; }

class ShellForInterrupted : public testing::TestWithParam<InterruptedForCase> {};

TEST_P(ShellForInterrupted, EndsEverythingOnYesAndGoesOnOnNo) {
  const InterruptedForCase& c = GetParam();
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  drives.WriteLines("C/P.BAT", c.batch);
  drives.WriteLines("C/SLOW.BAT", {"ECHO slow %1", "PAUSE", "ECHO done %1"});
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  shell.Send("P\r");
  ASSERT_TRUE(shell.WaitFor("Press any key to continue . . ."));
  // Taken before Ctrl-C is sent, so the wait below cannot miss a question that appears quickly.
  std::size_t from = shell.Output().size();
  shell.Send("\x03");
  ASSERT_TRUE(shell.WaitFor("Terminate batch job (Y/N)? ", from)) << shell.Output();
  // Moved past the question: what is checked later starts with the echoed answer, and "slow 1"
  // from before the interruption is left out.
  from = shell.Output().size();
  shell.Send(c.answer);
  // Each further pause is answered with a key, until the prompt.
  for (std::size_t pauses = from; shell.WaitFor("C:\\>", from, std::chrono::seconds(2)) == false;) {
    // Reached when two seconds pass without a prompt, which means that another PAUSE should be
    // waiting.
    ASSERT_TRUE(shell.WaitFor("Press any key to continue . . .", pauses)) << shell.Output();
    // One past the start of this message, so the next round waits for a later one instead of
    // finding the same one again.
    pauses = shell.Output().find("Press any key to continue . . .", pauses) + 1;
    shell.Send(" ");
  }
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
  std::string output = shell.Output().substr(from);
  // The expected texts have bare line feeds, while the terminal's output has carriage returns too.
  std::erase(output, '\r');
  std::size_t at = 0;
  for (const std::string& text : c.shown) {
    at = output.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << " in:\n" << output;
  }
  // Searched from the start of the kept output, not from the last match, so a forbidden text fails
  // wherever it appears.
  for (const std::string& text : c.never) EXPECT_EQ(output.find(text), std::string::npos) << text << " in:\n" << output;
}

// Defined before the table that copies it: objects in one source file are initialised in order.
const std::vector<std::string> FOR_PAUSE = {"@ECHO OFF", "FOR %%F IN (one two) DO PAUSE", "ECHO after"};
// Interrupted at the first value, this leaves 2 and 3 to show whether the loop was ended or went
// on.
const std::vector<std::string> FOR_CALL = {"@ECHO OFF", "FOR %%F IN (1 2 3) DO CALL SLOW %%F", "ECHO after"};
// "CALL SLOW" would appear if echo came back on after the question. In the last row the four keys
// are x, Enter, q and y: the first three each bring the question back, Enter with no character
// shown, and y ends it.
const InterruptedForCase INTERRUPTED_FOR_CASES[] = {
    {"PauseYes", FOR_PAUSE, "y", {"y\n"}, {"after"}},
    {"PauseNo", FOR_PAUSE, "n", {"n\n", "Press any key", "after\n"}, {}},
    {"CallYes", FOR_CALL, "Y", {"Y\n"}, {"done 1", "slow 2", "slow 3", "after", "CALL SLOW"}},
    {"CallNo", FOR_CALL, "N", {"N\n", "done 1", "slow 2", "done 2", "slow 3", "done 3", "after\n"}, {"CALL SLOW"}},
    // Another key asks again; only Y or N answers.
    {"OtherKeysAskAgain", FOR_CALL, "x\rqy",
     {"x\nTerminate batch job (Y/N)? \nTerminate batch job (Y/N)? q\nTerminate batch job (Y/N)? y\n"},
     {"done 1", "slow 2"}},
};

INSTANTIATE_TEST_SUITE_P(Answers, ShellForInterrupted, testing::ValuesIn(INTERRUPTED_FOR_CASES),
                         [](const testing::TestParamInfo<InterruptedForCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shell_test
