// DOS wildcard matching as a table, and find first / find next over real folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless.h"

namespace platform {
namespace {

TEST(WildcardMatch, MatchesNameAndExtensionSeparatelyWithoutRegardToCase) {
  struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const MatchCase cases[] = {
      {"*.*", "MENU.DAT", true},
      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},
      {"*.DAT", "menu.dat", true},
      {"*.DAT", "MENU.DATA", false},
      {"*.DAT", "DAT", false},
      {"*", "README", true},
      {"*", "MENU.DAT", false},  // no extension in the pattern: none in the name
      {"MENU.*", "menu", true},
      {"MENU.*", "MENUS.DAT", false},
      {"M*.D*", "MENU.DAT", true},
      {"*U.DAT", "MENU.DAT", true},
      {"*X*.DAT", "MENU.DAT", false},
      {"?ENU.DAT", "MENU.DAT", true},
      {"?ENU.DAT", "ENU.DAT", false},
      {"MEN?.DAT", "MEN.DAT", true},  // a "?" at the end of a part also matches nothing
      {"MENU????.D??", "MENU.D", true},
      {"M?NU.DAT", "MNU.DAT", false},  // but not inside it
      {"MENU.DA?", "MENU.DAT", true},
      {"MENU.DA?", "MENU.DATA", false},
      {"*.TAR.GZ", "backup.tar.gz", true},
      {"*.GZ", "backup.tar.gz", true},
      {"*.TAR", "backup.tar.gz", false},
      {"MENU.", "MENU", true},
      {"menu.dat", "MENU.DAT", true},
      {"MENU.DAT", "MENU.BAK", false},
      {"*A*A*A*", "BANANA", true},
      {"*A*A*A*A*", "BANANA", false},
      // A letter past ASCII matches its other case, and "?" is one character, not one byte.
      {"GRÜSSE.TXT", "grüsse.txt", true},
      {"?BUNG.TXT", "übung.txt", true},
      {"??.TXT", "日本.txt", true},
      {"?.TXT", "日本.txt", false},
      {"É*.*", "école.doc", true},
      {"*\xE9", "caf\xE9", true},  // a byte of no UTF-8 character matches itself
      {"*\xE9", "caf\xE8", false},
  };
  for (const MatchCase& mc : cases) {
    EXPECT_EQ(WildcardMatch(mc.pattern, mc.name), mc.matches) << mc.pattern << " " << mc.name;
  }
}

// C: holds files, a hidden file, folders and a link; the program runs in C:\.
class DosFindTest : public ::testing::Test {
 protected:
  DosFindTest() { std::filesystem::current_path(c); }
  ~DosFindTest() override { std::filesystem::current_path(savedCwd_); }

  static std::string MakeDrive(const TempFolder& temp) {
    for (const char* name : {"C/b.txt", "C/A.TXT", "C/c.dat", "C/noext", "C/README", "C/.hidden.txt",
                             "C/Sub/one.txt", "C/Sub/Two.TXT", "C/Empty/.keep"}) {
      temp.Write(name, "x");
    }
    std::filesystem::create_directories(temp.Path() + "/C/Folder.txt");
    std::filesystem::create_symlink("b.txt", temp.Path() + "/C/link.txt");
    std::filesystem::create_symlink("Sub", temp.Path() + "/C/linkdir.txt");
    return temp.Path() + "/C";
  }
  static DriveMap Drives(const std::string& c) {
    DriveMap map;
    map.Map('C', c);
    return map;
  }
  std::vector<std::string> FindAll(const std::string& pattern) {
    std::vector<std::string> names;
    for (std::string name = dos.FindFirst(pattern); !name.empty(); name = dos.FindNext()) {
      names.push_back(name);
      if (names.size() > 100) break;
    }
    return names;
  }

 private:
  std::string savedCwd_ = std::filesystem::current_path().string();

 protected:
  TempFolder temp;
  std::string c = MakeDrive(temp);
  HeadlessPlatform platform{Drives(c), Environment(std::map<std::string, std::string>{{"COMSPEC", "/bin/true"}})};
  Dos& dos = platform.dos;
};

using Names = std::vector<std::string>;

TEST_F(DosFindTest, FindsNormalFilesInNameOrder) {
  struct FindCase {
    const char* pattern;
    Names names;
  };
  const FindCase cases[] = {
      {"*.*", {"A.TXT", "README", "b.txt", "c.dat", "link.txt", "noext"}},
      {"*.TXT", {"A.TXT", "b.txt", "link.txt"}},
      {"?.txt", {"A.TXT", "b.txt"}},
      {"*", {"README", "noext"}},
      {"NOEXT", {"noext"}},  // no wildcards: that one file
      {"C:\\B.TXT", {"b.txt"}},
      {"NOPE.TXT", {}},
      {"FOLDER.TXT", {}},     // folders are not normal files
      {"LINKDIR.TXT", {}},
      {".hidden.txt", {}},    // nor are hidden ones
      {"?HIDDEN.TXT", {}},
      {"SUB\\*.TXT", {"Two.TXT", "one.txt"}},
      {"c:/sub/*.*", {"Two.TXT", "one.txt"}},
      {"EMPTY\\*.*", {}},
      // A pattern ending in ":" or "\" means "*.*".
      {"C:", {"A.TXT", "README", "b.txt", "c.dat", "link.txt", "noext"}},
      {"\\", {"A.TXT", "README", "b.txt", "c.dat", "link.txt", "noext"}},
      {"SUB\\", {"Two.TXT", "one.txt"}},
      {"SUB\\..", {"A.TXT", "README", "b.txt", "c.dat", "link.txt", "noext"}},
      // A missing folder finds nothing, without an error.
      {"NOPE\\*.*", {}},
      {"NOPE\\DEEPER\\X.TXT", {}},
      {"README\\*.*", {}},
      {"", {}},
  };
  for (const FindCase& fc : cases) EXPECT_EQ(FindAll(fc.pattern), fc.names) << fc.pattern;
}

TEST_F(DosFindTest, CaseVariantsOfOneNameGiveTheFileThePathMeans) {
  temp.Write("C/Sub/ONE.TXT", "y");
  EXPECT_EQ(FindAll("SUB\\ONE.TXT"), Names{"ONE.TXT"});
  EXPECT_EQ(FindAll("SUB\\one.txt"), Names{"one.txt"});
  EXPECT_EQ(FindAll("SUB\\One.Txt"), Names{"ONE.TXT"});
  EXPECT_EQ(FindAll("SUB\\O*.TXT"), (Names{"ONE.TXT", "one.txt"}));
  temp.Write("C/Sub/One.txt", "z");
  temp.Write("C/Sub/Übung.txt", "");
  temp.Write("C/Sub/ÜBUNG.TXT", "");
  for (const char* asked : {"SUB\\one.TXT", "SUB\\ONE.txt", "sub\\oNe.TxT"}) EXPECT_EQ(FindAll(asked), Names{"ONE.TXT"}) << asked;
  EXPECT_EQ(FindAll("SUB\\One.txt"), Names{"One.txt"});
  EXPECT_EQ(FindAll("SUB\\übung.txt"), Names{"ÜBUNG.TXT"});
  EXPECT_EQ(FindAll("SUB\\Übung.txt"), Names{"Übung.txt"});
}

TEST_F(DosFindTest, FindNextContinuesTheLastSearchAlsoAfterAChildCommand) {
  EXPECT_EQ(dos.FindNext(), "");
  EXPECT_EQ(dos.FindFirst("*.TXT"), "A.TXT");
  EXPECT_EQ(dos.FindNext(), "b.txt");
  dos.RunCommand("DIR");
  EXPECT_EQ(dos.FindNext(), "link.txt");
  EXPECT_EQ(dos.FindNext(), "");
  EXPECT_EQ(dos.FindNext(), "");
  // A new search starts over; one that finds nothing ends the old one.
  EXPECT_EQ(dos.FindFirst("SUB\\*.*"), "Two.TXT");
  EXPECT_EQ(dos.FindFirst("*.XYZ"), "");
  EXPECT_EQ(dos.FindNext(), "");
}

TEST_F(DosFindTest, UnmappedDrivesAndBadNamesAreErrors) {
  EXPECT_EQ(ErrorOf([&] { dos.FindFirst("E:*.*"); }), err::INVALID_DRIVE);
  EXPECT_EQ(ErrorOf([&] { dos.FindFirst("A<B.TXT"); }), err::BAD_NAME);
  EXPECT_EQ(ErrorOf([&] { dos.FindFirst("S*\\*.TXT"); }), err::BAD_NAME);
  EXPECT_EQ(ErrorOf([&] { dos.FindFirst("\x01.TXT"); }), err::BAD_NAME);
}

}  // namespace
}  // namespace platform
