// COPY joining files with + and the devices as sources and targets through the real
// interpreter: text and binary joins, the first source as the target, and NUL, CON and the
// printer and serial ports, which never become host files.
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

constexpr const char* ONE_COPIED = "        1 file(s) copied\n";
constexpr const char* NONE_COPIED = "        0 file(s) copied\n";

class ShellCopy : public testing::Test {
 protected:
  ShellCopy() {
    drives.Write("C/A.TXT", "alpha\r\n");
    drives.Write("C/B.TXT", "beta\r\n\x1Atail");
    drives.Write("C/SUB/C.TXT", "gamma\r\n");
  }
  ShellDrives drives;
};

struct JoinCase {
  const char* name;
  const char* line;
  std::string output;
  const char* file;              // the file the case looks at, on C:
  std::optional<std::string> contents;  // nullopt: it must not be there
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

class ShellCopyJoin : public ShellCopy, public testing::WithParamInterface<JoinCase> {};

TEST_P(ShellCopyJoin, JoinsTheSourcesAsDosDoes) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(drives.Line(c.line).output, c.output);
  EXPECT_EQ(drives.Read(std::string("C/") + c.file), c.contents);
}

const std::string BOTH_NAMED = "A.TXT\nB.TXT\n" + std::string(ONE_COPIED);
const std::string JOINED_AS_TEXT = "alpha\r\nbeta\r\n\x1A";

const JoinCase JOIN_CASES[] = {
    {"PlusWithoutBlanks", "COPY A.TXT+B.TXT C.TXT", BOTH_NAMED, "C.TXT", JOINED_AS_TEXT},
    {"PlusBetweenBlanks", "COPY A.TXT + B.TXT C.TXT", BOTH_NAMED, "C.TXT", JOINED_AS_TEXT},
    {"PlusBeforeABlank", "copy a.txt+ b.txt c.txt", "a.txt\nb.txt\n" + std::string(ONE_COPIED), "C.TXT", JOINED_AS_TEXT},
    {"QuotedNames", "COPY \"A.TXT\"+\"B.TXT\" \"C.TXT\"", BOTH_NAMED, "C.TXT", JOINED_AS_TEXT},
    {"IntoTheFirstSourceWithoutATarget", "COPY SUB\\C.TXT+A.TXT", "SUB\\C.TXT\nA.TXT\n" + std::string(ONE_COPIED),
     "SUB/C.TXT", "gamma\r\nalpha\r\n\x1A"},
    {"BinaryForAll", "COPY /B A.TXT+B.TXT C.TXT", BOTH_NAMED, "C.TXT", "alpha\r\nbeta\r\n\x1Atail"},
    {"BinaryTargetWithoutTheCtrlZ", "COPY A.TXT+B.TXT C.TXT /B", BOTH_NAMED, "C.TXT", "alpha\r\nbeta\r\n"},
    {"BinarySourceAfterItsName", "COPY A.TXT+B.TXT/B C.TXT/A", BOTH_NAMED, "C.TXT", "alpha\r\nbeta\r\n\x1Atail\x1A"},
    {"PlainCopyIsBinary", "COPY B.TXT C.TXT", ONE_COPIED, "C.TXT", "beta\r\n\x1Atail"},
    {"PlainCopyAsText", "COPY /A B.TXT C.TXT", ONE_COPIED, "C.TXT", "beta\r\n\x1A"},
    {"WildcardsAmongTheSources", "COPY A.TXT+SUB\\*.TXT+NONE*.TXT C.TXT", "A.TXT\nSUB\\C.TXT\n" + std::string(ONE_COPIED),
     "C.TXT", "alpha\r\ngamma\r\n\x1A"},
    {"ALaterSourceThatIsTheTarget", "COPY A.TXT+B.TXT B.TXT",
     "A.TXT\nB.TXT\nContent of destination lost before copy\n" + std::string(ONE_COPIED), "B.TXT", "alpha\r\n\x1A"},
    {"AMissingSource", "COPY A.TXT+NOPE.TXT C.TXT", "File not found - NOPE.TXT\n" + std::string(NONE_COPIED), "C.TXT",
     std::nullopt},
    {"OntoTheConsole", "COPY A.TXT+B.TXT CON", "A.TXT\nB.TXT\nalpha\nbeta\n" + std::string(ONE_COPIED), "CON",
     std::nullopt},
    {"WithTwoTargets", "COPY A.TXT+B.TXT C.TXT D.TXT", "Too many parameters\n", "C.TXT", std::nullopt},
    {"WithOnlySwitches", "COPY /B", "Required parameter missing\n", "B", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Lines, ShellCopyJoin, testing::ValuesIn(JOIN_CASES),
                         [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

TEST_F(ShellCopy, AWildcardJoinDoesNotTakeInItsOwnTarget) {
  EXPECT_EQ(drives.Line("COPY *.TXT 0.TXT").output, BOTH_NAMED);
  EXPECT_EQ(drives.Line("COPY *.TXT 0.TXT").output,
            "0.TXT\nContent of destination lost before copy\n" + BOTH_NAMED);
  EXPECT_EQ(drives.Read("C/0.TXT"), JOINED_AS_TEXT);
}

TEST_F(ShellCopy, NulIsAnEmptySourceAndSwallowsOutput) {
  EXPECT_EQ(drives.Line("TYPE NUL > EMPTY.TXT").output, "");
  EXPECT_EQ(drives.Read("C/EMPTY.TXT"), "");
  EXPECT_EQ(drives.Line("COPY NUL SUB\\NEW.TXT").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/SUB/NEW.TXT"), "");
  EXPECT_EQ(drives.Line("COPY nul").output, ONE_COPIED);
  EXPECT_EQ(drives.Line("COPY A.TXT+NUL C.TXT").output, "A.TXT\nNUL\n" + std::string(ONE_COPIED));
  EXPECT_EQ(drives.Read("C/C.TXT"), "alpha\r\n\x1A");
}

TEST_F(ShellCopy, ConReadsTheKeyboardUpToCtrlZOrTheEndOfTheInput) {
  EXPECT_EQ(drives.Line("COPY CON NEW.TXT", "C", "line one\nline two\x1A and not this\n").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/NEW.TXT"), "line one\r\nline two");
  EXPECT_EQ(drives.Line("COPY CON END.TXT", "C", "to the end\r\n").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/END.TXT"), "to the end\r\n");
  EXPECT_EQ(drives.Line("TYPE CON", "C", "shown\n\x1A").output, "shown\n");
  EXPECT_EQ(drives.Line("COPY CON", "C", "echoed\n\x1A").output, "echoed\n" + std::string(ONE_COPIED));
  // At the prompt, what follows the Ctrl-Z is the next command.
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  const std::string booted = drives.Boot("COPY CON TYPED.TXT\nhello\n\x1A\nECHO after\nEXIT\n").output;
  EXPECT_NE(booted.find(std::string(ONE_COPIED) + "\nC:\\>\nC:\\>after\n"), std::string::npos) << booted;
  EXPECT_EQ(drives.Read("C/TYPED.TXT"), "hello\r\n");
}

TEST_F(ShellCopy, DeviceNamesNeverBecomeHostFiles) {
  struct Case {
    const char* line;
    std::string output;
  };
  const Case cases[] = {
      {"ECHO hidden > NUL.TXT", ""},
      {"ECHO shown > SUB\\CON.LOG", "shown \n"},
      {"ECHO away > C:\\SUB\\PRN", ""},
      {"COPY A.TXT LPT1", ONE_COPIED},
      {"COPY A.TXT SUB\\COM2.DAT", ONE_COPIED},
      {"COPY A.TXT aux:", ONE_COPIED},
      {"TYPE LPT3", ""},
      {"TYPE A.TXT > COM1", ""},
      {"MD NUL", "Unable to create directory\n"},
      {"MD SUB\\LPT2.DIR", "Unable to create directory\n"},
      {"RD NUL", "Invalid path, not directory,\nor directory not empty\n"},
      {"REN A.TXT AUX", "Duplicate file name or file not found\n"},
      {"REN NUL X.TXT", "Duplicate file name or file not found\n"},
      {"DEL CON", "Access denied\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(drives.Line(c.line).output, c.output) << c.line;
  EXPECT_EQ(drives.Names("C"), (std::vector<std::string>{"A.TXT", "B.TXT", "SUB"}));
  EXPECT_EQ(drives.Names("C/SUB"), std::vector<std::string>{"C.TXT"});
  EXPECT_EQ(drives.Read("C/A.TXT"), "alpha\r\n");
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// COPY onto what is not a plain file: a link is followed to the file it leads to and stays a
// link; a device, a pipe or a dangling link behind the name is refused and left as it was; a
// file with two hard links keeps both.
TEST_F(ShellCopy, ATargetBehindALinkOrOfSeveralLinksIsWrittenWhereItIs) {
  std::filesystem::create_directories(drives.Host("C/REAL"));
  drives.Write("C/REAL/FILE.TXT", "old");
  std::filesystem::create_symlink(drives.Host("C/REAL/FILE.TXT"), drives.Host("C/LINK.TXT"));
  EXPECT_EQ(drives.Line("COPY A.TXT LINK.TXT").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/REAL/FILE.TXT"), std::optional<std::string>("alpha\r\n"));
  EXPECT_TRUE(std::filesystem::is_symlink(drives.Host("C/LINK.TXT")));

  std::filesystem::create_hard_link(drives.Host("C/REAL/FILE.TXT"), drives.Host("C/TWIN.TXT"));
  EXPECT_EQ(drives.Line("COPY SUB\\C.TXT TWIN.TXT").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/REAL/FILE.TXT"), std::optional<std::string>("gamma\r\n"));
  EXPECT_EQ(std::filesystem::hard_link_count(drives.Host("C/TWIN.TXT")), 2u);

  std::filesystem::create_symlink("/dev/null", drives.Host("C/NULLDEV.TXT"));
  ASSERT_EQ(mkfifo(drives.Host("C/PIPE.TXT").c_str(), 0644), 0);
  std::filesystem::create_symlink(drives.Host("elsewhere.txt"), drives.Host("C/GONE.TXT"));
  for (const char* target : {"NULLDEV.TXT", "PIPE.TXT", "GONE.TXT"}) {
    const ShellRun run = drives.Line(std::string("COPY A.TXT ") + target);
    EXPECT_NE(run.output.find(NONE_COPIED), std::string::npos) << target << ": " << run.output;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(drives.Host("C/NULLDEV.TXT")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_fifo(drives.Host("C/PIPE.TXT")));
  EXPECT_FALSE(std::filesystem::exists(drives.Host("elsewhere.txt")));
  for (const auto& name : drives.Names("C")) EXPECT_FALSE(name.starts_with(".quorra-copy")) << name;
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// Joins where the target is one of the sources by another name: a hard link is the same file.
// The first source as the target is appended to, never emptied first; a later source that is
// the target is left out with DOS's message, as under its own name.
TEST_F(ShellCopy, JoinsOntoAHardLinkOfASourceKeepEveryByteOfIt) {
  struct Case {
    const char* name;
    const char* line;  // with H2.TXT a hard link of H.TXT
    std::string before;  // H.TXT
    std::string output;
    std::string after;  // H.TXT and H2.TXT
  };
  const std::string named = "H.TXT\nB.TXT\n" + std::string(ONE_COPIED);
  const std::string withA = "H.TXT\nA.TXT\n" + std::string(ONE_COPIED);
  const Case cases[] = {
      {"the first source, no target", "COPY H.TXT+B.TXT", "HHH\r\n", named, "HHH\r\nbeta\r\n\x1A"},
      {"the target a link of the first source", "COPY H.TXT+B.TXT H2.TXT", "HHH\r\n", named, "HHH\r\nbeta\r\n\x1A"},
      {"the first source a link of the target", "COPY H2.TXT+B.TXT H.TXT", "HHH\r\n",
       "H2.TXT\nB.TXT\n" + std::string(ONE_COPIED), "HHH\r\nbeta\r\n\x1A"},
      {"binary: after all of the first", "COPY /B H.TXT+A.TXT H2.TXT", "HHH\r\n\x1Aold", withA, "HHH\r\n\x1Aoldalpha\r\n"},
      {"text: from the first Ctrl-Z", "COPY H.TXT+A.TXT H2.TXT", "HHH\r\n\x1Aold", withA, "HHH\r\nalpha\r\n\x1A"},
      {"text: shorter than before", "COPY H.TXT+NUL H2.TXT", "HHH\r\n\x1A" + std::string(50, 'x'),
       "H.TXT\nNUL\n" + std::string(ONE_COPIED), "HHH\r\n\x1A"},
      {"a later source a link of the target", "COPY A.TXT+H2.TXT H.TXT", "HHH\r\n",
       "A.TXT\nH2.TXT\nContent of destination lost before copy\n" + std::string(ONE_COPIED), "alpha\r\n\x1A"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(drives.Host("C/H2.TXT"));
    drives.Write("C/H.TXT", c.before);
    std::filesystem::create_hard_link(drives.Host("C/H.TXT"), drives.Host("C/H2.TXT"));
    EXPECT_EQ(drives.Line(c.line).output, c.output) << c.name;
    EXPECT_EQ(drives.Read("C/H.TXT"), c.after) << c.name;
    EXPECT_EQ(std::filesystem::hard_link_count(drives.Host("C/H.TXT")), 2u) << c.name;
  }
  for (const auto& name : drives.Names("C")) EXPECT_FALSE(name.starts_with(".quorra-copy")) << name;
}

// A join onto its first source that is cut short (here by the size limit, which ends the
// interpreter) has added to the file and taken nothing from it.
TEST_F(ShellCopy, AnInterruptedJoinOntoAHardLinkedFirstSourceLosesNoneOfIt) {
  drives.Write("C/H.TXT", "HHH\r\n");
  std::filesystem::create_hard_link(drives.Host("C/H.TXT"), drives.Host("C/H2.TXT"));
  drives.Write("C/BIG.TXT", std::string(4000, 'b'));
  drives.launcher = {"/usr/bin/prlimit", "--fsize=64"};
  drives.Line("COPY H.TXT+BIG.TXT");
  const std::optional<std::string> after = drives.Read("C/H2.TXT");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->substr(0, 5), "HHH\r\n");
  EXPECT_EQ(after->find_first_not_of('b', 5), std::string::npos) << *after;
}

}  // namespace
}  // namespace shell_test
