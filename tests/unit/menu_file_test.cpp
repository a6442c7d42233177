// MENU.DAT: splitting a line into fields, loading (where the file is, upper-case titles and
// commands as written, the 60-line limit, line ends), writing byte for byte, and a failing write
// that leaves the old file whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/core/pages.h"
#include "menu/core/startup.h"
#include "menu/data/menu_file.h"
#include "menu/screens/main_screen.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using Fields = std::vector<std::string>;

// The fields of an entry up to its last non-empty one.
Fields Trimmed(const MenuEntry& entry) {
  // An entry has a fixed number of fields. Dropping the empty ones at the end lets a case list
  // just what it expects, while an empty field in the middle still counts.
  Fields fields(entry.begin(), entry.end());
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

// A comma ends a field only when the field already holds something. In ",,," the first comma opens
// field one, the second ends it and the third opens field two, which gives two fields of one comma
// each.
TEST(SplitMenuLine, FieldsAreSeparatedBySingleCommas) {
  struct Case {
    const char* line;
    Fields fields;
  };
  // An entry holds ten fields, the title and nine commands; what the line has beyond them is
  // dropped, not joined to the last.
  for (const Case& c : {
           Case{"EDITOR      ,CD \\DOCS,EDIT,X", {"EDITOR      ", "CD \\DOCS", "EDIT", "X"}},
           Case{"A", {"A"}},
           Case{"", {}},
           Case{"A,,B", {"A", ",B"}},      // a comma at a field's start belongs to the field
           Case{",A", {",A"}},             // so this whole line is the title
           Case{"A,,", {"A", ","}},
           Case{",,,", {",", ","}},
           Case{"A,B,", {"A", "B"}},       // nothing after the last comma: no field
           Case{" A , B ", {" A ", " B "}},  // blanks belong to the fields
           Case{"T,1,2,3,4,5,6,7,8,9", {"T", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
           Case{"T,1,2,3,4,5,6,7,8,9,10,11,12", {"T", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
           Case{"T,1,2,3,4,5,6,7,8,9,", {"T", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
           Case{"lower,case", {"lower", "case"}},  // upper case is the loader's business
       }) {
    EXPECT_EQ(Trimmed(SplitMenuLine(c.line)), c.fields) << '"' << c.line << '"';
  }
}

TEST(UpperCase, AsciiLettersOnly) {
  EXPECT_EQ(UpperCase("cd \\games, Edit-x 1z"), "CD \\GAMES, EDIT-X 1Z");
  EXPECT_EQ(UpperCase("\x84\x94\x81"), "\x84\x94\x81") << "code page 437 letters stay as they are";
}

class MenuFileTest : public MenuScenario {
 protected:
  // The current directory is WORK and the home directory UM, both without a menu file, so each
  // test decides where one is found. A test that resets the state loses homeDir and has to set it
  // again if it needs it.
  MenuFileTest() {
    state.homeDir = "C:\\UM\\";
    std::filesystem::create_directories(std::filesystem::path(drive.Path()) / "UM");
    GoTo("WORK");
  }
  void Load() { LoadMenuFile(state, P().Get()); }
  void Write() { WriteMenuFile(state, P().Get()); }
  // Reads through entryCount, so rows of the table past the count are not seen. Entries and fields
  // are numbered from 1.
  std::vector<Fields> Loaded() const {
    std::vector<Fields> entries;
    for (int e = 1; e <= state.entryCount; ++e) {
      Fields fields;
      for (int f = 1; f <= FIELDS_PER_ENTRY; ++f) fields.push_back(state.menuTable.At(e, f));
      while (!fields.empty() && fields.back().empty()) fields.pop_back();
      entries.push_back(fields);
    }
    return entries;
  }
  // Sets every field of the given entries, emptying those not listed, so that nothing of an
  // earlier load is left in them. Rows after the last entry keep what they held; the count hides
  // them.
  void SetEntries(const std::vector<Fields>& entries) {
    for (std::size_t e = 0; e < entries.size(); ++e)
      for (std::size_t f = 0; f < FIELDS_PER_ENTRY; ++f)
        state.menuTable.At(static_cast<int>(e) + 1, static_cast<int>(f) + 1) =
            f < entries[e].size() ? entries[e][f] : std::string();
    state.entryCount = static_cast<int>(entries.size());
  }
  // The names in a folder of the drive.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(drive.Path()) / folder))
      names.push_back(item.path().filename().string());
    // The file system gives the names in no fixed order, so they are sorted to compare with a
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  MenuState state;
};

TEST_F(MenuFileTest, LinesBecomeEntries) {
  std::string seventy;
  for (int i = 1; i <= 70; ++i) seventy += "LINE " + std::to_string(i) + ",CMD " + std::to_string(i) + "\r\n";
  std::vector<Fields> first60;
  // Built apart from the 70 lines of the file, as the entries that may remain of them.
  for (int i = 1; i <= 60; ++i) first60.push_back({"LINE " + std::to_string(i), "CMD " + std::to_string(i)});
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Fields> entries;
  };
  // CR LF counts as one line end, and so does either character alone. An empty line between others
  // makes an entry, but the end of the last line does not start a further one: "A\r\n\r\nC\r\n" is
  // three entries, not four.
  for (const Case& c : {
           Case{"empty file", "", {}},
           Case{"lower case", "games,cd \\games\r\n", {{"GAMES", "cd \\games"}}},
           Case{"last line without an end", "A,ONE\r\nB,TWO", {{"A", "ONE"}, {"B", "TWO"}}},
           Case{"lone carriage returns and line feeds", "A\rB\nC\r\nD\r\n", {{"A"}, {"B"}, {"C"}, {"D"}}},
           Case{"an empty line counts as an entry", "A\r\n\r\nC\r\n", {{"A"}, {}, {"C"}}},
           Case{"Ctrl-Z ends the data", "A\r\nB\r\n\x1a", {{"A"}, {"B"}}},
           Case{"twelve commas", "t,1,2,3,4,5,6,7,8,9,10,11,12\r\n", {{"T", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}},
           Case{"70 lines: the first 60", seventy, first60},
       }) {
    drive.Write("WORK/MENU.DAT", c.contents);
    state = MenuState{};
    // A wrong count on purpose: loading must replace it, even for an empty file, where it has to
    // become 0.
    state.entryCount = 99;
    Load();
    EXPECT_EQ(state.entryCount, static_cast<int>(c.entries.size())) << c.name;
    EXPECT_EQ(Loaded(), c.entries) << c.name;
    EXPECT_EQ(drive.Read("WORK/MENU.DAT"), c.contents) << c.name << ": reading leaves the file alone";
  }
}

// Host commands depend on case: only the title, which the pages show and the search compares,
// is made upper case.
TEST_F(MenuFileTest, HandWrittenTitlesBecomeUpperCaseWhileCommandsKeepTheirCase) {
  struct Case {
    const char* name;
    const char* line;
    Fields entry;
  };
  // The upper case is applied after the split, to the first field alone. In "t,,Run" the second
  // comma belongs to the command, so ",Run" keeps its case; in ",a,b" it belongs to the title,
  // which becomes ",A".
  for (const Case& c : {
           Case{"host commands", "Host Tools,ls /etc/hostname,grep Foo notes.txt,ECHO Hello,X",
                {"HOST TOOLS", "ls /etc/hostname", "grep Foo notes.txt", "ECHO Hello", "X"}},
           Case{"a lower-case return command", "games,cd \\games,x", {"GAMES", "cd \\games", "x"}},
           Case{"a title in upper case already", "EDIT -,Edit ReadMe.Txt", {"EDIT -", "Edit ReadMe.Txt"}},
           Case{"a comma at a command's start", "t,,Run", {"T", ",Run"}},
           Case{"a comma at the title's start", ",a,b", {",A", "b"}},
           Case{"blanks and digits stay", " mixed 1 , Cd Dir ", {" MIXED 1 ", " Cd Dir "}},
           Case{"twelve fields in lower case", "t,a,b,c,d,e,f,g,h,i,j,k",
                {"T", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
       }) {
    drive.Write("WORK/MENU.DAT", std::string(c.line) + "\r\n");
    state = MenuState{};
    Load();
    EXPECT_EQ(Loaded(), std::vector<Fields>{c.entry}) << c.name;
  }
}

TEST_F(MenuFileTest, TheCurrentDirectoryComesFirstThenTheHomeDirectory) {
  // Both directories have a file with different contents, so the entries loaded tell which one was
  // read.
  drive.Write("WORK/MENU.DAT", "HERE,CD \\HERE\r\n");
  drive.Write("UM/MENU.DAT", "HOME,CD \\HOME\r\n");
  Load();
  EXPECT_EQ(Loaded(), (std::vector<Fields>{{"HERE", "CD \\HERE"}}));
  SetEntries({{"NEW         ", "GO"}});
  Write();
  EXPECT_EQ(drive.Read("WORK/MENU.DAT"), "NEW         ,GO\r\n") << "the editors rewrite the file that was read";
  EXPECT_EQ(drive.Read("UM/MENU.DAT"), "HOME,CD \\HOME\r\n");

  // With the current directory's file gone, both the load and the write have to turn to the home
  // directory.
  std::filesystem::remove(std::filesystem::path(drive.Path()) / "WORK/MENU.DAT");
  // The fresh state has no home directory, so it is given again before the load needs it.
  state = MenuState{};
  state.homeDir = "C:\\UM\\";
  Load();
  EXPECT_EQ(Loaded(), (std::vector<Fields>{{"HOME", "CD \\HOME"}}));
  SetEntries({{"OTHER       "}});
  Write();
  EXPECT_EQ(Names("UM"), (std::vector<std::string>{"MENU.DAT"})) << "the home file is rewritten, not joined by a second";
  EXPECT_EQ(drive.Read("UM/MENU.DAT"), "OTHER       \r\n");
  // The write must not start a file in the current directory either, since that one would hide the
  // home file from then on.
  EXPECT_EQ(Names("WORK"), std::vector<std::string>{});
}

TEST_F(MenuFileTest, TheNameIsMatchedWithoutRegardToCase) {
  // The home directory has a file too, so a search that missed this spelling would load "HOME"
  // instead.
  drive.Write("WORK/Menu.Dat", "MIXED\r\n");
  drive.Write("UM/MENU.DAT", "HOME\r\n");
  Load();
  EXPECT_EQ(Loaded(), (std::vector<Fields>{{"MIXED"}}));
  SetEntries({{"WRITTEN     "}});
  Write();
  // The rewrite keeps the name as it was spelled. On a host that tells upper from lower case, a
  // write to "MENU.DAT" would show here as a second file.
  EXPECT_EQ(Names("WORK"), (std::vector<std::string>{"Menu.Dat"}));
  EXPECT_EQ(drive.Read("WORK/Menu.Dat"), "WRITTEN     \r\n");
}

TEST_F(MenuFileTest, NoMenuFileAnywhereMakesAnEmptyOneInTheHomeDirectory) {
  // Loading does not fail without a file: it creates an empty one and leaves no entries.
  Load();
  EXPECT_EQ(state.entryCount, 0);
  EXPECT_EQ(Names("UM"), (std::vector<std::string>{"MENU.DAT"}));
  EXPECT_EQ(drive.Read("UM/MENU.DAT"), "");
  EXPECT_EQ(Names("WORK"), std::vector<std::string>{});

  state = MenuState{};  // no configuration: the home directory is the current one
  Load();
  EXPECT_EQ(state.entryCount, 0);
  EXPECT_EQ(Names("WORK"), (std::vector<std::string>{"MENU.DAT"}));
}

// Writes without loading first: the write looks for the file itself and falls back on the home
// directory in the same way as the load.
TEST_F(MenuFileTest, WritingWithNoMenuFileAnywhereMakesTheHomeDirectorysOne) {
  SetEntries({{"FIRST       ", "GO"}});
  Write();
  EXPECT_EQ(Names("UM"), (std::vector<std::string>{"MENU.DAT"}));
  EXPECT_EQ(drive.Read("UM/MENU.DAT"), "FIRST       ,GO\r\n");
  EXPECT_EQ(Names("WORK"), std::vector<std::string>{});
}

// Neither directory offers a file, so the load tries to create one in the home directory, and that
// error has to reach the caller instead of passing for an empty menu.
TEST_F(MenuFileTest, AHomeDirectoryThatDoesNotExistIsARunTimeError) {
  state.homeDir = "C:\\NOPE\\";
  try {
    Load();
    // Returns from the test at once, so the catch below is reached by a thrown error alone.
    FAIL() << "no error";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::err::PATH_NOT_FOUND);
  }
}

TEST_F(MenuFileTest, WritingGivesOneLinePerEntryByteForByte) {
  struct Case {
    const char* name;
    std::vector<Fields> entries;
    const char* contents;
  };
  // Empty commands close up: with "B" in field 3 and "J" in field 10 the line is "T,B,J", and the
  // next load finds them in fields 2 and 3. An entry without a title is skipped together with its
  // commands, so "LOST?" is not written.
  for (const Case& c : {
           Case{"empty table", {}, ""},
           Case{"title filled to 12, three commands",
                {{"EDITOR      ", "CD \\DOCS", "EDIT", "X"}},
                "EDITOR      ,CD \\DOCS,EDIT,X\r\n"},
           Case{"empty command fields are left out", {{"T", "", "B", "", "", "", "", "", "", "J"}}, "T,B,J\r\n"},
           Case{"all nine commands",
                {{"NINE", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
                "NINE,1,2,3,4,5,6,7,8,9\r\n"},
           Case{"blanks kept as they are", {{" A  ", " CD \\ "}, {"B"}}, " A  , CD \\ \r\nB\r\n"},
           Case{"an empty title is skipped, the rest written",
                {{"A           ", "ONE"}, {"", "LOST?"}, {"C           ", "THREE"}},
                "A           ,ONE\r\nC           ,THREE\r\n"},
       }) {
    // Old contents lie there first, so a case also fails if the new lines were added to them; for
    // the empty table the file must end up with no bytes.
    drive.Write("WORK/MENU.DAT", "OLD CONTENTS\r\n");
    state = MenuState{};
    state.homeDir = "C:\\UM\\";
    SetEntries(c.entries);
    Write();
    EXPECT_EQ(drive.Read("WORK/MENU.DAT"), c.contents) << c.name;
    EXPECT_EQ(Names("WORK"), (std::vector<std::string>{"MENU.DAT"})) << c.name << ": nothing left beside it";
    // File number 1 must be free again after the write.
    EXPECT_FALSE(P().dos.IsOpen(1)) << c.name;
  }
}

// Loads and writes with no drawing in between, so the titles come back just as the file had them,
// without being filled.
TEST_F(MenuFileTest, LoadingThenRewritingKeepsWhatTheTableHolds) {
  std::string seventy;
  std::string sixty;
  for (int i = 1; i <= 70; ++i) {
    const std::string line = "ENTRY " + std::to_string(i) + "     ,RUN";
    seventy += line + "\r\n";
    if (i <= 60) sixty += line + "\r\n";
  }
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // An empty line loads as an entry with an empty title, and the write skips such entries, so the
  // line goes but "C" after it stays.
  for (const Case& c : {
           Case{"70 lines keep their first 60", seventy, sixty},
           Case{"what lies after the tenth field is lost",
                "T           ,1,2,3,4,5,6,7,8,9,10,11,12\r\n",
                "T           ,1,2,3,4,5,6,7,8,9\r\n"},
           Case{"an empty line in the middle no longer loses what follows",
                "A           \r\n\r\nC           ,GO\r\n",
                "A           \r\nC           ,GO\r\n"},
           Case{"lone line ends become CR LF", "A           \nB           \r", "A           \r\nB           \r\n"},
       }) {
    drive.Write("WORK/MENU.DAT", c.before);
    state = MenuState{};
    Load();
    Write();
    EXPECT_EQ(drive.Read("WORK/MENU.DAT"), c.after) << c.name;
  }
}

// The titles are filled to 12 characters when the pages are first drawn; the rewrite keeps them.
TEST_F(MenuFileTest, AHandWrittenLineComesBackWithItsTitleUpperCaseAndFilledAndItsCommandsAsWritten) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  // "GAMES" gets seven blanks to make 12 characters. "A VERY LONG TITLE" has 17 and comes back
  // uncut: filling adds blanks but does not shorten.
  for (const Case& c : {
           Case{"lower case", "games,cd \\games\r\n", "GAMES       ,cd \\games\r\n"},
           Case{"mixed case", "Tools,ls /etc/hostname,grep Foo notes.txt,ECHO Hello,x\r\n",
                "TOOLS       ,ls /etc/hostname,grep Foo notes.txt,ECHO Hello,x\r\n"},
           Case{"a long title", "a very long title,Run It\r\nB,b\r\n",
                "A VERY LONG TITLE,Run It\r\nB           ,b\r\n"},
       }) {
    drive.Write("WORK/MENU.DAT", c.before);
    state = MenuState{};
    state.highlightFore = HIGHLIGHT_FORE;
    state.highlightBack = HIGHLIGHT_BACK;
    Load();
    DrawMainScreen(P().Get());
    // This step fills the titles in the state itself, so it has to come between the load and the
    // write. Without it the first case would be written as "GAMES,cd \games".
    DrawMenuPages(state, P().Get());
    Write();
    EXPECT_EQ(drive.Read("WORK/MENU.DAT"), c.after) << c.name;
  }
}

TEST_F(MenuFileTest, AFailingWriteLeavesTheOldFileWhole) {
  const std::string old = "KEEP ME     ,CD \\KEEP\r\nAND ME\r\n";
  drive.Write("WORK/MENU.DAT", old);
  // Just the file is made read-only, not its folder. On a POSIX host the folder's rights decide
  // whether a file may be renamed over another, so the refusal has to come from the old file's own
  // mode.
  ASSERT_EQ(chmod((std::filesystem::path(drive.Path()) / "WORK/MENU.DAT").c_str(), 0444), 0);
  // Reading is still allowed, so the failure expected below belongs to the write.
  Load();
  SetEntries({{"NEW         ", "X"}});
  try {
    Write();
    FAIL() << "writing a read-only file succeeded";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::err::ACCESS_DENIED);
  }
  EXPECT_EQ(drive.Read("WORK/MENU.DAT"), old);
  EXPECT_EQ(Names("WORK"), (std::vector<std::string>{"MENU.DAT"})) << "no half-written file left beside it";
  // The file number must be released on the failing path too, or a later open under it would find
  // it in use.
  EXPECT_FALSE(P().dos.IsOpen(1));
}

}  // namespace
}  // namespace menu
