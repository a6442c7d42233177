// The DOS commands a batch file reaches for, built into the real interpreter: VER, VOL, DATE
// and TIME (the clock held still by libfaketime), PROMPT's codes, and no host program of the
// same name ever run for them.
#include <algorithm>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

constexpr const char* FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The interpreter's clock stands at Thursday 24 December 2026, 16:05:09 (UTC).
void StopTheClock(ShellDrives& drives) {
  drives.extra["LD_PRELOAD"] = FAKETIME_LIBRARY;
  drives.extra["FAKETIME"] = "2026-12-24 16:05:09";
}

struct DialogueCase {
  const char* line;
  const char* input;
  const char* output;
};

TEST(ShellDateAndTime, ShowTheHostClockAndRefuseToSetIt) {
  if (access(FAKETIME_LIBRARY, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
  ShellDrives drives;
  StopTheClock(drives);
  const DialogueCase cases[] = {
      {"DATE", "\n", "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): "},
      {"DATE", "", "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): \n"},
      {"date", "12-25-26\n",
       "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): The date is the host's: Quorra does not change it\n"},
      {"DATE", "13-01-2026\n2/29/2028\n",
       "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): Invalid date\n"
       "Enter new date (mm-dd-yy): The date is the host's: Quorra does not change it\n"},
      // A wrong value on the line: refused, and the question, without the current value.
      {"DATE 02-30-2027", "\n", "Invalid date\nEnter new date (mm-dd-yy): "},
      {"DATE 13-45-99", "12-25-26\n",
       "Invalid date\nEnter new date (mm-dd-yy): The date is the host's: Quorra does not change it\n"},
      {"DATE 1-1-1979", "", "Invalid date\nEnter new date (mm-dd-yy): \n"},
      {"DATE 1.2.1999", "", "Current date is Thu 12-24-2026\nThe date is the host's: Quorra does not change it\n"},
      {"TIME", "\n", "Current time is  4:05:09.00p\nEnter new time: "},
      {"TIME", "25:00\n7:30p\n",
       "Current time is  4:05:09.00p\nEnter new time: Invalid time\n"
       "Enter new time: The time is the host's: Quorra does not change it\n"},
      {"TIME 25:61", "\n", "Invalid time\nEnter new time: "},
      {"TIME 0:00p", "13:00\n", "Invalid time\nEnter new time: The time is the host's: Quorra does not change it\n"},
      {"TIME 8", "", "Current time is  4:05:09.00p\nThe time is the host's: Quorra does not change it\n"},
  };
  for (const DialogueCase& c : cases) EXPECT_EQ(drives.Line(c.line, "C", c.input).output, c.output) << c.line;
  // In a batch file, with the answer piped in, as DOS users wrote it.
  drives.WriteLines("C/STAMP.BAT", {"@ECHO OFF", "ECHO.| DATE > STAMP.TXT", "TYPE STAMP.TXT"});
  EXPECT_EQ(drives.Line("STAMP").output, "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): ");
}

TEST(ShellPrompt, MakesThePromptFromItsCodes) {
  if (access(FAKETIME_LIBRARY, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
  ShellDrives drives;
  StopTheClock(drives);
  drives.Write("C/UM/.keep", "");
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  struct Case {
    const char* prompt;
    const char* shown;
  };
  const Case cases[] = {
      {"", "C:\\UM>"},  // PROMPT alone: DOS's $P$G
      {"$P$G", "C:\\UM>"},
      {"$N$G", "C>"},
      {"$D $T$G", "Thu 12-24-2026 16:05:09.00>"},
      {"Line one$_$P$$ ", "Line one\nC:\\UM$ "},
      {"=$Q$L$B$G", "=<|>"},  // PROMPT=... as well
  };
  for (const Case& c : cases) {
    const std::string output = drives.Boot("CD UM\nPROMPT " + std::string(c.prompt) + "\nEXIT\n").output;
    EXPECT_TRUE(output.ends_with(std::string("\n") + c.shown)) << c.prompt << " gave:\n" << output;
  }
}

TEST(ShellInformation, VerAndVol) {
  ShellDrives drives;
  EXPECT_EQ(drives.Line("VER").output, "\nQuorra command interpreter version " + std::string(QUORRA_VERSION) + "\n\n");
  EXPECT_EQ(drives.Line("VOL").output, "\n Volume in drive C has no label\n");
  EXPECT_EQ(drives.Line("vol d:").output, "\n Volume in drive D has no label\n");
  EXPECT_EQ(drives.Line("VOL Q:").output, "Invalid drive\n");
  EXPECT_EQ(drives.Line("VOL C: D:").output, "Too many parameters\n");
}

struct BatchCase {
  const char* name;
  std::vector<std::string> batch;  // RUN.BAT
  const char* input;
  std::string output;
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class ShellDosCommands : public testing::TestWithParam<BatchCase> {
 protected:
  ShellDosCommands() {
    drives.Write("C/A.TXT", "alpha one\r\nbeta\r\nAlpha two\r\n");
    drives.Write("C/B.TXT", "gamma\nalphabet\x1A" "alpha after the end\n");
    drives.Write("C/FRUIT.TXT", "banana\r\nApple\r\ncherry\r\napple pie\r\n");
    drives.WriteLines("C/PICK.BAT", {"@ECHO OFF", "CHOICE /C:ABC Pick one", "IF ERRORLEVEL 3 GOTO C",
                                     "IF ERRORLEVEL 2 GOTO B", "IF ERRORLEVEL 1 ECHO got A", "GOTO END", ":B",
                                     "ECHO got B", "GOTO END", ":C", "ECHO got C", ":END"});
  }
  ShellDrives drives;
};

TEST_P(ShellDosCommands, BehaveAsUnderDos) {
  drives.WriteLines("C/RUN.BAT", GetParam().batch);
  EXPECT_EQ(drives.Line("RUN", "C", GetParam().input).output, GetParam().output);
}

const BatchCase BATCH_CASES[] = {
    {"ChoiceSetsErrorlevelToThePlaceOfTheKey", {"@CALL PICK"}, "b", "Pick one[A,B,C]?B\ngot B\n"},
    {"ChoiceTakesTheLastKeyOfTheSet", {"@CALL PICK"}, "C", "Pick one[A,B,C]?C\ngot C\n"},
    {"ChoiceBeepsAtOtherKeys", {"@CALL PICK"}, "z\na", "Pick one[A,B,C]?\aA\ngot A\n"},
    {"ChoiceOffersYesOrNoByDefault", {"@ECHO OFF", "CHOICE", "IF ERRORLEVEL 2 ECHO no"}, "n", "[Y,N]?N\nno\n"},
    {"ChoiceWithoutTheListOfKeys", {"@ECHO OFF", "CHOICE /N /C:xy Go? ", "IF ERRORLEVEL 2 ECHO y"}, "Y", "Go? Y\ny\n"},
    {"ChoiceWithKeysInTheirCase", {"@ECHO OFF", "CHOICE /S /C:aA \"Which \"", "IF ERRORLEVEL 2 ECHO upper"}, "A",
     "Which [a,A]?A\nupper\n"},
    {"ChoiceTakesTheDefaultAtTheEndOfTheInput", {"@ECHO OFF", "CHOICE /C:YN /T:N,5 Sure", "IF ERRORLEVEL 2 ECHO no"}, "",
     "Sure[Y,N]?N\nno\n"},
    {"ChoiceWithoutAnAnswer", {"@ECHO OFF", "CHOICE Sure", "IF ERRORLEVEL 255 ECHO none"}, "", "Sure[Y,N]?\nnone\n"},
    {"ChoiceErrors", {"@ECHO OFF", "CHOICE /X", "IF ERRORLEVEL 255 ECHO failed", "CHOICE /T:Z,5",
                      "CHOICE /T:5 Sure", "CHOICE /C: Sure"}, "",
     "Invalid switch - /X\nfailed\nTimeout default not in specified (or default) choices.\n"
     "Incorrect timeout syntax. Expected form Tc,nn or T:c,nn\nInvalid switch - /C:\n"},
    {"FindShowsTheLinesOfEachFile", {"@ECHO OFF", "FIND \"alpha\" A.TXT b.txt"}, "",
     "\n---------- A.TXT\nalpha one\n\n---------- B.TXT\nalphabet\n"},
    {"FindWithoutRegardToCaseOverAWildcard", {"@ECHO OFF", "FIND /I \"ALPHA\" ?.TXT"}, "",
     "\n---------- A.TXT\nalpha one\nAlpha two\n\n---------- B.TXT\nalphabet\n"},
    {"FindCountsAndNumbers", {"@ECHO OFF", "FIND /C \"a\" A.TXT", "FIND /N /V \"alpha\" A.TXT"}, "",
     "\n---------- A.TXT: 3\n\n---------- A.TXT\n[2]beta\n[3]Alpha two\n"},
    {"FindOnStandardInput", {"@ECHO OFF", "TYPE A.TXT | FIND \"beta\"", "FIND /C \"alpha\" < A.TXT"}, "",
     "beta\n1\n"},
    {"FindSetsErrorlevel", {"@ECHO OFF", "FIND \"zzz\" A.TXT > NUL", "IF ERRORLEVEL 1 ECHO not found",
                            "FIND \"beta\" A.TXT > NUL", "IF NOT ERRORLEVEL 1 ECHO found", "FIND \"x\" NOPE.TXT",
                            "IF ERRORLEVEL 2 ECHO failed"}, "",
     "not found\nfound\nFile not found - NOPE.TXT\nfailed\n"},
    {"FindErrors", {"@ECHO OFF", "FIND alpha A.TXT", "FIND", "FIND /Q \"a\" A.TXT"}, "",
     "FIND: Parameter format not correct\nFIND: Required parameter missing\nInvalid switch - /Q\n"},
    {"SortWithoutRegardToCase", {"@ECHO OFF", "SORT < FRUIT.TXT"}, "", "Apple\napple pie\nbanana\ncherry\n"},
    {"SortReversedAndFromAColumn", {"@ECHO OFF", "SORT /R < FRUIT.TXT", "SORT /+2 FRUIT.TXT"}, "",
     "cherry\nbanana\napple pie\nApple\nbanana\ncherry\nApple\napple pie\n"},
    {"FindAndSortInAPipe", {"@ECHO OFF", "TYPE A.TXT | FIND /I \"alpha\" | SORT /R > OUT.TXT", "TYPE OUT.TXT"}, "",
     "Alpha two\nalpha one\n"},
    {"SortErrors", {"@ECHO OFF", "SORT /X", "SORT /+0 < FRUIT.TXT", "SORT A.TXT B.TXT"}, "",
     "Invalid switch - /X\nInvalid switch - /+0\nToo many parameters\n"},
};
INSTANTIATE_TEST_SUITE_P(Batches, ShellDosCommands, testing::ValuesIn(BATCH_CASES),
                         [](const testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

std::string Numbered(int from, int to) {
  std::string lines;
  for (int i = from; i <= to; ++i) lines += "LINE " + std::to_string(i) + "\n";
  return lines;
}

TEST(ShellMore, ShowsAScreenfulAtATime) {
  ShellDrives drives;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "LINE " + std::to_string(i) + "\r\n";
  drives.Write("C/LINES.TXT", text);
  const std::string paged = Numbered(1, 24) + "-- More --\n" + Numbered(25, 30);
  EXPECT_EQ(drives.Line("MORE < LINES.TXT", "C", " ").output, paged);
  EXPECT_EQ(drives.Line("TYPE LINES.TXT | MORE", "C", " ").output, paged);
  EXPECT_EQ(drives.Line("MORE LINES.TXT", "C", "").output, paged) << "at the end of the input it goes on";
  // A line wider than the screen takes the rows it fills.
  drives.Write("C/WIDE.TXT", std::string(170, 'w') + "\r\n" + text);
  EXPECT_EQ(drives.Line("MORE < WIDE.TXT", "C", " ").output,
            std::string(170, 'w') + "\n" + Numbered(1, 21) + "-- More --\n" + Numbered(22, 30));
}

TEST(ShellMore, WaitsForAKeyOnTheTerminal) {
  ShellDrives drives;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "LINE " + std::to_string(i) + "\r\n";
  drives.Write("C/LINES.TXT", text);
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  shell.Send("TYPE LINES.TXT | MORE\r");
  ASSERT_TRUE(shell.WaitFor("-- More --"));
  EXPECT_EQ(shell.Output().find("LINE 25"), std::string::npos) << shell.Output();
  const std::size_t before = shell.Output().size();
  shell.Send(" ");
  ASSERT_TRUE(shell.WaitFor("LINE 30", before));
  shell.Send("CHOICE /C:AB /T:B,1 Wait\r");
  ASSERT_TRUE(shell.WaitFor("Wait[A,B]?B", before)) << "the default after a second";
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
}

TEST(ShellTypedText, EndsAtCtrlZOnTheTerminalAndAnArrowIsOneKey) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  PtyShell shell(drives);
  ASSERT_TRUE(shell.WaitFor("C:\\>"));
  std::size_t from = shell.Output().size();
  // Typed once the command reads: typed ahead, the terminal would take Ctrl-Z for the host's
  // suspend key before the command could say otherwise.
  auto ctrlZIsText = [](const termios& modes) { return modes.c_cc[VSUSP] == _POSIX_VDISABLE; };
  auto ctrlZSuspends = [](const termios& modes) { return modes.c_cc[VSUSP] != _POSIX_VDISABLE; };
  shell.Send("COPY CON TYPED.TXT\r");
  ASSERT_TRUE(shell.WaitForModes(ctrlZIsText));
  shell.Send("first\rsecond\x1A\r");
  ASSERT_TRUE(shell.WaitFor("1 file(s) copied", from)) << shell.Output();
  from = shell.Output().size();
  ASSERT_TRUE(shell.WaitForModes(ctrlZSuspends)) << "the terminal's modes are put back";
  shell.Send("SORT\r");
  ASSERT_TRUE(shell.WaitForModes(ctrlZIsText));
  shell.Send("pear\rapple\r\x1A\r");
  ASSERT_TRUE(shell.WaitFor("apple\r\r\npear\r", from)) << shell.Output();
  ASSERT_TRUE(shell.WaitFor("C:\\>", from));
  from = shell.Output().size();
  shell.Send("CHOICE /C:AB\r");
  ASSERT_TRUE(shell.WaitFor("[A,B]?", from));
  shell.Send("\x1b[Ab");
  ASSERT_TRUE(shell.WaitFor("[A,B]?\aB\r", from)) << shell.Output();
  shell.Send("EXIT\r");
  EXPECT_EQ(shell.WaitExit(), 0);
  EXPECT_EQ(drives.Read("C/TYPED.TXT"), "first\r\nsecond");
}

TEST(ShellTypedText, EndsAtF6AsAtCtrlZ) {
  struct Case {
    const char* command;
    const char* typed;   // F6 (ESC [ 1 7 ~) ends it; Enter sends the line
    const char* shown;   // in the output afterwards, CR dropped
    const char* file;    // what TYPED.TXT holds, when the command writes it
  };
  const Case cases[] = {
      {"COPY CON TYPED.TXT", "first\rsecond\x1b[17~\r", "1 file(s) copied", "first\r\nsecond"},
      {"COPY CON TYPED.TXT", "\x1b[Aarrow\x1b[17~\r", "1 file(s) copied", "\x1b[Aarrow"},
      {"TYPE CON", "typed back\r\x1b[17~\r", "typed back\n", nullptr},
      {"SORT", "pear\rapple\r\x1b[17~\r", "apple\npear\n", nullptr},
      {"FIND \"b\"", "abc\rxyz\rbcd\x1b[17~\r", "abc\nbcd\n", nullptr},
      {"MORE", "one\rtwo\x1b[17~\r", "one\ntwo\n", nullptr},
  };
  for (const Case& c : cases) {
    ShellDrives drives;
    drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
    PtyShell shell(drives);
    ASSERT_TRUE(shell.WaitFor("C:\\>"));
    const std::size_t from = shell.Output().size();
    shell.Send(std::string(c.command) + "\r");
    ASSERT_TRUE(shell.WaitForModes([](const termios& modes) { return modes.c_cc[VSUSP] == _POSIX_VDISABLE; }));
    shell.Send(c.typed);
    ASSERT_TRUE(shell.WaitFor("C:\\>", from)) << c.command << ": " << shell.Output();
    std::string output = shell.Output().substr(from);
    std::erase(output, '\r');
    EXPECT_NE(output.find(c.shown), std::string::npos) << c.command << ": " << output;
    if (c.file != nullptr) {
      EXPECT_EQ(drives.Read("C/TYPED.TXT").value_or(""), c.file) << c.command;
    }
    shell.Send("EXIT\r");
    EXPECT_EQ(shell.WaitExit(), 0);
  }
}

TEST(ShellDosNames, NeverRunTheHostProgramsOfTheSameName) {
  ShellDrives drives;
  const char* names[] = {"find", "sort", "more", "choice", "date", "time", "ver",  "vol", "help",
                         "for",  "prompt", "FIND", "dir",   "type", "copy", "echo", "rem"};
  for (const char* name : names) {
    drives.Script(std::string("bin/") + name, "echo \"$0\" >> \"" + drives.Host("home/RAN") + "\"\n");
  }
  drives.Write("C/A.TXT", "alpha\r\n");
  drives.WriteLines("C/RUN.BAT", {"@ECHO OFF", "find \"alpha\" A.TXT > NUL", "Find /C \"x\" < A.TXT > NUL",
                                  "SORT < A.TXT > NUL", "TYPE A.TXT | more > NUL", "ECHO y| choice > NUL",
                                  "ECHO.| DATE > NUL", "ECHO.| TIME > NUL", "VER > NUL", "vol > NUL", "HELP > NUL",
                                  "FOR %%F IN (A) DO REM", "PROMPT $G", "dir /b > NUL", "type A.TXT > NUL",
                                  "copy A.TXT NUL > NUL", "echo > NUL"});
  EXPECT_EQ(drives.Line("RUN").output, "");
  EXPECT_FALSE(drives.Exists("home/RAN")) << drives.Read("home/RAN").value_or("");
  // By its full host path the host program runs.
  EXPECT_EQ(drives.Line(drives.Host("bin/find") + " -name x").output, "");
  EXPECT_EQ(drives.Read("home/RAN"), drives.Host("bin/find") + "\n");
}

TEST(ShellHelp, EachBuiltInCommandShowsItsUsageOnOneScreen) {
  ShellDrives drives;
  drives.Write("C/KEEP.TXT", "kept");
  const char* commands[] = {"CALL", "CD",   "CHDIR", "CHOICE", "CLS",  "COPY", "DATE",  "DEL",   "ERASE", "DIR",
                            "ECHO", "EXIT", "FIND",  "FOR",    "GOTO", "HELP", "IF",    "MD",    "MKDIR", "MORE",
                            "PATH", "PAUSE", "PROMPT", "RD",   "RMDIR", "REM", "REN", "RENAME", "SET", "SHIFT", "SORT",
                            "TIME", "TYPE", "VER",   "VOL"};
  for (const char* command : commands) {
    const std::string usage = drives.Line(std::string(command) + " /?").output;
    EXPECT_NE(usage.find(std::string("\n") + command), std::string::npos) << command << ":\n" << usage;
    EXPECT_LE(std::count(usage.begin(), usage.end(), '\n'), 24) << command << ":\n" << usage;
    EXPECT_EQ(drives.Line("help " + std::string(command)).output, usage) << command;
  }
  // The usage instead of the command: nothing deleted, asked, cleared or ended.
  EXPECT_EQ(drives.Line("DEL/?").output.find("Are you sure"), std::string::npos);
  EXPECT_EQ(drives.Line("CLS /?").output.find("\x1b"), std::string::npos);
  EXPECT_EQ(drives.Read("C/KEEP.TXT"), "kept");
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  EXPECT_NE(drives.Boot("EXIT /?\nECHO still here\n").output.find("still here"), std::string::npos);
  EXPECT_EQ(drives.Line("HELP NOSUCH").output, "Help not available for this command - NOSUCH\n");
  // HELP alone lists the commands and says how a host program of a DOS name is reached.
  const std::string list = drives.Line("HELP").output;
  EXPECT_NE(list.find("\nFIND    Shows the lines"), std::string::npos) << list;
  EXPECT_NE(list.find("runs by its full host path: /usr/bin/find."), std::string::npos) << list;
  // Only a /? of its own asks for the usage: one that is the batch file's parameter does not.
  drives.WriteLines("C/ASK.BAT", {"@ECHO OFF", "IF %1==/? ECHO asked for help", "ECHO \"/?\""});
  EXPECT_EQ(drives.Line("ASK /?").output, "asked for help\n\"/?\"\n");
}

}  // namespace
}  // namespace shell_test
