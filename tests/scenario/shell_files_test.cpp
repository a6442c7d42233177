// The real interpreter's file commands on temporary drives: COPY with quotes, wildcards,
// folders, devices and the executable bit, DEL, REN, MD, RD, DIR and TYPE, and DOS's short
// messages when they fail.
#include <sys/stat.h>

#include <algorithm>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

// Each test puts files on temporary drives through the host, gives the interpreter one command per
// process and checks what it printed and often what is then on the host. Commands in a test build
// on the files that earlier ones left, so their order matters. The current directory does not
// carry over: it is the root of C: unless Line() is given another folder. Printed text is compared
// with CR LF turned into LF, while files are read back byte for byte.
constexpr const char* ONE_COPIED = "        1 file(s) copied\n";
constexpr const char* NONE_COPIED = "        0 file(s) copied\n";

// A file that cannot be examined gives 0, which has no execute bits either. A check that a file is
// not executable therefore needs another one that the file exists.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// googletest builds a new fixture for every test, so no test sees the files of another.
class ShellFiles : public testing::Test {
 protected:
  // The contents add up to the 45 bytes that the DIR test expects: 8 + 5 + 5 + 7, and 20 for the
  // script with its "#!/bin/sh" line. Changing a file here changes that total and the listings.
  ShellFiles() {
    drives.Write("C/SRC/A B.TXT", "blanks\r\n");
    drives.Write("C/SRC/one.txt", "one\r\n");
    drives.Write("C/SRC/TWO.TXT", "two\r\n");
    drives.Write("C/SRC/NOTES.DOC", "notes\r\n");
    drives.Script("C/SRC/TOOL.EXE", "echo tool\n");
    // Brings the UM folder into being, since Write() makes the parent folders. DIR does not show
    // this file, so UM still lists as empty.
    drives.Write("C/UM/.keep", "");
  }
  ShellDrives drives;
};

TEST_F(ShellFiles, CopyOneFileIntoAFolderOrUnderANewName) {
  EXPECT_EQ(drives.Line("COPY \"C:\\SRC\\A B.TXT\" C:\\UM").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/UM/A B.TXT"), "blanks\r\n");
  // The host file is one.txt: a source is found whatever the case it is typed in.
  EXPECT_EQ(drives.Line("copy src\\ONE.TXT um\\COPY.TXT").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/UM/COPY.TXT"), "one\r\n");
  // Over an existing file; without a target into the current directory.
  EXPECT_EQ(drives.Line("COPY C:\\SRC\\TWO.TXT COPY.TXT", "C/UM").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/UM/COPY.TXT"), "two\r\n");
  EXPECT_EQ(drives.Line("COPY C:\\SRC\\NOTES.DOC", "C/UM").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/UM/NOTES.DOC"), "notes\r\n");
  // A bare drive letter as the target means the current directory of that drive, here its root.
  EXPECT_EQ(drives.Line("COPY C:\\SRC\\TWO.TXT D:").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("D/TWO.TXT"), "two\r\n");
}

TEST_F(ShellFiles, CopyAsTheInstallerDoesIt) {
  // Quoted arguments, the redirection right after the target, a root target ending in "\".
  EXPECT_EQ(drives.Line("copy \"C:\\SRC\\TOOL.EXE\" \"C:\\UM\"> nul").output, "");
  EXPECT_EQ(drives.Line("copy \"C:\\SRC\\A B.TXT\" \"D:\\\"> nul").output, "");
  // The script's bare LF line ends arrive unchanged: copying a single file does not convert text.
  EXPECT_EQ(drives.Read("C/UM/TOOL.EXE"), "#!/bin/sh\necho tool\n");
  EXPECT_NE(ModeOf(drives.Host("C/UM/TOOL.EXE")) & S_IXUSR, 0u) << "a copied program stays a program";
  // Typed without an extension, the name still finds TOOL.EXE, and the copy really runs.
  EXPECT_EQ(drives.Line("C:\\UM\\TOOL").output, "tool\n");
  EXPECT_EQ(drives.Read("D/A B.TXT"), "blanks\r\n");
  EXPECT_EQ(ModeOf(drives.Host("D/A B.TXT")) & 0111, 0u) << "a text file does not become executable";
  EXPECT_EQ(drives.Line("copy C:\\SRC\\TWO.TXT C:\\UM> nul").output, "");
  EXPECT_EQ(drives.Read("C/UM/TWO.TXT"), "two\r\n");
  // Its failures are not seen either.
  EXPECT_EQ(drives.Line("copy \"C:\\SRC\\NOPE.EXE\" \"C:\\UM\"> nul").output, "");
}

TEST_F(ShellFiles, CopyWithWildcardsNamesEachFile) {
  EXPECT_EQ(drives.Line("COPY C:\\SRC\\*.TXT D:\\").output,
            "C:\\SRC\\A B.TXT\nC:\\SRC\\TWO.TXT\nC:\\SRC\\one.txt\n        3 file(s) copied\n");
  EXPECT_EQ(drives.Names("D"), (std::vector<std::string>{"A B.TXT", "TWO.TXT", "one.txt"}));
  // Onto a wildcard name; a folder as the source stands for its files.
  EXPECT_EQ(drives.Line("COPY D:\\*.TXT D:\\*.BAK").output,
            "D:\\A B.TXT\nD:\\TWO.TXT\nD:\\one.txt\n        3 file(s) copied\n");
  // The * in the target is filled from each source name: TWO.TXT onto *.BAK gives TWO.BAK.
  EXPECT_EQ(drives.Read("D/TWO.BAK"), "two\r\n");
  EXPECT_EQ(drives.Line("COPY SRC UM").output,
            "SRC\\A B.TXT\nSRC\\NOTES.DOC\nSRC\\TOOL.EXE\nSRC\\TWO.TXT\nSRC\\one.txt\n        5 file(s) copied\n");
  EXPECT_EQ(drives.Read("C/UM/NOTES.DOC"), "notes\r\n");
  // Several files onto one file: joined as text, which ends with a Ctrl-Z.
  EXPECT_EQ(drives.Line("COPY SRC\\*.TXT UM\\ALL.TXT").output,
            "SRC\\A B.TXT\nSRC\\TWO.TXT\nSRC\\one.txt\n" + std::string(ONE_COPIED));
  // Three sources were named but the count is 1, because one file was made.
  EXPECT_EQ(drives.Read("C/UM/ALL.TXT"), "blanks\r\ntwo\r\none\r\n\x1A");
}

TEST_F(ShellFiles, CopyToAndFromDevices) {
  EXPECT_EQ(drives.Line("COPY SRC\\TWO.TXT NUL").output, ONE_COPIED);
  EXPECT_EQ(drives.Line("COPY SRC\\TWO.TXT CON").output, "two\n" + std::string(ONE_COPIED));
  // Input from CON ends at the Ctrl-Z: neither it nor the text behind it reaches the file.
  EXPECT_EQ(drives.Line("COPY CON TYPED.TXT", "C", "typed in\r\n\x1A ignored").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/TYPED.TXT"), "typed in\r\n");
}

TEST_F(ShellFiles, CopyFailures) {
  drives.Write("C/UM/LOCKED.TXT", "locked");
  chmod(drives.Host("C/UM/LOCKED.TXT").c_str(), 0444);
  // The output is a std::string because most cases append the NONE_COPIED line to their message.
  struct Case {
    const char* line;
    std::string output;
  };
  // A COPY that fails on its files still reports a count of 0, while one with wrong parameters or
  // switches prints its message alone. A missing target folder is "Path not found" when a file
  // name follows it and "Invalid directory" when the target ends in a backslash.
  const Case cases[] = {
      {"COPY NOPE.TXT UM", "File not found - NOPE.TXT\n" + std::string(NONE_COPIED)},
      {"COPY SRC\\*.XYZ UM", "File not found - SRC\\*.XYZ\n" + std::string(NONE_COPIED)},
      {"COPY SRC\\TWO.TXT SRC", "File cannot be copied onto itself\n" + std::string(NONE_COPIED)},
      {"COPY SRC\\TWO.TXT UM\\LOCKED.TXT", "Access denied\n" + std::string(NONE_COPIED)},
      {"COPY SRC\\TWO.TXT C:\\NOPE\\X.TXT", "Path not found\n" + std::string(NONE_COPIED)},
      {"COPY SRC\\TWO.TXT C:\\NOPE\\", "Invalid directory\n" + std::string(NONE_COPIED)},
      {"COPY Q:\\X.TXT UM", "Invalid drive\n" + std::string(NONE_COPIED)},
      {"COPY", "Required parameter missing\n"},
      {"COPY A B C", "Too many parameters\n"},
      {"COPY /Z A B", "Invalid switch - /Z\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(drives.Line(c.line).output, c.output) << c.line;
  EXPECT_EQ(drives.Read("C/UM/LOCKED.TXT"), "locked");
  EXPECT_EQ(drives.Names("C/UM"), (std::vector<std::string>{".keep", "LOCKED.TXT"})) << "no half-copied files";
}

TEST_F(ShellFiles, DeleteRenameAndDirectories) {
  drives.Write("C/UM/LOCKED.TXT", "locked");
  // On the host, removing a file depends on the rights of its folder and not on the file's own
  // mode, so DEL has to look at the mode itself to refuse this one.
  chmod(drives.Host("C/UM/LOCKED.TXT").c_str(), 0444);
  struct Case {
    const char* line;
    const char* output;
  };
  // These run in order on the same drives. The second DEL fails because the first took the files,
  // TOOL.EXE is gone once it is TOOL.COM, and RD SRC fails because TOOL.COM is still inside.
  const Case cases[] = {
      {"DEL SRC\\*.TXT", ""},
      {"DEL SRC\\*.TXT", "File not found\n"},
      {"ERASE src\\notes.doc", ""},
      {"DEL UM\\LOCKED.TXT", "Access denied\n"},
      {"DEL C:\\NOPE\\X.TXT", "Path not found\n"},
      {"REN SRC\\TOOL.EXE TOOL.COM", ""},
      {"REN SRC\\TOOL.EXE OTHER.EXE", "Duplicate file name or file not found\n"},
      {"RENAME SRC\\TOOL.COM ..\\UM\\TOOL.COM", "Invalid parameter\n"},
      {"MD NEW", ""},
      {"MKDIR NEW", "Unable to create directory\n"},
      {"MD NOPE\\DEEPER", "Unable to create directory\n"},
      {"MD Q:\\X", "Invalid drive\n"},
      {"RD SRC", "Invalid path, not directory,\nor directory not empty\n"},
      {"RMDIR NEW", ""},
      {"RD NEW", "Invalid path, not directory,\nor directory not empty\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(drives.Line(c.line).output, c.output) << c.line;
  EXPECT_EQ(drives.Names("C/SRC"), std::vector<std::string>{"TOOL.COM"});
  EXPECT_TRUE(drives.Exists("C/UM/LOCKED.TXT"));
  EXPECT_FALSE(drives.Exists("C/NEW"));

  drives.Write("C/W/a.txt", "a");
  drives.Write("C/W/b.txt", "b");
  drives.Write("C/W/a.doc", "c");
  EXPECT_EQ(drives.Line("REN W\\*.TXT *.BAK").output, "");
  // The names REN makes are in upper case; a.doc was not renamed and keeps its spelling.
  EXPECT_EQ(drives.Names("C/W"), (std::vector<std::string>{"A.BAK", "B.BAK", "a.doc"}));
  // Each file on its own: A.BAK finds a.doc in the way, B.BAK goes.
  EXPECT_EQ(drives.Line("REN W\\*.BAK *.DOC").output, "Duplicate file name or file not found\n");
  // The host could hold A.DOC beside a.doc, but to the interpreter they are the same name, so
  // A.BAK stays.
  EXPECT_EQ(drives.Names("C/W"), (std::vector<std::string>{"A.BAK", "B.DOC", "a.doc"}));
  // Every file of a folder: only after a yes.
  EXPECT_EQ(drives.Line("DEL W", "C", "n\n").output, "All files in directory will be deleted!\nAre you sure (Y/N)?\n");
  // The answer comes through a pipe and is not echoed, so the output is the same for n and y; the
  // files left behind tell them apart.
  EXPECT_EQ(drives.Names("C/W").size(), 3u);
  EXPECT_EQ(drives.Line("DEL W\\*.*", "C", "y\n").output, "All files in directory will be deleted!\nAre you sure (Y/N)?\n");
  // The folder itself must survive, as Names() throws on a missing one.
  EXPECT_EQ(drives.Names("C/W"), std::vector<std::string>{});
}

TEST_F(ShellFiles, DirListsFilesAndFolders) {
  const std::string listing = drives.Line("DIR C:\\SRC").output;
  EXPECT_NE(listing.find(" Volume in drive C has no label\n Directory of C:\\SRC\n\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n.            <DIR>         "), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nTWO      TXT             5 "), std::string::npos) << listing;
  // one.txt is shown in upper case and split into name and extension. A B.TXT, with its blank, is
  // printed in one piece.
  EXPECT_NE(listing.find("\nONE      TXT             5 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nA B.TXT                  8 "), std::string::npos) << listing;
  // The entries . and .. are listed but not counted as files.
  EXPECT_NE(listing.find("        5 file(s)             45 bytes\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" bytes free\n"), std::string::npos) << listing;

  // DIR sorts without regard to case, so ONE.TXT comes before TWO.TXT, unlike in COPY's list.
  EXPECT_EQ(drives.Line("DIR /B SRC\\*.TXT").output, "A B.TXT\nONE.TXT\nTWO.TXT\n");
  // A switch may follow the command without a blank, and a name without an extension matches any
  // extension.
  EXPECT_EQ(drives.Line("DIR/B SRC\\TOOL").output, "TOOL.EXE\n");
  EXPECT_EQ(drives.Line("DIR /B").output, "SRC\nUM\n");
  EXPECT_EQ(drives.Line("DIR /B", "C/SRC").output, "A B.TXT\nNOTES.DOC\nONE.TXT\nTOOL.EXE\nTWO.TXT\n") << "no . and ..";
  EXPECT_EQ(drives.Line("DIR /B C:\\UM").output, "File not found\n");
  const std::string wide = drives.Line("DIR /W C:\\").output;
  EXPECT_NE(wide.find("\n[SRC]           [UM]\n"), std::string::npos) << wide;
  // When the folder exists, the heading comes before "File not found"; a missing folder or drive
  // gives its message alone.
  EXPECT_EQ(drives.Line("DIR SRC\\*.XYZ").output, "\n Volume in drive C has no label\n Directory of C:\\SRC\n\nFile not found\n");
  EXPECT_EQ(drives.Line("DIR C:\\NOPE\\").output, "Path not found\n");
  EXPECT_EQ(drives.Line("DIR Q:").output, "Invalid drive\n");
}

TEST_F(ShellFiles, DirPagesAScreenfulAtATime) {
  // Counting from 101 keeps three digits in every name, so the order by name is also the order by
  // number.
  for (int i = 1; i <= 30; ++i) drives.Write("C/MANY/F" + std::to_string(100 + i) + ".TXT", "x");
  const std::string listing = drives.Line("DIR /P C:\\MANY", "C", "  ").output;
  const std::size_t pause = listing.find("Press any key to continue . . .\n(continuing C:\\MANY)\n");
  ASSERT_NE(pause, std::string::npos) << listing;
  // 23 lines come before the pause, which makes its message the 24th of the 25 on a screen.
  EXPECT_EQ(std::count(listing.begin(), listing.begin() + static_cast<long>(pause), '\n'), 23) << listing;
  EXPECT_NE(listing.find("F130     TXT"), std::string::npos) << listing;
  // Wide: five names to a line, folders in brackets.
  const std::string wide = drives.Line("DIR /W /P MANY").output;
  EXPECT_NE(wide.find("\n[.]             [..]            F101.TXT        F102.TXT        F103.TXT\n"), std::string::npos)
      << wide;
  // 30 files with . and .. are 32 names, so at five to a line they take seven lines.
  EXPECT_EQ(wide.find("Press any key"), std::string::npos) << "seven lines of names fit on one screen";
}

TEST_F(ShellFiles, TypeShowsAFileUpToCtrlZ) {
  // The escape \x1A ends at the n, which is no hexadecimal digit; a following letter from a to f
  // would have become part of it.
  drives.Write("C/UM/CUT.TXT", "shown\r\n\x1Anot shown\r\n");
  EXPECT_EQ(drives.Line("TYPE UM\\CUT.TXT").output, "shown\n");
  EXPECT_EQ(drives.Line("type \"src\\a b.txt\"").output, "blanks\n");
  EXPECT_EQ(drives.Line("TYPE NOPE.TXT").output, "File not found - NOPE.TXT\n");
  EXPECT_EQ(drives.Line("TYPE SRC").output, "Access denied\n");
  EXPECT_EQ(drives.Line("TYPE").output, "Required parameter missing\n");
}

// Names and text in UTF-8 go to the host as they are; a name the interpreter makes has only its
// ASCII letters in upper case; DIR's columns count the cells a terminal gives the characters.
TEST_F(ShellFiles, NamesAndTextInUtf8ReachTheHostAsTheyAre) {
  EXPECT_EQ(drives.Line("ECHO Käse € 日本> Grüße.txt", "C/UM").output, "");
  EXPECT_EQ(drives.Read("C/UM/GRüßE.TXT"), "Käse € 日本\r\n");
  EXPECT_EQ(drives.Line("MD Ärger").output, "");
  EXPECT_TRUE(drives.Exists("C/ÄRGER")) << "Ä is no ASCII letter: it stays as it is";
  EXPECT_EQ(drives.Line("COPY UM\\grüße.txt Ärger\\Kopie€.txt").output, ONE_COPIED);
  EXPECT_EQ(drives.Read("C/ÄRGER/KOPIE€.TXT"), "Käse € 日本\r\n");
  EXPECT_EQ(drives.Line("REN Ärger\\KOPIE€.TXT übung.txt").output, "");
  EXPECT_TRUE(drives.Exists("C/ÄRGER/üBUNG.TXT"));
  EXPECT_EQ(drives.Line("TYPE Ärger\\übung.txt").output, "Käse € 日本\n");
  // Letters past ASCII are found in either case too.
  EXPECT_EQ(drives.Line("TYPE ärger\\ÜBUNG.TXT").output, "Käse € 日本\n");
  // The ? stands for one character, not one byte: ü takes two bytes in UTF-8.
  EXPECT_EQ(drives.Line("DIR /B ÄRGER\\?BUNG.*").output, "üBUNG.TXT\n");
  EXPECT_EQ(drives.Line("ECHO Käse €").output, "Käse €\n");
  // The variable ends with this process, so what is checked is that SET accepts the value without
  // a message.
  EXPECT_EQ(drives.Line("SET WORT=Grüße").output, "");
  drives.Write("C/UM/long é name.txt", "x");
  const std::string listing = drives.Line("DIR C:\\UM").output;
  // The size is in bytes: "Käse € 日本" takes 16 in UTF-8, and CR LF makes 18.
  EXPECT_NE(listing.find("\nGRüßE    TXT            18 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nlong é name.txt              1 "), std::string::npos) << listing;
  const std::string wide = drives.Line("DIR /W C:\\").output;
  EXPECT_NE(wide.find("\n[SRC]           [UM]            [ÄRGER]\n"), std::string::npos) << wide;
  // A name DOS could not hold keeps its spelling in the wide listing too.
  drives.Write("C/UM/my file.txt", "x");
  const std::string names = drives.Line("DIR /W C:\\UM").output;
  // Names stand in columns of 16 cells: GRüßE.TXT takes 9 and gets 7 blanks, long é name.txt takes
  // 15 and gets 1.
  EXPECT_NE(names.find("GRüßE.TXT       long é name.txt my file.txt"), std::string::npos) << names;
  // A wide character takes two columns of the listing.
  drives.Write("C/JA/日本.txt", "x");
  drives.Write("C/JA/日本語のファイル.txt", "yz");
  const std::string japanese = drives.Line("DIR C:\\JA").output;
  // The two characters fill four cells, so five blanks follow where a three-letter name such as
  // TWO has six, and the extension starts in the same column.
  EXPECT_NE(japanese.find("\n日本     TXT             1 "), std::string::npos) << japanese;
  // Eight wide characters fill 16 cells, too many for the name column of eight, so the name is
  // printed whole with its extension in lower case.
  EXPECT_NE(japanese.find("\n日本語のファイル.txt              2 "), std::string::npos) << japanese;
}

TEST(ShellMessages, DosShortMessagesOnFailure) {
  ShellDrives drives;
  struct Case {
    const char* line;
    const char* output;
  };
  // The drives hold no files, and Q: is not among the mapped ones. The whole output is compared,
  // so a second message or a stray blank line would fail the case too.
  const Case cases[] = {
      {"FROBNICATE", "Bad command or file name\n"},
      {"Q:", "Invalid drive\n"},
      {"CD \\NOWHERE", "Invalid directory\n"},
      {"TYPE MISSING.TXT", "File not found - MISSING.TXT\n"},
      {"DEL MISSING.TXT", "File not found\n"},
      {"REN MISSING.TXT OTHER.TXT", "Duplicate file name or file not found\n"},
      {"MD \\", "Unable to create directory\n"},
      {"DIR \\NOWHERE\\", "Path not found\n"},
      {"SET NOEQUALS", "Syntax error\n"},
      {"IF EXIST", "Syntax error\n"},
      {"ECHO >", "Syntax error\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(drives.Line(c.line).output, c.output) << c.line;
}

}  // namespace
}  // namespace shell_test
