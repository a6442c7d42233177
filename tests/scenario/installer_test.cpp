// The installation flow from the keys in: the destination and source questions, X.BAT and
// QUORRAX.CFG byte for byte, the folders made, the copy commands and their progress bar, the
// menu backup, the boot question, the restarts after F1 and "No Files Found", F2, the end, and
// real copies through the command interpreter.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "tests/scenario/installer_fixture.h"

namespace installer {
namespace {

using platform::Attribute;

constexpr int FULL_BLOCK = 219;

// ---- The destination: X.BAT, QUORRAX.CFG, the line on row 10, the folders, the copies ----

TEST(InstallerDestination, EachAnswerGivesItsRootFilesFoldersAndCopyTarget) {
  // The three spellings of one destination differ by a backslash: home drops the closing one
  // except at a root, while config keeps exactly one. For "d:\apps\menu\" home is D:\APPS\MENU and
  // config starts with D:\APPS\MENU\, both in upper case.
  struct Case {
    const char* name;
    const char* typed;
    const char* drive;   // the test's folder of the destination drive
    const char* home;    // X.BAT's CD line, and the copies' destination
    const char* config;  // QUORRAX.CFG, byte for byte
    const char* folder;  // the host folder that must exist afterwards
    bool existing;       // the folder is there before the run
  };
  for (const Case& c : {
           Case{"Enter alone", "", "C", "C:\\", "C:\\\r\n\r\n", "C", false},
           Case{"the root typed", "c:\\", "C", "C:\\", "C:\\\r\n\r\n", "C", false},
           Case{"one level", "C:\\UM", "C", "C:\\UM", "C:\\UM\\\r\n\r\n", "C/UM", false},
           Case{"folder already there", "C:\\UM", "C", "C:\\UM", "C:\\UM\\\r\n\r\n", "C/UM", true},
           Case{"lower case on another drive", "d:\\apps\\menu\\", "D", "D:\\APPS\\MENU", "D:\\APPS\\MENU\\\r\n\r\n",
                "D/APPS/MENU", false},
           Case{"trailing backslashes", "D:\\MENU\\\\", "D", "D:\\MENU", "D:\\MENU\\\r\n\r\n", "D/MENU", false},
           Case{"five levels", "C:\\A\\B\\C\\D\\E", "C", "C:\\A\\B\\C\\D\\E", "C:\\A\\B\\C\\D\\E\\\r\n\r\n",
                "C/A/B/C/D/E", false},
           // The installation must not report success into a folder it never made.
           Case{"seven levels", "C:\\A\\B\\C\\D\\E\\F\\G", "C", "C:\\A\\B\\C\\D\\E\\F\\G",
                "C:\\A\\B\\C\\D\\E\\F\\G\\\r\n\r\n", "C/A/B/C/D/E/F/G", false},
       }) {
    SCOPED_TRACE(c.name);
    // A world for each case gives it its own temporary folder and command log. Its constructor
    // makes A the working directory, and its destructor puts the former one back before the next
    // case starts.
    InstallerWorld w;
    w.WriteDistribution();
    if (c.existing) std::filesystem::create_directories(w.Host(c.folder));
    const std::string drive = c.drive;
    // A longer X.BAT of an earlier installation is emptied and written again.
    w.root.Write(drive + "/X.BAT", "@ECHO OFF\r\nREM AN OLDER ROOT BATCH FILE\r\nOLD\r\nOLD\r\nOLD\r\nOLD\r\n");
    // The empty source takes the offered current directory. Answer also types the Enter that
    // closes the completion screen, so the run can end with status 0 instead of running out of
    // keys.
    w.Answer(c.typed, "", "n");
    EXPECT_EQ(w.RunProgram(), 0);

    // The host may hold names that differ only in case, so the count shows that the old file was
    // rewritten and not joined by a second spelling. File would return nullopt if there were two.
    EXPECT_EQ(w.Spellings(drive + "/X.BAT"), 1);
    EXPECT_EQ(w.File(drive + "/X.BAT"), XBat(drive + ":", c.home));
    EXPECT_EQ(w.Spellings(drive + "/QUORRAX.CFG"), 1);
    EXPECT_EQ(w.File(drive + "/QUORRAX.CFG"), c.config);
    // The drive that was not chosen must stay without root files, which a mix-up of current drive
    // and destination drive would break.
    const std::string other = drive == "C" ? "D" : "C";
    EXPECT_EQ(w.Spellings(other + "/X.BAT"), 0);
    EXPECT_EQ(w.Spellings(other + "/QUORRAX.CFG"), 0);
    EXPECT_TRUE(w.FolderExists(c.folder));

    std::vector<std::string> expected;
    for (const std::string& name : DIST_FILES) expected.push_back(Copy("A:", name, c.home));
    // Both lists are sorted because the order in which the files are copied is not part of what is
    // checked here; a missing, doubled or altered command still shows.
    EXPECT_EQ(Sorted(w.Commands()), Sorted(expected));

    // Row 10: the destination with one closing backslash, as QUORRAX.CFG's first line has it.
    ASSERT_FALSE(w.P().device.childStarts.empty());
    // The device keeps the screen each time it is suspended for a child command, so the first
    // entry holds the answers as they stood when copying began.
    const platform::ScreenState& atCopy = w.P().device.childStarts.front();
    const std::string config = c.config;
    // The last four characters of config are its two line ends. "C:\UM\" with them is 10
    // characters long, so the first 6 are kept, and the result is padded to the 46 columns from 21
    // to 66.
    EXPECT_EQ(RowOf(atCopy, 10, 21, 66), Padded("Destination Dir: " + config.substr(0, config.size() - 4), 21, 66));
    EXPECT_EQ(atCopy.Attr(10, 21), WHITE_ON_BLUE);
  }
}

TEST(InstallerDestination, TheRootBatchFileHasItsFiveLinesByteForByte) {
  // The expected bytes are spelled out here and not built with XBat, so a mistake in that helper
  // cannot hide the same mistake in the installer.
  InstallerWorld w;
  w.WriteDistribution();
  w.Answer("", "", "n");
  EXPECT_EQ(w.RunProgram(), 0);
  EXPECT_EQ(w.File("C/X.BAT"), "@ECHO OFF\r\nC:\r\nCD C:\\\r\nQUORRAX.EXE\r\nCALL AUTOEXE\r\n");
  EXPECT_EQ(w.File("C/QUORRAX.CFG"), "C:\\\r\n\r\n");
}

// nullptr: nothing typed yet, the first question as it is first shown.
TEST(InstallerDestination, AnAnswerWithoutDriveColonBackslashIsAskedForAgainOnTheSameRows) {
  // Each typed answer breaks the form of letter, colon, backslash in its first three characters:
  // "C:MENU" lacks the backslash, "C\:MENU" has the two swapped, "CC:\UM" has them one place late,
  // and "menu\x:" has both but in the wrong places.
  for (const char* typed : {static_cast<const char*>(nullptr), "MENU", "C:MENU", "C\\:MENU", "\\UM", "CC:\\UM",
                            "menu\\x:"}) {
    SCOPED_TRACE(typed ? typed : "first question");
    InstallerWorld w;
    w.WriteDistribution();
    if (typed) w.Type(std::string(typed) + "\r");
    // No valid answer follows, so the run stops for want of keys while the first question is
    // waiting. A status of 0 here would mean that a bad answer had been accepted.
    EXPECT_EQ(w.RunProgram(), STOPPED_BY_SCRIPT);
    // The question, the default answer over the erased one, the cursor on it.
    const platform::ScreenImage expected = PictureWith({{9, 21, DESTINATION_QUESTION, WHITE_ON_BLUE},
                                                        {10, 21, "C:\\", WHITE_ON_BLUE}});
    // The whole picture is compared, so remains of a longer rejected answer show up. After
    // "CC:\UM" in columns 21 to 26, the default fills 21 to 23 and the other three must have been
    // erased.
    EXPECT_EQ(Differences(w.Screen().cells, expected), "");
    EXPECT_EQ(w.Screen().cursorRow, 10);
    EXPECT_EQ(w.Screen().cursorCol, 21);
    EXPECT_TRUE(w.Screen().cursorVisible);
    EXPECT_EQ(w.Screen().cursorShape, platform::CursorShape::Block);
    // The root files belong to an accepted answer, so a rejected one must leave none on either
    // drive.
    EXPECT_EQ(w.Spellings("C/X.BAT"), 0);
    EXPECT_EQ(w.Spellings("D/X.BAT"), 0);
    EXPECT_TRUE(w.Commands().empty());
  }
}

TEST_F(InstallerScenario, RejectedAnswersLeaveNoTraceAndTheNextAcceptedOneIsUsed) {
  WriteDistribution();
  // Three rejected answers in a row come before the accepted one, so the question has to be
  // repeated more than once within a single pass.
  Type("MENU\rC:MENU\rC\\:MENU\r");
  Answer("C:\\UM", "", "n");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("C/X.BAT"), XBat("C:", "C:\\UM"));
  // This folder would appear if "C:MENU" were taken as a path on drive C: in spite of the missing
  // backslash.
  EXPECT_FALSE(FolderExists("C/MENU"));
  ASSERT_FALSE(P().device.childStarts.empty());
  const platform::ScreenState& atCopy = P().device.childStarts.front();
  // Rows 9 to 11 must look as they do after a first answer that was accepted: asking again must
  // not push the later lines further down.
  EXPECT_EQ(RowOf(atCopy, 9, 21, 66), Padded(DESTINATION_QUESTION, 21, 66));
  EXPECT_EQ(RowOf(atCopy, 10, 21, 66), Padded("Destination Dir: C:\\UM\\", 21, 66));
  EXPECT_EQ(RowOf(atCopy, 11, 21, 66), Padded(SOURCE_QUESTION, 21, 66));
}

// ---- The source: its question, its default, the copy commands ----

TEST(InstallerSource, TheSourceAnswerOrTheCurrentDirectoryGivesTheCopyCommands) {
  // One source appears in up to three forms. For the typed "a:\disk1\", offered is the working
  // directory A:\, shown keeps the closing backslash as A:\DISK1\, and source drops it, because
  // Copy puts its own backslash before the file name.
  struct Case {
    const char* name;
    const char* workingFolder;
    const char* distFolder;
    std::vector<std::string> files;
    const char* typedDest;
    const char* typedSource;
    const char* offered;  // row 12
    const char* shown;    // row 14
    const char* source;   // in the commands
    const char* target;
  };
  for (const Case& c : {
           Case{"Enter at the root of A:", "A", "A", DIST_FILES, "C:\\UM", "", "<ENTER> for A:\\",
                "Source of Files: A:\\", "A:", "C:\\UM"},
           Case{"Enter in a folder", "A/DISK1", "A/DISK1", DIST_FILES, "", "", "<ENTER> for A:\\DISK1",
                "Source of Files: A:\\DISK1", "A:\\DISK1", "C:\\"},
           Case{"typed with a backslash", "A", "A/DISK1", DIST_FILES, "C:\\UM", "a:\\disk1\\", "<ENTER> for A:\\",
                "Source of Files: A:\\DISK1\\", "A:\\DISK1", "C:\\UM"},
           Case{"typed without", "C", "A/DISK1", DIST_FILES, "d:\\apps\\menu\\", "a:\\disk1", "<ENTER> for C:\\",
                "Source of Files: A:\\DISK1", "A:\\DISK1", "D:\\APPS\\MENU"},
           Case{"a name with a blank and an ampersand", "A", "A", {"READ ME.TXT", "A&B.TXT", "QUORRAX.EXE"}, "C:\\UM",
                "", "<ENTER> for A:\\", "Source of Files: A:\\", "A:", "C:\\UM"},
       }) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution(c.distFolder, c.files);
    // The working directory is set before Answer, whose first key builds the platform, and it
    // decides what row 12 offers. The case with C as its folder shows that the offer follows the
    // directory and not the place of the distribution.
    w.GoTo(c.workingFolder);
    w.Answer(c.typedDest, c.typedSource, "n");
    EXPECT_EQ(w.RunProgram(), 0);

    std::vector<std::string> expected;
    for (const std::string& name : c.files) expected.push_back(Copy(c.source, name, c.target));
    // Names are compared inside their quotes, so "READ ME.TXT" must stay one argument and the
    // ampersand in "A&B.TXT" must not split the command.
    EXPECT_EQ(Sorted(w.Commands()), Sorted(expected));

    ASSERT_FALSE(w.P().device.childStarts.empty());
    const platform::ScreenState& s = w.P().device.childStarts.front();
    EXPECT_EQ(RowOf(s, 11, 21, 66), Padded(SOURCE_QUESTION, 21, 66));
    EXPECT_EQ(RowOf(s, 12, 21, 66), Padded(c.offered, 21, 66));
    // Row 13 keeps the answer just as it was typed, lower case included, and stays blank when
    // Enter alone took the offer. Upper case begins on row 14.
    EXPECT_EQ(RowOf(s, 13, 21, 66), Padded(c.typedSource, 21, 66));
    EXPECT_EQ(RowOf(s, 14, 21, 66), Padded(c.shown, 21, 66));
    // Row 15 is where "No Files Found" is reported, so it must be blank once files were found and
    // copying has begun.
    EXPECT_EQ(RowOf(s, 15, 21, 66), Padded("", 21, 66));
    for (const int row : {11, 12, 14}) EXPECT_EQ(s.Attr(row, 21), WHITE_ON_BLUE) << "row " << row;
  }
}

// ---- The copy loop: the "Copy to" line and the progress bar ----

// At the start of each copy the screen shows that file's line and the bar of the files copied
// before it: no block for the first file, three red blocks for each later one, 13 at most.
TEST_F(InstallerScenario, EachCopyShowsItsLineAndTheBarGrowsByThreeBlocksUpToThirteenGroups) {
  // Sixteen files are needed to pass the limit of the bar: 13 groups are reached at the start of
  // the 15th copy, and the 16th must add none. The names run from 1 to 12 characters to try the
  // padding of the line on row 16.
  const std::vector<std::string> names = {"A",        "BB.C",  "LONGNAME.TXT", "D.E",  "FILE5.DAT", "F6",
                                          "GGGGGGGG.G", "H.HH", "I9.TXT",       "J10",  "K.11",      "L12.BIN",
                                          "M13.EXE",  "N.X",   "O15",          "P16.Z"};
  WriteDistribution("A", names);
  Answer("C:\\UM", "", "n");
  EXPECT_EQ(RunProgram(), 0);

  const std::vector<std::string> commands = Commands();
  const auto& starts = P().device.childStarts;
  // Commands and recorded screens are matched by index below, so both lists must have one entry
  // for each file before the loop may use them.
  ASSERT_EQ(commands.size(), names.size());
  ASSERT_EQ(starts.size(), names.size());
  EXPECT_EQ(Sorted(commands), Sorted([&] {
              std::vector<std::string> v;
              for (const std::string& n : names) v.push_back(Copy("A:", n, "C:\\UM"));
              return v;
            }()));
  for (std::size_t k = 0; k < starts.size(); ++k) {
    SCOPED_TRACE("copy " + std::to_string(k + 1));
    const platform::ScreenState& s = starts[k];
    // The file of this copy is found by its logged command, since copies may come in another order
    // than the list of names. The command log and the screens share the order in which the
    // commands ran.
    std::string name;
    for (const std::string& n : names)
      if (commands[k] == Copy("A:", n, "C:\\UM")) name = n;
    ASSERT_FALSE(name.empty());
    std::string line = "Copy to C:\\UM\\" + name;
    // The name is padded to 12 characters, which lets a short name cover a longer one before it.
    // "Copy to C:\UM\" has 14 characters, so each line here is 26 long and its last yellow cell is
    // in column 46, even when that cell is a blank.
    line.resize(line.size() + 12 - name.size(), ' ');
    EXPECT_EQ(RowOf(s, 16, 21, 66), Padded(line, 21, 66));
    EXPECT_EQ(s.Attr(16, 21), YELLOW_ON_BLUE);
    EXPECT_EQ(s.Attr(16, 20 + static_cast<int>(line.size())), YELLOW_ON_BLUE);
    EXPECT_EQ(s.cursorRow, 16);
    EXPECT_EQ(s.cursorCol, 21);
    EXPECT_FALSE(s.cursorVisible);

    // At index k, k files are done and the first of them added nothing, which leaves k - 1 groups.
    // Index 0 and 1 give 0, index 2 gives 1, index 14 gives 13, and index 15 would give 14 but is
    // held at 13.
    const int groups = std::min(std::max(static_cast<int>(k) - 1, 0), 13);
    for (int col = 21; col < 21 + 3 * groups; ++col) {
      EXPECT_EQ(s.Char(18, col), FULL_BLOCK) << "column " << col;
      EXPECT_EQ(s.Attr(18, col), RED_ON_BLUE) << "column " << col;
    }
    // The rest of the row must be blank up to column 66. With no group that is 46 blanks from
    // column 21; with 13 groups the blocks end in column 59 and 7 blanks remain.
    EXPECT_EQ(RowOf(s, 18, 21 + 3 * groups, 66), std::string(static_cast<std::size_t>(46 - 3 * groups), ' '));
  }
}

TEST(InstallerCopies, OneFileIsCopiedWithoutAProgressBlock) {
  struct Case {
    const char* typed;
    const char* file;
    const char* target;
    const char* line;  // the "Copy to" line: no doubled backslash at a root
  };
  // The blanks that end each line pad the name to 12 characters: one after QUORRAX.EXE, four after
  // MENU.DAT.
  for (const Case& c : {Case{"C:\\UM", "QUORRAX.EXE", "C:\\UM", "Copy to C:\\UM\\QUORRAX.EXE "},
                        Case{"", "MENU.DAT", "C:\\", "Copy to C:\\MENU.DAT    "}}) {
    SCOPED_TRACE(c.line);
    InstallerWorld w;
    w.WriteDistribution("A", {c.file});
    w.Answer(c.typed, "", "n");
    EXPECT_EQ(w.RunProgram(), 0);
    EXPECT_EQ(w.Commands(), std::vector<std::string>{Copy("A:", c.file, c.target)});
    ASSERT_EQ(w.P().device.childStarts.size(), 1u);
    const platform::ScreenState& s = w.P().device.childStarts.front();
    EXPECT_EQ(RowOf(s, 16, 21, 66), Padded(c.line, 21, 66));
    // The screen at the start of the copy cannot show what is drawn after it, so each recorded
    // change is searched. The byte DB is 219, the same character as FULL_BLOCK.
    for (const auto& shown : w.P().device.changes)
      EXPECT_EQ(RowOf(shown.screen, 18, 21, 66).find('\xDB'), std::string::npos);
  }
}

// ---- The menu backup ----

TEST(InstallerMenuBackup, AnOldMenuIsRenamedOrKeptAndTheCompletionScreenSaysWhich) {
  // An old menu is renamed only while no backup exists. With both present the two files stay as
  // they are and the distribution's menu is left out of the copies, so neither the user's menu nor
  // the earlier backup is lost.
  struct Case {
    const char* name;
    const char* dest;
    const char* folder;
    const char* oldMenu;    // host name of an old MENU.DAT, or nullptr
    const char* oldBackup;  // host name of an old MENU.BKU, or nullptr
    const char* row16;      // the completion screen's menu line
    bool menuCopied;        // the distribution's MENU.DAT is copied
    const char* menuAfter;  // MENU.DAT afterwards (the stand-in copies nothing), or nullptr
    const char* backupAfter;
  };
  for (const Case& c : {
           Case{"no old menu", "C:\\UM", "C/UM", nullptr, nullptr, "", true, nullptr, nullptr},
           Case{"old menu", "C:\\UM", "C/UM", "MENU.DAT", nullptr, MENU_RENAMED_LINE, true, nullptr, "OLD MENU\r\n"},
           Case{"old menu in lower case", "C:\\UM", "C/UM", "menu.dat", nullptr, MENU_RENAMED_LINE, true, nullptr,
                "OLD MENU\r\n"},
           Case{"old menu at the root", "", "C", "MENU.DAT", nullptr, MENU_RENAMED_LINE, true, nullptr, "OLD MENU\r\n"},
           Case{"old menu and old backup", "C:\\UM", "C/UM", "MENU.DAT", "MENU.BKU", MENU_KEPT_LINE, false,
                "OLD MENU\r\n", "OLD BACKUP\r\n"},
           Case{"old backup only", "C:\\UM", "C/UM", nullptr, "MENU.BKU", "", true, nullptr, "OLD BACKUP\r\n"},
       }) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution();
    const std::string folder = c.folder;
    if (c.oldMenu) w.root.Write(folder + "/" + c.oldMenu, "OLD MENU\r\n");
    if (c.oldBackup) w.root.Write(folder + "/" + c.oldBackup, "OLD BACKUP\r\n");
    w.Type(std::string(c.dest) + "\r\r\r");  // destination, source, boot question; then the completion waits
    // The Enter for the completion screen is missing on purpose: the run stops there, and the
    // screen can be read before the installer blanks it.
    EXPECT_EQ(w.RunProgram(), STOPPED_BY_SCRIPT);

    EXPECT_EQ(w.Row(16, 20, 60), Padded(c.row16, 20, 60));
    const bool highlighted = std::string(c.row16).size() > 0;
    // The menu line is yellow when there is one. Without it the row keeps white on blue, and the
    // next row must be white in both cases, which shows that the colour was set back.
    EXPECT_EQ(w.Screen().Attr(16, 22), highlighted ? YELLOW_ON_BLUE : WHITE_ON_BLUE);
    EXPECT_EQ(w.Screen().Attr(17, 22), WHITE_ON_BLUE) << "white again after the menu line";

    const std::string target = std::string(c.dest).empty() ? "C:\\" : c.dest;
    std::vector<std::string> expected;
    for (const std::string& name : DIST_FILES)
      if (name != "MENU.DAT" || c.menuCopied) expected.push_back(Copy("A:", name, target));
    EXPECT_EQ(Sorted(w.Commands()), Sorted(expected));

    if (c.menuAfter) {
      EXPECT_EQ(w.File(folder + "/MENU.DAT"), c.menuAfter);
    } else {
      EXPECT_EQ(w.Spellings(folder + "/MENU.DAT"), 0);
    }
    if (c.backupAfter) {
      EXPECT_EQ(w.File(folder + "/MENU.BKU"), c.backupAfter);
    } else {
      EXPECT_EQ(w.Spellings(folder + "/MENU.BKU"), 0);
    }
  }
}

// The first pass renames the menu and starts over before copying; the second finds no menu to
// rename, but the completion screen still tells of the rename.
TEST(InstallerMenuBackup, ARenameOfAnEarlierPassIsStillReported) {
  struct Case {
    const char* name;
    // The keys that take the first pass as far as the rename and then make the installer start
    // over. The keys of the second pass are queued after them in the test body.
    std::function<void(InstallerWorld&)> firstPass;
  };
  for (const Case& c : {
           Case{"after \"No Files Found\"", [](InstallerWorld& w) { w.Type("C:\\UM\rA:\\EMPTY\r"); }},
           Case{"after F1 at the source question",
                [](InstallerWorld& w) {
                  // The pause matters because a special key is seen by the field that is waiting
                  // when it arrives. Without it F1 could be taken along with the destination's
                  // keys and not at the source question.
                  w.Type("C:\\UM\r");
                  w.Pause(0.5);  // F1 comes while the source question waits
                  w.Press(platform::key::F1);
                  w.Type("A:\\DISK1\r\r");  // the source's Enter, then the help's
                }},
       }) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution("A/DISK1");
    std::filesystem::create_directories(w.Host("A/EMPTY"));
    w.root.Write("C/UM/MENU.DAT", "OLD MENU\r\n");
    c.firstPass(w);
    // The second pass meets a folder with a backup but no menu, which by itself would give no menu
    // line. The installer therefore has to remember the rename across its restart.
    w.Type("C:\\UM\rA:\\DISK1\r\r");
    EXPECT_EQ(w.RunProgram(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(w.Row(16, 20, 60), Padded(MENU_RENAMED_LINE, 20, 60));
    EXPECT_EQ(w.Screen().Attr(16, 22), YELLOW_ON_BLUE);
    // The backup must still hold the old menu: the second pass may neither replace nor remove it.
    EXPECT_EQ(w.File("C/UM/MENU.BKU"), "OLD MENU\r\n");
    EXPECT_EQ(w.Commands().size(), DIST_FILES.size()) << "only the second pass copies";
  }
}

// ---- The boot question and the completion screen ----

TEST_F(InstallerScenario, TheBootQuestionIsAskedOnTheRepaintedPicture) {
  WriteDistribution();
  // The two Enters after the destination's text answer the destination and the source. The script
  // ends there, so the boot question is the screen that remains.
  Type("C:\\UM\r\r");
  EXPECT_EQ(RunProgram(), STOPPED_BY_SCRIPT);
  std::vector<Placed> texts;
  int row = 9;
  for (const char* line : BOOT_LINES) texts.push_back({row++, 20, line, WHITE_ON_BLUE});
  EXPECT_EQ(Differences(Screen().cells, PictureWith(texts)), "");
  // The lines start on row 9, so the one with index 6 is on row 15. The cursor waits in the column
  // right after its text, where the answer is typed.
  EXPECT_EQ(Screen().cursorRow, 15);
  EXPECT_EQ(Screen().cursorCol, 20 + static_cast<int>(std::string(BOOT_LINES[6]).size()));
  EXPECT_TRUE(Screen().cursorVisible);
}

TEST_F(InstallerScenario, TheCompletionScreenListsWhatWasDone) {
  WriteDistribution();
  Type("C:\\UM\r\rn\r");
  EXPECT_EQ(RunProgram(), STOPPED_BY_SCRIPT);
  std::vector<Placed> texts;
  int row = 9;
  // The distribution goes into a new folder, so there was no old menu and the expected picture has
  // no line about one. Comparing every cell also catches remains of the boot question.
  for (const char* line : COMPLETION_LINES) texts.push_back({row++, 20, line, WHITE_ON_BLUE});
  texts.push_back({17, 20, COMPLETION_LAST_LINE, WHITE_ON_BLUE});
  texts.push_back({18, 20, COMPLETION_PROMPT, WHITE_ON_BLUE});
  EXPECT_EQ(Differences(Screen().cells, PictureWith(texts)), "");
}

TEST(InstallerBootQuestion, OnlyAnAnswerBeginningWithNLeavesAutoexecAlone) {
  struct Case {
    const char* typed;
    bool amended;
  };
  // Leading blanks are skipped and the first letter decides in either case, so " n" and "nope,
  // thanks" both refuse. Anything else agrees, including an empty answer and a single blank.
  for (const Case& c : {Case{"no", false}, Case{"N", false}, Case{" n", false}, Case{"nope, thanks", false},
                        Case{"Y", true}, Case{"x", true}, Case{"", true}, Case{"yes", true}, Case{" ", true}}) {
    SCOPED_TRACE(std::string("answer \"") + c.typed + "\"");
    InstallerWorld w;
    w.WriteDistribution();
    const std::string before = "@ECHO OFF\r\nPROMPT $P$G\r\n";
    w.root.Write("C/AUTOEXEC.BAT", before);
    w.Answer("C:\\UM", "", c.typed);
    EXPECT_EQ(w.RunProgram(), 0);
    EXPECT_EQ(w.File("C/AUTOEXEC.BAT"), c.amended ? before + "CALL X\r\n" : before);
    EXPECT_EQ(w.Spellings("C/AUTOEXEC.BAT"), 1);
  }
}

TEST(InstallerBootQuestion, CallXGoesAfterTheDataOfAutoexec) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
  };
  // Ctrl-Z marks the end of a DOS text file, so it has to go before the new line is added, or the
  // call would stand behind the mark. Existing line ends are kept even when they are bare line
  // feeds, and an earlier CALL X does not prevent another.
  for (const Case& c : {
           Case{"missing", std::nullopt, "CALL X\r\n"},
           Case{"lines", "@ECHO OFF\r\nPATH C:\\DOS\r\n", "@ECHO OFF\r\nPATH C:\\DOS\r\nCALL X\r\n"},
           Case{"Ctrl-Z at the end", "@ECHO OFF\r\nPATH C:\\DOS\r\n\x1A", "@ECHO OFF\r\nPATH C:\\DOS\r\nCALL X\r\n"},
           Case{"line feeds only", "ECHO ONE\nECHO TWO\n", "ECHO ONE\nECHO TWO\nCALL X\r\n"},
           Case{"already called", "CALL X\r\n", "CALL X\r\nCALL X\r\n"},
           // The last line must stay whole: CALL X starts a line of its own.
           Case{"last line without an end", "PATH C:\\DOS", "PATH C:\\DOS\r\nCALL X\r\n"},
           Case{"last line without an end, then Ctrl-Z", "PATH C:\\DOS\x1A", "PATH C:\\DOS\r\nCALL X\r\n"},
       }) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution();
    // With nullopt no file is written beforehand, and the installer must create AUTOEXEC.BAT
    // itself.
    if (c.before) w.root.Write("C/AUTOEXEC.BAT", *c.before);
    w.Answer("C:\\UM", "", "y");
    EXPECT_EQ(w.RunProgram(), 0);
    EXPECT_EQ(w.File("C/AUTOEXEC.BAT"), c.after);
  }
}

TEST_F(InstallerScenario, TheAutoexecAmendedIsTheOneOnTheDestinationDrive) {
  WriteDistribution();
  // A file on C: is prepared so that amending the wrong drive would change it. D: has none, so the
  // call must be the whole content of a new file there.
  root.Write("C/AUTOEXEC.BAT", "@ECHO OFF\r\n");
  Answer("D:\\APPS", "", "");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("D/AUTOEXEC.BAT"), "CALL X\r\n");
  EXPECT_EQ(File("C/AUTOEXEC.BAT"), "@ECHO OFF\r\n");
  EXPECT_EQ(File("D/X.BAT"), XBat("D:", "D:\\APPS"));
  EXPECT_EQ(Spellings("C/X.BAT"), 0);
}

TEST_F(InstallerScenario, ASecondInstallationAppendsASecondCallAndRewritesTheRootFiles) {
  WriteDistribution();
  Answer("C:\\UM", "", "y");
  EXPECT_EQ(RunProgram(), 0);
  // NewRun drops the platform with its clock, screens and key script, but not the folders. The
  // second run thus finds the files of the first: AUTOEXEC.BAT grows, while X.BAT and QUORRAX.CFG
  // are replaced.
  NewRun();
  Answer("C:\\UM", "", "y");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("C/AUTOEXEC.BAT"), "CALL X\r\nCALL X\r\n");
  EXPECT_EQ(File("C/X.BAT"), XBat("C:", "C:\\UM"));
  EXPECT_EQ(File("C/QUORRAX.CFG"), "C:\\UM\\\r\n\r\n");
}

// ---- "No Files Found" and the start over ----

TEST(InstallerNoFiles, AnEmptyOrMissingSourceIsReportedAndTheInstallationStartsOverAfterTwoSeconds) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // An empty folder, a missing one and one that holds only a subfolder are reported alike. The
  // message drops a closing backslash and uses upper case, so "a:\empty\" reads A:\EMPTY.
  for (const Case& c : {Case{"A:\\EMPTY", "No Files Found in A:\\EMPTY"},
                        Case{"a:\\empty\\", "No Files Found in A:\\EMPTY"}, Case{"A:\\NOWHERE", "No Files Found in A:\\NOWHERE"},
                        Case{"A:\\FOLDERS", "No Files Found in A:\\FOLDERS"}}) {
    SCOPED_TRACE(c.typed);
    InstallerWorld w;
    w.WriteDistribution();
    std::filesystem::create_directories(w.Host("A/EMPTY"));
    std::filesystem::create_directories(w.Host("A/FOLDERS/SUB"));  // a folder is not a file
    w.Type(std::string("C:\\UM\r") + c.typed + "\r");
    EXPECT_EQ(w.RunProgram(), STOPPED_BY_SCRIPT);

    const std::string message = c.message;
    const auto& changes = w.P().device.changes;
    auto shows = [&](const RecordingDevice::Shown& s) { return RowOf(s.screen, 15, 21, 66) ==
                                                               Padded(message, 21, 66); };
    // The pause is measured on the recorded screens: from the first change that shows the message
    // to the first later change that does not. Each search is checked before its iterator is used.
    const auto reported = std::find_if(changes.begin(), changes.end(), shows);
    ASSERT_NE(reported, changes.end());
    EXPECT_EQ(reported->screen.Attr(15, 21), YELLOW_ON_BLUE);
    const auto over = std::find_if(reported, changes.end(), [&](const auto& s) { return !shows(s); });
    ASSERT_NE(over, changes.end());
    const double waited = std::chrono::duration<double>(over->at - reported->at).count();
    // The window around two seconds on the headless clock leaves room for small steps of waiting,
    // yet fails when the pause is left out or made twice.
    EXPECT_GE(waited, 1.95);
    EXPECT_LE(waited, 2.1);
    // The new pass: the whole picture again and the first question.
    EXPECT_EQ(Differences(over->screen.cells, PictureWith({{9, 21, DESTINATION_QUESTION, WHITE_ON_BLUE},
                                                           {10, 21, "C:\\", WHITE_ON_BLUE}})),
              "");
    // The pass wrote the root files and copied nothing.
    EXPECT_EQ(w.File("C/X.BAT"), XBat("C:", "C:\\UM"));
    EXPECT_EQ(w.File("C/QUORRAX.CFG"), "C:\\UM\\\r\n\r\n");
    EXPECT_TRUE(w.Commands().empty());
  }
}

// ---- F1: the help, then the whole installation again ----

TEST_F(InstallerScenario, F1AtTheFirstQuestionShowsTheHelpAndDropsTheAnswer) {
  WriteDistribution();
  Press(platform::key::F1);
  Type("D:\\FIRST\r");
  // The keys end with the Enter of the first answer, so the help is on the screen and waits for an
  // Enter of its own. The answer given before it must have had no effect on D:.
  EXPECT_EQ(RunProgram(), STOPPED_BY_SCRIPT);
  ExpectHelpScreen(*this);
  EXPECT_EQ(Spellings("D/X.BAT"), 0);
  EXPECT_FALSE(FolderExists("D/FIRST"));

  NewRun();
  Press(platform::key::F1);
  Type("D:\\FIRST\r\r");  // the help's Enter: the installation starts over
  Answer("C:\\UM", "", "y");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Spellings("D/X.BAT"), 0);
  EXPECT_FALSE(FolderExists("D/FIRST"));
  EXPECT_EQ(File("C/X.BAT"), XBat("C:", "C:\\UM"));
  EXPECT_EQ(File("C/AUTOEXEC.BAT"), "CALL X\r\n");
}

TEST_F(InstallerScenario, F1OnTheCompletionScreenShowsTheHelpAndRunsTheWholeInstallationAgain) {
  WriteDistribution();
  Type("C:\\UM\r\ry\r");
  Pause(0.5);  // the keys so far are taken before the completion screen
  Press(platform::key::F1);
  Type("\r");
  // This Enter finishes the completion screen's field after F1. The help is then shown, and the
  // script ends before the help is answered.
  EXPECT_EQ(RunProgram(), STOPPED_BY_SCRIPT);
  ExpectHelpScreen(*this);

  NewRun();
  Type("C:\\UM\r\ry\r");
  Pause(0.5);
  Press(platform::key::F1);
  Type("\r\r");  // the completion's Enter, then the help's
  Answer("D:\\AGAIN", "", "y");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("C/AUTOEXEC.BAT"), "CALL X\r\nCALL X\r\n");  // one from each run that was answered
  EXPECT_EQ(File("D/AUTOEXEC.BAT"), "CALL X\r\n");
  EXPECT_EQ(File("D/X.BAT"), XBat("D:", "D:\\AGAIN"));
  // Three passes copied the files: one in the first run and two in the second. The command log is
  // in the test's folder and so covers both runs, giving 12 commands for the 4 files.
  EXPECT_EQ(Commands().size(), 3 * DIST_FILES.size());
}

// ---- The end ----

TEST(InstallerEnd, EveryEndLeavesABlankScreenWithTheCursorOnRow24) {
  // The blank screen keeps the foreground colour in force when the program ended. That is white,
  // except when F2 comes while the yellow "No Files Found" message is up, which gives 14.
  struct Case {
    const char* name;
    std::function<void(InstallerWorld&)> keys;
    int fore;
    bool rootFilesWritten;
    bool autoexecAmended;
  };
  // The extended codes of the function keys follow one another, so F2 is one above F1.
  const int F2 = platform::key::F1 + 1;
  for (const Case& c : {
           Case{"after the completion screen", [](InstallerWorld& w) { w.Answer("C:\\UM", "", "y"); }, 15, true, true},
           Case{"F2 at the first question", [&](InstallerWorld& w) { w.Press(F2); w.Type("C:\\UM\r"); }, 15, false,
                false},
           // The keys before the pause are taken first, then F2 comes while the program waits.
           Case{"F2 in the pause after \"No Files Found\"",
                [&](InstallerWorld& w) { w.Type("C:\\UM\rA:\\EMPTY\r"); w.Pause(1.0); w.Press(F2); }, 14, true, false},
           Case{"F2 at the boot question",
                [&](InstallerWorld& w) { w.Type("C:\\UM\r\r"); w.Pause(0.5); w.Press(F2); w.Type("\r"); }, 15, true,
                false},
       }) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution();
    std::filesystem::create_directories(w.Host("A/EMPTY"));
    c.keys(w);
    EXPECT_EQ(w.RunProgram(), 0);
    // In the "No Files Found" case the script waits 1.0 second before F2. An installer that sat
    // out its two seconds before obeying the key would go over this limit.
    EXPECT_LT(w.Seconds(), 1.9) << "F2 ends the pause at once";
    const platform::ScreenState& s = w.Screen();
    // Wrong cells are counted and reported once, so a screen that was not cleared gives one
    // failure and not one for every cell.
    int wrong = 0;
    for (int r = 1; r <= platform::SCREEN_ROWS; ++r)
      for (int col = 1; col <= platform::SCREEN_COLS; ++col)
        if (s.Char(r, col) != ' ' || s.Attr(r, col) != Attribute(c.fore, 0)) ++wrong;
    EXPECT_EQ(wrong, 0) << "cells that are not blanks in " << c.fore << " on 0";
    EXPECT_EQ(s.cursorRow, 24);
    EXPECT_EQ(s.cursorCol, 1);
    EXPECT_FALSE(s.cursorVisible);
    // File gives nullopt for a missing file, so one comparison covers both the expected bytes and
    // the expected absence.
    EXPECT_EQ(w.File("C/X.BAT"), c.rootFilesWritten ? std::optional(XBat("C:", "C:\\UM")) : std::nullopt);
    const std::optional<std::string> config = "C:\\UM\\\r\n\r\n";
    EXPECT_EQ(w.File("C/QUORRAX.CFG"), c.rootFilesWritten ? config : std::nullopt);
    EXPECT_EQ(w.File("C/AUTOEXEC.BAT"), c.autoexecAmended ? std::optional<std::string>("CALL X\r\n") : std::nullopt);
  }
}

// ---- Failures ----

TEST(InstallerFailures, AnXBatThatCannotBeWrittenEndsTheInstallerAtOnceWithTheScreenAsItWas) {
  struct Case {
    const char* name;
    const char* typed;
    bool readOnlyXBat;
  };
  for (const Case& c : {Case{"drive not mapped", "Q:\\APPS", false}, Case{"X.BAT read-only", "C:\\UM", true}}) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution();
    // Write gives back the host path, which is then made read-only. The old content must survive,
    // which the comparison with "OLD" below checks.
    if (c.readOnlyXBat) chmod(w.root.Write("C/X.BAT", "OLD\r\n").c_str(), 0444);
    w.Answer(c.typed, "", "y");
    const int status = w.RunProgram();
    // The exact failure status is left open, but it must differ from 0 and from the value for a
    // used-up script, so that a run still waiting for keys does not pass as a failure.
    EXPECT_NE(status, 0);
    EXPECT_NE(status, STOPPED_BY_SCRIPT);
    EXPECT_EQ(Differences(w.Screen().cells, PictureWith({{9, 21, DESTINATION_QUESTION, WHITE_ON_BLUE},
                                                         {10, 21, c.typed, WHITE_ON_BLUE}})),
              "");
    EXPECT_EQ(w.File("C/X.BAT"), c.readOnlyXBat ? std::optional<std::string>("OLD\r\n") : std::nullopt);
    // X.BAT comes first among the outputs, so its failure must stop everything after it: the
    // configuration, the folder, the copies and AUTOEXEC.BAT.
    EXPECT_EQ(w.Spellings("C/QUORRAX.CFG"), 0);
    EXPECT_EQ(w.Spellings("C/AUTOEXEC.BAT"), 0);
    EXPECT_FALSE(w.FolderExists("C/UM"));
    EXPECT_TRUE(w.Commands().empty());
  }
}

TEST(InstallerFailures, ACopyThatCannotStartEndsWithThePlatformsReport) {
  struct Case {
    const char* name;
    const char* comspec;  // relative to the test's folder; "" for none
    const char* report;
  };
  for (const Case& c : {Case{"no COMSPEC", "", "Error 5 at pgm-ctr: "},
                        Case{"COMSPEC names nothing", "tools/none", "Error 53 at pgm-ctr: "}}) {
    SCOPED_TRACE(c.name);
    InstallerWorld w;
    w.WriteDistribution();
    // The path must be in place before Answer queues the first key, because the environment is
    // filled when the platform is built. An empty string leaves COMSPEC unset; "tools/none" gives
    // a path where no file exists.
    w.comspec = std::string(c.comspec).empty() ? "" : w.Host(c.comspec);
    w.Answer("C:\\UM", "", "y");
    const int status = w.RunProgram();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, STOPPED_BY_SCRIPT);
    const std::string report = c.report;
    // Just the beginning of row 17 is read, as many columns as the report is long, so whatever
    // follows the colon is not compared.
    EXPECT_EQ(w.Row(17, 21, 20 + static_cast<int>(report.size())), report);
    EXPECT_EQ(w.File("C/X.BAT"), XBat("C:", "C:\\UM"));
    EXPECT_EQ(w.File("C/QUORRAX.CFG"), "C:\\UM\\\r\n\r\n");
    // The root files are written before the copies and AUTOEXEC.BAT after them, so a copy that
    // cannot start leaves the first two in place and no call to X.
    EXPECT_EQ(w.Spellings("C/AUTOEXEC.BAT"), 0);
  }
}

// ---- Real copies through the command interpreter ----

class InstallerRealCopies : public InstallerScenario {
 protected:
  void SetUp() override {
    // A skip in SetUp returns from it and keeps the test body from running, so nothing below is
    // prepared when the interpreter cannot copy yet.
    if (!InterpreterCopies(QUORRA_BINARY)) GTEST_SKIP() << "the command interpreter does not copy files yet";
    comspec = QUORRA_BINARY;
    // The interpreter runs as a process of its own and knows nothing of the installer's drive map.
    // These variables give it the same host folders for A:, C: and D:. They must be set before the
    // platform is first used.
    for (const char letter : {'A', 'C', 'D'})
      extraEnvironment["QUORRA_DRIVE_" + std::string(1, letter)] = Host(std::string(1, letter));
    for (const auto& entry : std::filesystem::directory_iterator(QUORRA_DIST_DIR))
      std::filesystem::copy_file(entry.path(), Host("A/" + entry.path().filename().string()));
  }
  // The optional is read without a check, so the name must belong to exactly one file in A.
  std::string DistFile(const std::string& name) const { return *File("A/" + name); }
};

TEST_F(InstallerRealCopies, TheDistributionArrivesWholeAndTheProgramCanRun) {
  Answer("C:\\UM", "", "y");
  EXPECT_EQ(RunProgram(), 0);
  // Contents are read in binary and compared with the source in A, so a changed line end or a cut
  // at a Ctrl-Z byte would show.
  for (const std::string& name : DIST_FILES) EXPECT_EQ(File("C/UM/" + name), DistFile(name)) << name;
  struct stat info {};
  // The host path is used with its case as written, so on a case-sensitive host this also requires
  // the installed name to be in upper case.
  ASSERT_EQ(stat(Host("C/UM/QUORRAX.EXE").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u) << "the installed program can be started";
}

TEST_F(InstallerRealCopies, AnOldMenuIsKeptOrBackedUpAndNamesArriveWhole) {
  root.Write("A/READ ME.TXT", "blanks in the name\r\n");
  root.Write("C/UM/MENU.DAT", "OLD MENU\r\n");
  root.Write("C/UM/MENU.BKU", "OLD BACKUP\r\n");
  root.Write("D/MENU.DAT", "OLD MENU ON D\r\n");
  Answer("C:\\UM", "", "n");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("C/UM/MENU.DAT"), "OLD MENU\r\n");
  EXPECT_EQ(File("C/UM/MENU.BKU"), "OLD BACKUP\r\n");
  EXPECT_EQ(File("C/UM/QUORRAX.HLP"), DistFile("QUORRAX.HLP"));
  EXPECT_EQ(File("C/UM/READ ME.TXT"), "blanks in the name\r\n");
  // A copy command that lost its quotes would break the name at the blank and could leave a file
  // called READ.
  EXPECT_EQ(Spellings("C/UM/READ"), 0);

  NewRun();
  Answer("", "", "n");  // C:\ has no old menu; the one on D: is not touched
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("C/MENU.DAT"), DistFile("MENU.DAT"));
  EXPECT_EQ(Spellings("C/MENU.BKU"), 0);
  EXPECT_EQ(File("D/MENU.DAT"), "OLD MENU ON D\r\n");

  // The third run goes to the root of D:, where the menu prepared at the start still lies without
  // a backup. It must now be renamed and the distribution's menu put in its place.
  NewRun();
  Answer("D:\\", "", "n");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(File("D/MENU.BKU"), "OLD MENU ON D\r\n");
  EXPECT_EQ(File("D/MENU.DAT"), DistFile("MENU.DAT"));
}

}  // namespace
}  // namespace installer

namespace installer {
namespace {

// The panel of row 25 answers the mouse: [ENTER] is Enter in every question, F2=ABORT ends the
// installation as F2 does, F1=HELP shows the help.
TEST(InstallerMouse, ThePanelsKeysTakeAClickAsTheirKey) {
  // The row of the panel, and one column inside each of its three labels.
  constexpr int PANEL = 25, HELP = 10, ABORT = 22, ENTER = 60;
  {
    SCOPED_TRACE("[ENTER] for every answer");
    InstallerWorld w;
    w.WriteDistribution();
    w.Type("C:\\UM");
    // The destination is typed without an Enter, so the click has to finish the field with the
    // text typed so far.
    w.P().device.keys.Click(PANEL, ENTER);
    w.P().device.keys.Click(PANEL, ENTER);  // the distribution folder offered
    w.Type("y");
    w.P().device.keys.Click(PANEL, ENTER);
    w.P().device.keys.Click(PANEL, 2);  // the panel's frame: nothing
    w.P().device.keys.Click(PANEL, ENTER);  // the completion screen
    EXPECT_EQ(w.RunProgram(), 0);
    EXPECT_EQ(w.File("C/X.BAT"), XBat("C:", "C:\\UM"));
    EXPECT_EQ(w.File("C/AUTOEXEC.BAT"), std::optional<std::string>("CALL X\r\n"));
  }
  {
    SCOPED_TRACE("F2=ABORT at the first question");
    InstallerWorld w;
    w.WriteDistribution();
    w.P().device.keys.Click(PANEL, ABORT);
    // These keys would install to C:\UM if the click were ignored. With the click taken as F2 they
    // are left unread, and no X.BAT may appear.
    w.Type("C:\\UM\r");
    EXPECT_EQ(w.RunProgram(), 0);
    EXPECT_EQ(w.File("C/X.BAT"), std::nullopt);
  }
  {
    SCOPED_TRACE("F1=HELP at the first question");
    InstallerWorld w;
    w.WriteDistribution();
    // As with the F1 key, the answer typed after the click is finished first and dropped, and then
    // the help stays up until the script ends.
    w.P().device.keys.Click(PANEL, HELP);
    w.Type("D:\\FIRST\r");
    EXPECT_EQ(w.RunProgram(), STOPPED_BY_SCRIPT);
    ExpectHelpScreen(w);
  }
}

}  // namespace
}  // namespace installer
