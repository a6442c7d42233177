// The real interpreter on temporary drives: ECHO, batch files with CALL and chaining, %0-%9
// and %NAME%, GOTO, IF and SHIFT, per-drive directories, redirection and pipes, the
// command lookup, the arguments programs get, and the directories a child hands back.
#include <sys/stat.h>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

struct LineCase {
  const char* line;
  const char* output;
};

TEST(ShellEcho, PrintsTextBlankLinesAndItsState) {
  ShellDrives drives;
  const LineCase cases[] = {
      {"ECHO hello world", "hello world\n"},
      {"echo   two  blanks", "  two  blanks\n"},
      {"ECHO.", "\n"},
      {"ECHO", "ECHO is on\n"},
      {"@ECHO quiet", "quiet\n"},
      {"ECHO 100%", "100%\n"},  // no replacement outside batch files
  };
  for (const LineCase& c : cases) EXPECT_EQ(drives.Line(c.line).output, c.output) << c.line;
}

TEST(ShellBatch, EchoShowsEachLineAfterThePromptUntilEchoOffAndAtHidesOne) {
  ShellDrives drives;
  drives.WriteLines("C/SHOW.BAT", {"ECHO first", "@ECHO hidden line", "ECHO OFF", "ECHO second", "ECHO", "ECHO ON",
                                   "ECHO third"});
  EXPECT_EQ(drives.Line("SHOW").output,
            "\nC:\\>ECHO first\nfirst\nhidden line\n\nC:\\>ECHO OFF\nsecond\nECHO is off\n\nC:\\>ECHO third\nthird\n");
}

TEST(ShellBatch, CallComesBackAndNamingABatchFileGoesOnInItForGood) {
  ShellDrives drives;
  drives.WriteLines("C/MAIN.BAT", {"@ECHO OFF", "ECHO main 1", "CALL SUB one two", "ECHO main 2", "CHAIN", "ECHO never"});
  drives.WriteLines("C/SUB.BAT", {"ECHO sub %0 %1 %2", "ECHO OFF"});
  drives.WriteLines("C/CHAIN.BAT", {"ECHO chain"});
  const ShellRun run = drives.Line("main");
  EXPECT_EQ(run.output, "main 1\nsub SUB one two\nmain 2\nchain\n");
  EXPECT_EQ(run.status, 0);

  // Lines written while the file runs are read when their turn comes, as DOS reads batch files.
  drives.WriteLines("C/GROW.BAT", {"@ECHO OFF", "ECHO ECHO added>> GROW.BAT", "ECHO first"});
  EXPECT_EQ(drives.Line("GROW").output, "first\nadded\n");
}

// A program run by a batch file changes the file under it, as an editor would: the next line
// is read from the file as it is then, at the offset where the last one ended.
TEST(ShellBatch, AFileChangedWhileItRunsGoesOnWithTheChange) {
  struct Case {
    const char* name;
    const char* change;  // a shell command on the batch file "$1", in its folder
    const char* output;
  };
  const Case cases[] = {
      {"written again in place", "cp NEW.TXT \"$1\"", "new\nnew too\n"},
      {"replaced by a new file renamed over it", "cp NEW.TXT \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "new\nnew too\n"},
      {"replaced by a shorter file", "cp SHORT.TXT \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", ""},
      {"removed", "rm \"$1\"", "Batch file missing\n"},
      {"replaced by a folder", "rm \"$1\" && mkdir \"$1\"", "Access denied - E\n"},
  };
  for (const Case& c : cases) {
    ShellDrives drives;
    drives.Script("bin/change", std::string(c.change) + "\n");
    // The first two lines as they were, so that the third starts where it started before.
    drives.WriteLines("C/E.BAT", {"@ECHO OFF", "@change E.BAT", "ECHO old", "ECHO old too"});
    drives.WriteLines("C/NEW.TXT", {"@ECHO OFF", "@change E.BAT", "ECHO new", "ECHO new too"});
    drives.WriteLines("C/SHORT.TXT", {"@ECHO OFF", "@change E.BAT"});
    EXPECT_EQ(drives.Line("E").output, c.output) << c.name;
  }
}

TEST(ShellBatch, ACalledFileGivesItsCallerBackItsEcho) {
  struct Case {
    std::vector<std::string> a, b;
    const char* output;
  };
  const Case cases[] = {
      {{"call b", "echo after"}, {"echo off"}, "\nC:\\>call b\n\nC:\\>echo off\n\nC:\\>echo after\nafter\n"},
      {{"@echo off", "call b", "echo after"}, {"echo on", "echo in b"}, "\nC:\\>echo in b\nin b\nafter\n"},
      // A file B chains to returns to B's caller, with its ECHO.
      {{"@echo off", "call b", "echo back"}, {"echo on", "c"}, "\nC:\\>c\n\nC:\\>echo in c\nin c\nback\n"},
      // Within FOR, after each value.
      {{"@echo off", "for %%v in (1 2) do call b", "echo after"}, {"echo on", "echo in b"},
       "\nC:\\>echo in b\nin b\n\nC:\\>echo in b\nin b\nafter\n"},
  };
  for (const Case& c : cases) {
    ShellDrives drives;
    drives.WriteLines("C/A.BAT", c.a);
    drives.WriteLines("C/B.BAT", c.b);
    drives.WriteLines("C/C.BAT", {"echo in c"});
    EXPECT_EQ(drives.Line("A").output, c.output) << c.a[0] << " / " << c.b[0];
  }
}

TEST(ShellBatch, ReplacesParametersAndVariables) {
  ShellDrives drives;
  drives.WriteLines("C/P.BAT", {"@ECHO OFF", "ECHO [%0] [%1] [%2] [%3] [%4]", "ECHO %GREETING%, %%1 is %1 [%NOPE%]",
                                "SHIFT", "ECHO shifted [%0] [%1]", "ECHO %Greeting% again"});
  drives.WriteLines("C/RUN.BAT", {"@SET GREETING=hi there", "@CALL P first \"A B\" third,x"});
  EXPECT_EQ(drives.Line("RUN").output,
            "[P] [first] [\"A B\"] [third] [x]\nhi there, %1 is first []\nshifted [first] [\"A B\"]\nhi there again\n");
}

TEST(ShellBatch, GotoAndIf) {
  ShellDrives drives;
  drives.WriteLines("C/G.BAT", {"@ECHO OFF", "IF \"%1\"==\"\" GOTO none", "ECHO got %1", "GOTO END", ":NONE",
                                "ECHO none", ":end", "IF EXIST G.BAT ECHO exists", "IF NOT EXIST NOPE.TXT ECHO missing",
                                "IF EXIST C:\\UM\\NUL ECHO folder", "IF EXIST \"A B.TXT\" ECHO quoted",
                                "IF %1==x ECHO is x", "IF NOT %1==x ECHO not x", "IF %1==\"a b\" ECHO blanks"});
  drives.Write("C/UM/.keep", "");
  drives.Write("C/A B.TXT", "");
  EXPECT_EQ(drives.Line("G").output, "none\nexists\nmissing\nfolder\nquoted\nnot x\n");
  EXPECT_EQ(drives.Line("G x").output, "got x\nexists\nmissing\nfolder\nquoted\nis x\n");
  EXPECT_EQ(drives.Line("G \"a b\"").output, "got \"a b\"\nexists\nmissing\nfolder\nquoted\nnot x\nblanks\n");

  drives.WriteLines("C/NOLABEL.BAT", {"@ECHO OFF", "GOTO NOWHERE", "ECHO after"});
  EXPECT_EQ(drives.Line("NOLABEL").output, "Label not found\n");

  // ERRORLEVEL is the exit status of the last program.
  drives.Script("bin/fails", "exit 3\n");
  drives.WriteLines("C/LEVEL.BAT", {"@ECHO OFF", "FAILS", "IF ERRORLEVEL 3 ECHO three or more",
                                    "IF ERRORLEVEL 4 ECHO four or more", "IF NOT ERRORLEVEL 4 ECHO below four"});
  EXPECT_EQ(drives.Line("LEVEL").output, "three or more\nbelow four\n");

  // A command that is not there leaves ERRORLEVEL as the last program left it, as under DOS.
  drives.Script("bin/succeeds", "exit 0\n");
  drives.WriteLines("C/TYPO.BAT", {"@ECHO OFF", "SUCCEEDS", "SUCEEDS", "IF ERRORLEVEL 1 ECHO failed",
                                   "IF NOT ERRORLEVEL 1 ECHO still zero", "FAILS", "NOSUCH", "IF ERRORLEVEL 3 ECHO still three"});
  EXPECT_EQ(drives.Line("TYPO").output,
            "Bad command or file name\nstill zero\nBad command or file name\nstill three\n");
  EXPECT_EQ(drives.Line("NOSUCH").status, 0);
}

TEST(ShellDirectories, EachDriveHasItsOwnCurrentDirectory) {
  ShellDrives drives;
  drives.Write("C/UM/.keep", "");
  drives.WriteLines("C/DIRS.BAT", {"@ECHO OFF", "MD D:\\WORK", "CD D:\\work", "CD", "CD D:", "D:", "CD",
                                   "CD C:\\UM", "CD", "C:", "CD", "CD ..", "CD", "CD\\UM\\", "CD", "CHDIR ..", "CD",
                                   "CD \\NOPE", "Q:", "CD Q:\\", "CD"});
  EXPECT_EQ(drives.Line("DIRS").output,
            "C:\\\nD:\\WORK\nD:\\WORK\nD:\\WORK\nC:\\UM\nC:\\\nC:\\UM\nC:\\\n"
            "Invalid directory\nInvalid drive\nInvalid drive\nC:\\\n");
}

TEST(ShellRedirection, OutputInputAppendNulAndPipes) {
  ShellDrives drives;
  drives.Script("bin/upcase", "tr a-z A-Z\n");
  drives.Script("bin/talk", "echo talking; echo complaining >&2\n");
  drives.WriteLines("C/IN.TXT", {"from a file"});
  drives.WriteLines("C/R.BAT", {"@ECHO OFF", "ECHO one> OUT.TXT", "ECHO two >>out.txt", "UPCASE < IN.TXT > UP.TXT",
                                "ECHO hidden > NUL", "TALK > nul", "DIR > C:\\UM\\NUL", "ECHO quoted > \"MY FILE.TXT\"",
                                "ECHO piped | UPCASE", "ECHO x > C:\\NOPE\\F.TXT", "ECHO x > Q:\\F.TXT",
                                "UPCASE < NOPE.TXT", "ECHO after"});
  drives.Write("C/UM/.keep", "");
  const ShellRun run = drives.Line("R");
  // As under DOS, the blank before > or | stays in the command's text ("PIPED ").
  EXPECT_EQ(run.output,
            "complaining\nPIPED \nFile creation error\nInvalid drive\nFile not found\nafter\n");
  EXPECT_EQ(drives.Read("C/OUT.TXT"), "one\r\ntwo \r\n");  // DOS keeps the blank before >
  EXPECT_EQ(drives.Read("C/UP.TXT"), "FROM A FILE\r\n");
  EXPECT_EQ(drives.Read("C/MY FILE.TXT"), "quoted \r\n");
  EXPECT_FALSE(drives.Exists("C/NUL"));
  EXPECT_FALSE(drives.Exists("C/UM/NUL"));
  EXPECT_EQ(drives.Names("tmp"), std::vector<std::string>{}) << "pipes and handover files are cleaned up";

  // A batch file run under a redirection: all its output goes there.
  drives.WriteLines("C/LOUD.BAT", {"@ECHO OFF", "ECHO line 1", "TALK"});
  EXPECT_EQ(drives.Line("CALL LOUD > LOG.TXT").output, "complaining\n");
  EXPECT_EQ(drives.Read("C/LOG.TXT"), "line 1\r\ntalking\n");
}

TEST(ShellLookup, CaseDoesNotMatterAndDosOrderIsComExeBat) {
  ShellDrives drives;
  drives.Script("C/FOO.COM", "echo com\n");
  drives.Script("C/FOO.EXE", "echo exe\n");
  drives.WriteLines("C/FOO.BAT", {"@ECHO bat"});
  drives.Script("C/tools/Mixed.Exe", "echo mixed case\n");
  drives.Script("bin/greet", "echo hello from the host\n");
  // A host program without its execute bit (a file that is no host program is a DOS program).
  drives.Write("C/PLAIN.EXE", "\x7f" "ELF, not executable");

  EXPECT_EQ(drives.Line("foo").output, "com\n");
  std::filesystem::remove(drives.Host("C/FOO.COM"));
  EXPECT_EQ(drives.Line("FOO").output, "exe\n");
  std::filesystem::remove(drives.Host("C/FOO.EXE"));
  EXPECT_EQ(drives.Line("Foo").output, "bat\n");
  EXPECT_EQ(drives.Line("FOO.BAT").output, "bat\n");

  EXPECT_EQ(drives.Line("C:\\TOOLS\\MIXED").output, "mixed case\n");
  EXPECT_EQ(drives.Line("tools\\mixed.exe").output, "mixed case\n");
  EXPECT_EQ(drives.Line("GREET").output, "hello from the host\n");
  EXPECT_EQ(drives.Line("PLAIN").output, "Bad command or file name\n");
  EXPECT_EQ(drives.Line("NOSUCHTHING").output, "Bad command or file name\n");

  // The DOS PATH (C:\ unless set) comes before the host's.
  drives.WriteLines("C/X.BAT", {"@ECHO X.BAT from the root"});
  drives.Write("C/UM/.keep", "");
  EXPECT_EQ(drives.Line("X", "C/UM").output, "X.BAT from the root\n");
  drives.WriteLines("C/PATHS.BAT", {"@ECHO OFF", "PATH", "PATH C:\\tools;d:\\", "PATH", "MIXED", "SET PATH=",
                                    "PATH", "X", "PATH=c:\\"});
  EXPECT_EQ(drives.Line("PATHS", "C/UM").output,
            "PATH=C:\\\nPATH=C:\\TOOLS;D:\\\nmixed case\nNo Path\nBad command or file name\n");
}

TEST(ShellPrograms, GetTheirArgumentsAsDosSplitsThemWithHostPathsForNames) {
  ShellDrives drives;
  drives.Script("bin/args", "pwd; for a in \"$@\"; do echo \"[$a]\"; done\n");
  drives.Script("bin/showenv", "echo \"$COMSPEC|$PATH|$QUORRA_PATH|$GREETING\"\n");
  drives.Write("C/UM/existing.txt", "x");
  drives.Write("C/UM/A B.TXT", "x");
  const ShellRun run = drives.Line("ARGS \"A B.TXT\" plain EXISTING.TXT C:\\UM\\NEW.TXT /S -v \"*.TXT\" \"\" D:", "C/UM");
  EXPECT_EQ(run.output, drives.Host("C/UM") + "\n[" + drives.Host("C/UM/A B.TXT") + "]\n[plain]\n[" +
                            drives.Host("C/UM/existing.txt") + "]\n[" + drives.Host("C/UM/NEW.TXT") +
                            "]\n[/S]\n[-v]\n[*.TXT]\n[]\n[" + drives.Host("D") + "]\n");

  drives.WriteLines("C/ENV.BAT", {"@ECHO OFF", "SET GREETING=hi", "PATH C:\\BIN", "SHOWENV"});
  const std::string self = std::filesystem::canonical(QUORRA_BINARY).string();
  EXPECT_EQ(drives.Line("ENV").output, self + "|" + drives.Host("bin") + ":/usr/bin:/bin|C:\\BIN|hi\n");
}

TEST(ShellPrograms, GetUnquotedWildcardsExpandedAsALinuxShellWouldExpandThem) {
  ShellDrives drives;
  drives.Script("bin/args", "for a in \"$@\"; do echo \"[$a]\"; done\n");
  for (const char* name : {"C/UM/b.bat", "C/UM/A.BAT", "C/UM/Käse.Bat", "C/UM/.hidden.bat", "C/UM/notes.txt",
                           "C/UM/[x].txt", "C/UM/DOCS/one.txt", "C/UM/DOCS/two.TXT", "D/d1.txt"}) {
    drives.Write(name, "x");
  }
  const std::string um = drives.Host("C/UM");
  struct Case {
    const char* arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"*.BAT", "[A.BAT]\n[Käse.Bat]\n[b.bat]\n"},
      {"?.bat notes.*", "[A.BAT]\n[b.bat]\n[notes.txt]\n"},
      {".*", "[.hidden.bat]\n"},
      {"[x].*", "[[x].txt]\n"},
      {"DOCS\\*.txt", "[" + um + "/DOCS/one.txt]\n[" + um + "/DOCS/two.TXT]\n"},
      {"D:*.TXT", "[" + drives.Host("D") + "/d1.txt]\n"},
      {"docs/*", "[docs/*]\n"},
      {"DOCS/*", "[DOCS/one.txt]\n[DOCS/two.TXT]\n"},
      // Nothing matches, or the wildcard is quoted: the argument goes as written.
      {"*.xyz", "[*.xyz]\n"},
      {"\"*.BAT\" \"?.bat\"", "[*.BAT]\n[?.bat]\n"},
      {"NOPE\\*.TXT", "[NOPE\\*.TXT]\n"},
      {"*\\one.txt", "[*\\one.txt]\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drives.Line(std::string("ARGS ") + c.arguments, "C/UM").output, c.expected) << c.arguments;
  }
  // printf as the README shows it, from a batch file.
  drives.WriteLines("C/UM/LIST.BAT", {"@ECHO OFF", "printf \"[%%s]\\n\" ?.BAT"});
  EXPECT_EQ(drives.Line("LIST", "C/UM").output, "[A.BAT]\n[b.bat]\n");
}

TEST(ShellPrograms, AChildsDirectoriesCarryOverAsUnderDos) {
  ShellDrives drives;
  std::filesystem::create_symlink(QUORRA_BINARY, drives.Host("bin/quorra"));
  drives.Write("C/UM/.keep", "");
  drives.Write("D/WORK/.keep", "");
  drives.Script("bin/where", "pwd\n");
  // A program that hands nothing back (WHERE) leaves the directories as they were, not as the
  // child before it handed them.
  drives.WriteLines("C/HAND.BAT", {"@ECHO OFF", "QUORRA /C CD \\UM", "CD", "QUORRA /C CD D:\\WORK", "CD D:",
                                   "D:", "WHERE", "CD", "QUORRA /C C:", "CD", "QUORRA /C ECHO \"a  b\" > NUL", "CD"});
  EXPECT_EQ(drives.Line("HAND").output,
            "C:\\UM\nD:\\WORK\n" + drives.Host("D/WORK") + "\nD:\\WORK\nC:\\UM\nC:\\UM\n");

  // The other way: a child starts in the drives' current directories.
  drives.WriteLines("C/GIVE.BAT", {"@ECHO OFF", "CD D:\\WORK", "CD \\UM", "QUORRA /C CD D:"});
  EXPECT_EQ(drives.Line("GIVE").output, "D:\\WORK\n");
}

}  // namespace
}  // namespace shell_test
