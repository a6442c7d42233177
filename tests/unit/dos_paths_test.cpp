// Drive map, DOS path parsing and resolution, the current drive and the current directory of
// each drive, on real temporary folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/headless/headless.h"

namespace platform {
namespace {

// Asks the host afresh at each call. The working directory belongs to the whole process, so a test
// that moves it must put it back or later tests start elsewhere.
std::string WorkingDirectory() { return std::filesystem::current_path().string(); }

// ---- Parsing ----

struct ParseCase {
  const char* text;
  // 0 when the text names no drive; otherwise the letter in upper case, so "c:foo" expects 'C'.
  char drive;
  bool absolute;
  std::vector<std::string> parts;
  // Set only when a separator closes a component. The root itself, "\\" or "C:\\", counts as
  // absolute and leaves this false.
  bool trailing;
};

// Parsing looks at the text alone and keeps "." and ".." as components. For example "a/b\\c\\"
// takes both kinds of separator and gives a, b, c with a closing separator, while "1:X" stays one
// component because a digit is no drive letter.
TEST(ParseDosPath, TakesDriveRootComponentsAndClosingSeparatorApart) {
  const ParseCase cases[] = {
      {"C:\\UM\\DOCS", 'C', true, {"UM", "DOCS"}, false},
      {"c:foo", 'C', false, {"foo"}, false},
      {"C:", 'C', false, {}, false},
      {"\\", 0, true, {}, false},
      {"C:\\", 'C', true, {}, false},
      {"a/b\\c\\", 0, false, {"a", "b", "c"}, true},
      {"..\\X.TXT", 0, false, {"..", "X.TXT"}, false},
      {".", 0, false, {"."}, false},
      {"", 0, false, {}, false},
      {"1:X", 0, false, {"1:X"}, false},
  };
  for (const ParseCase& c : cases) {
    const DosPath path = ParseDosPath(c.text);
    EXPECT_EQ(path.drive, c.drive) << c.text;
    EXPECT_EQ(path.absolute, c.absolute) << c.text;
    EXPECT_EQ(path.parts, c.parts) << c.text;
    EXPECT_EQ(path.trailingSeparator, c.trailing) << c.text;
  }
}

TEST(HasForbiddenCharacter, RefusesWhatDosForbidsAndWildcardsOutsidePatterns) {
  for (const char* bad : {"A*", "A?", "A<B", "A>B", "A|B", "A\"B", "A\rB", "A\x1F"}) {
    EXPECT_TRUE(HasForbiddenCharacter(bad)) << bad;
  }
  // The length is given because a plain C string would end at the zero byte, and the check would
  // see only "A".
  EXPECT_TRUE(HasForbiddenCharacter(std::string_view("A\0B", 3)));
  // The byte \xE1 is negative where char is signed, so a plain "less than blank" test for control
  // characters would wrongly refuse it.
  for (const char* good : {"MENU.DAT", "Long name with blanks.text", "A-B_C~1", "\xE1"}) {
    EXPECT_FALSE(HasForbiddenCharacter(good)) << good;
  }
  // The second argument lets "*" and "?" through and nothing more: "<" is still refused in a
  // pattern.
  EXPECT_FALSE(HasForbiddenCharacter("*.T?T", true));
  EXPECT_TRUE(HasForbiddenCharacter("*.<", true));
}

// ---- Drive map ----

class DriveMapTest : public ::testing::Test {
 protected:
  // The destructor body runs before the members are destroyed, so the process has left the
  // temporary folder by the time temp goes.
  ~DriveMapTest() override { std::filesystem::current_path(savedCwd_); }
  TempFolder temp;

 private:
  // Initialised while the fixture is built, before a test body can change the directory.
  std::string savedCwd_ = WorkingDirectory();
};

TEST_F(DriveMapTest, MapsLettersFromTheEnvironmentToCanonicalFolders) {
  std::filesystem::create_directories(temp.Path() + "/real/c");
  std::filesystem::create_directories(temp.Path() + "/d");
  std::filesystem::create_symlink(temp.Path() + "/real/c", temp.Path() + "/link");
  // Must come before the map is built, because the value "d" below is relative and is resolved
  // against this folder.
  std::filesystem::current_path(temp.Path());
  const DriveMap map = DriveMap::FromEnvironment(Environment({
      {"QUORRA_DRIVE_C", temp.Path() + "/link/"},
      {"QUORRA_DRIVE_d", "d"},  // relative to the working directory
      {"QUORRA_DRIVE_", "/ignored"},
      {"QUORRA_DRIVE_CC", "/ignored"},
      {"QUORRA_DRIVE_E", ""},
  }));
  // Only C and d count: a name with no letter, a name with two letters and an empty value each map
  // nothing.
  EXPECT_EQ(map.Drives().size(), 2u);
  // The link is followed to its target and the closing slash is dropped, so the stored folder is
  // the canonical one.
  EXPECT_EQ(map.Folder('C'), temp.Path() + "/real/c");
  EXPECT_EQ(map.Folder('c'), temp.Path() + "/real/c");
  EXPECT_EQ(map.Folder('D'), temp.Path() + "/d");
  EXPECT_EQ(map.Folder('E'), std::nullopt);
}

TEST_F(DriveMapTest, WithNoDriveSetCIsCreatedUnderTheDataHome) {
  const DriveMap xdg = DriveMap::FromEnvironment(Environment({{"XDG_DATA_HOME", temp.Path() + "/xdg"},
                                                              {"HOME", temp.Path() + "/home"}}));
  EXPECT_EQ(xdg.Folder('C'), temp.Path() + "/xdg/quorra/C");
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "/xdg/quorra/C"));
  // The default C: is the only drive, because no drive variable was set.
  EXPECT_EQ(xdg.Drives().size(), 1u);

  // An unset or relative XDG_DATA_HOME: ~/.local/share.
  for (const Environment& env : {Environment({{"HOME", temp.Path() + "/home"}}),
                                 Environment({{"HOME", temp.Path() + "/home"}, {"XDG_DATA_HOME", "rel"}})}) {
    // Building the map is what creates the default folder. Both environments must lead to the same
    // place, since a relative XDG_DATA_HOME is treated as if it were unset.
    const DriveMap home = DriveMap::FromEnvironment(env);
    EXPECT_EQ(home.Folder('C'), temp.Path() + "/home/.local/share/quorra/C");
  }
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "/home/.local/share/quorra/C"));
}

// Another mapped drive (the distribution folder as A:, a data drive D:) does not take C: away.
TEST_F(DriveMapTest, CIsTheDefaultFolderWheneverItIsNotMappedItself) {
  std::filesystem::create_directories(temp.Path() + "/dist");
  // An empty QUORRA_DRIVE_C counts as not mapped, so C: falls back to the folder under the data
  // home although A: is set.
  const DriveMap map = DriveMap::FromEnvironment(Environment({{"XDG_DATA_HOME", temp.Path() + "/xdg"},
                                                              {"QUORRA_DRIVE_A", temp.Path() + "/dist"},
                                                              {"QUORRA_DRIVE_C", ""}}));
  EXPECT_EQ(map.Folder('A'), temp.Path() + "/dist");
  EXPECT_EQ(map.Folder('C'), temp.Path() + "/xdg/quorra/C");
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "/xdg/quorra/C"));
  // What a child is given: every drive, the default one too.
  EXPECT_EQ(map.Variables(), (std::map<std::string, std::string>{{"QUORRA_DRIVE_A", temp.Path() + "/dist"},
                                                                 {"QUORRA_DRIVE_C", temp.Path() + "/xdg/quorra/C"}}));
  // Round trip: a child that builds its map from these variables must get the same drives,
  // including the default C: that the parent never had as a variable.
  EXPECT_EQ(DriveMap::FromEnvironment(Environment(map.Variables())).Drives(), map.Drives());
}

TEST_F(DriveMapTest, AMappedFolderThatIsNotThereIsMadeOnlyWhenAsked) {
  // Mapping a missing folder leaves the disk alone, unlike the default C: folder, which is created
  // along with the map.
  const DriveMap map = DriveMap::FromEnvironment(Environment({{"QUORRA_DRIVE_C", temp.Path() + "/dos/c"}}));
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/dos"));
  // Makes the missing parent too: neither "dos" nor "dos/c" existed before this call.
  EXPECT_TRUE(map.CreateFolder('C'));
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "/dos/c"));
  EXPECT_FALSE(map.CreateFolder('D'));  // not mapped
}

TEST_F(DriveMapTest, LocateFindsTheDeepestDriveHoldingAHostPath) {
  const std::string c = temp.Path() + "/c";
  // Builds the expected DOS path for a drive mapped to "/", where the whole host path becomes the
  // DOS path with its separators turned.
  const auto backslashed = [](std::string path) {
    for (char& ch : path) ch = ch == '/' ? '\\' : ch;
    return path;
  };
  // The three folders are nested: R: holds everything, C: lies inside it and D: inside C:. Several
  // drives therefore match one path, and the longest folder has to win. The test creates none of
  // the folders under the temporary one, so Locate must also answer for paths that do not exist.
  DriveMap map;
  map.Map('C', c);
  map.Map('D', c + "/sub/d");
  map.Map('R', "/");
  struct LocateCase {
    std::string hostPath;
    char drive;
    std::string dosPath;
  };
  const LocateCase cases[] = {
      {c, 'C', "\\"},
      {c + "/", 'C', "\\"},
      {c + "/Um/Docs", 'C', "\\Um\\Docs"},
      {c + "/./Um/x/../Docs", 'C', "\\Um\\Docs"},
      {c + "/sub", 'C', "\\sub"},
      {c + "/sub/d", 'D', "\\"},
      {c + "/sub/d/Work", 'D', "\\Work"},
      {c + "c", 'R', backslashed(c + "c")},  // a name that only begins like C:'s folder
      {"/", 'R', "\\"},
  };
  for (const LocateCase& lc : cases) {
    const auto location = map.Locate(lc.hostPath);
    // Ends the test here if nothing was found, because the lines below read the optional's value.
    ASSERT_TRUE(location.has_value()) << lc.hostPath;
    EXPECT_EQ(location->drive, lc.drive) << lc.hostPath;
    EXPECT_EQ(location->dosPath, lc.dosPath) << lc.hostPath;
  }
  // Without R: no drive catches the rest, so a sibling that shares C:'s prefix, the parent of C:
  // and a relative path all have no location.
  DriveMap single;
  single.Map('C', c);
  EXPECT_FALSE(single.Locate(c + "c").has_value());
  EXPECT_FALSE(single.Locate(temp.Path()).has_value());
  EXPECT_FALSE(single.Locate("relative/path").has_value());
}

// ---- Resolution and current directories ----

// C: and D: are folders of a temporary folder; the program starts in C:\UM.
class DosPathsTest : public ::testing::Test {
 protected:
  // Runs after platform is built, so the Dos object is created while the process is still in
  // another folder. The tests can expect C:\UM only because the working directory is looked up
  // when it is asked for.
  DosPathsTest() { std::filesystem::current_path(c + "/Um"); }
  // Leaves the temporary tree before temp is destroyed, which happens after this body.
  ~DosPathsTest() override { std::filesystem::current_path(savedCwd_); }

  // Static and given the folder as an argument, because it runs while the members are still being
  // initialised.
  static std::string MakeTree(const TempFolder& temp) {
    temp.Write("C/Um/Docs/Readme.TXT", "readme");
    temp.Write("C/notes.txt", "notes");
    // These two names differ only in case, so the host file system has to be case-sensitive;
    // otherwise the second write would replace the first file.
    temp.Write("C/Case/ABC.txt", "upper");
    temp.Write("C/Case/abc.TXT", "lower");
    std::filesystem::create_directories(temp.Path() + "/D/Work");
    return temp.Path();
  }
  // Reads c and d, so it may be called only after both are initialised.
  DriveMap Drives() const {
    DriveMap map;
    map.Map('C', c);
    map.Map('D', d);
    return map;
  }

 private:
  std::string savedCwd_ = WorkingDirectory();

 protected:
  // The order of these members matters: each is initialised from the ones above it. The tree must
  // exist before its paths are used, and platform calls Drives(), which needs c and d.
  TempFolder temp;
  std::string root = MakeTree(temp);
  std::string c = root + "/C";
  std::string d = root + "/D";
  HeadlessPlatform platform{Drives()};
  Dos& dos = platform.dos;
};

// Existing entries come back in their host spelling and a missing last component in upper case.
// Surplus ".." stops at the root: from C:\UM, "..\\..\\..\\NOTES.TXT" still means C/notes.txt.
TEST_F(DosPathsTest, ResolvesDosPathsWithoutRegardToCase) {
  struct ResolveCase {
    const char* dosPath;
    std::string hostPath;  // relative to the temporary folder
    // 0 means success. The table expects 76 when a parent is missing or is a file, 68 for an
    // unmapped drive and 64 for a forbidden character. "\\NOPE\\A*" gives 64 and not 76, so the
    // bad name is reported ahead of the missing folder.
    int error;
  };
  const ResolveCase cases[] = {
      {"DOCS\\README.TXT", "C/Um/Docs/Readme.TXT", 0},
      {"\\UM\\DOCS\\readme.txt", "C/Um/Docs/Readme.TXT", 0},
      {"C:DOCS\\README.TXT", "C/Um/Docs/Readme.TXT", 0},
      {"c:/um/docs/readme.txt", "C/Um/Docs/Readme.TXT", 0},
      {"c:\\um\\docs\\New File.Txt", "C/Um/Docs/NEW FILE.TXT", 0},  // not there yet: upper case
      {"..\\NOTES.TXT", "C/notes.txt", 0},
      {"..\\..\\..\\NOTES.TXT", "C/notes.txt", 0},
      {"\\..\\NOTES.TXT", "C/notes.txt", 0},
      {"DOCS\\.\\..\\DOCS\\", "C/Um/Docs", 0},
      {".", "C/Um", 0},
      {"", "C/Um", 0},
      {"C:", "C/Um", 0},
      {"C:\\", "C", 0},
      {"D:WORK", "D/Work", 0},
      {"d:/work/", "D/Work", 0},
      {"D:", "D", 0},
      // An entry spelled exactly wins; else the first in name order.
      {"\\CASE\\abc.TXT", "C/Case/abc.TXT", 0},
      {"\\CASE\\ABC.txt", "C/Case/ABC.txt", 0},
      {"\\CASE\\Abc.Txt", "C/Case/ABC.txt", 0},
      {"\\NOPE\\FILE.TXT", "", 76},
      {"\\NOTES.TXT\\X", "", 76},
      {"E:\\X", "", 68},
      {"e:", "", 68},
      {"FILE*.TXT", "", 64},
      {"A?B", "", 64},
      {"\\NOPE\\A*", "", 64},
      {"A<B", "", 64},
      {"A>B", "", 64},
      {"A|B", "", 64},
      {"A\"B", "", 64},
      {"A\tB", "", 64},
  };
  for (const ResolveCase& rc : cases) {
    std::string host;
    EXPECT_EQ(ErrorOf([&] { host = dos.HostPath(rc.dosPath); }), rc.error) << rc.dosPath;
    // On an error host was never assigned, so there is no path to compare.
    if (rc.error == 0) {
      EXPECT_EQ(host, root + "/" + rc.hostPath) << rc.dosPath;
    }
  }
}

// The folders' names are read once and kept while the folders stay as they were: every change
// to a folder after that (a name added, removed, or spelled anew) shows at the next lookup.
TEST_F(DosPathsTest, ResolutionFollowsEveryChangeToAFolderWhoseNamesWereReadBefore) {
  // Sets a folder's modification time one minute back. The changes made later in the test then
  // surely give it a different time, even where the file system keeps coarse timestamps.
  const auto age = [](const std::string& folder) {
    // The first entry is the access time, which is left as it is; the second is the modification
    // time.
    const timespec longAgo[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), longAgo, 0), 0) << folder;
  };
  // Turns either outcome into one string, "error 76" or the host path without the temporary folder
  // and its slash, so both can be compared the same way.
  const auto resolved = [&](const char* dosPath) {
    std::string host;
    const int error = ErrorOf([&] { host = dos.HostPath(dosPath); });
    return error != 0 ? "error " + std::to_string(error) : host.substr(root.size() + 1);
  };
  // Comes after the fixture has written the tree, since adding a file renews the time of its
  // folder.
  for (const char* folder : {"/C", "/C/Case", "/C/Um", "/C/Um/Docs"}) age(root + folder);
  for (int pass = 0; pass < 2; ++pass) {  // the first reads the folders, the second uses what it read
    EXPECT_EQ(resolved("\\NOTES.TXT"), "C/notes.txt");
    EXPECT_EQ(resolved("\\CASE\\Abc.Txt"), "C/Case/ABC.txt");
    EXPECT_EQ(resolved("\\UM\\DOCS\\MISSING.TXT"), "C/Um/Docs/MISSING.TXT");
    EXPECT_EQ(resolved("\\NOPE\\X.TXT"), "error 76");
  }
  // One change for each lookup above: a new spelling, an exact match that beats the first in name
  // order, a file where there was none, and a folder where there was an error.
  std::filesystem::rename(c + "/notes.txt", c + "/Notes.Txt");
  temp.Write("C/Case/Abc.Txt", "exact");
  temp.Write("C/Um/Docs/missing.txt", "there now");
  std::filesystem::create_directory(c + "/Nope");
  EXPECT_EQ(resolved("\\NOTES.TXT"), "C/Notes.Txt");
  EXPECT_EQ(resolved("\\CASE\\Abc.Txt"), "C/Case/Abc.Txt");
  EXPECT_EQ(resolved("\\UM\\DOCS\\MISSING.TXT"), "C/Um/Docs/missing.txt");
  EXPECT_EQ(resolved("\\NOPE\\X.TXT"), "C/Nope/X.TXT");
  // These removals follow the last lookups closely and the folder is not aged in between, so a
  // second change soon after the first must show as well.
  std::filesystem::remove(c + "/Case/ABC.txt");
  std::filesystem::remove(c + "/Case/Abc.Txt");
  // With both other spellings gone, abc.TXT is the only entry left that matches.
  EXPECT_EQ(resolved("\\CASE\\ABC.TXT"), "C/Case/abc.TXT");
  // The search must see the same fresh names as path resolution does.
  EXPECT_EQ(dos.FindFirst("\\CASE\\*.*"), "abc.TXT");
  EXPECT_EQ(dos.FindNext(), "");
}

TEST_F(DosPathsTest, ErrorsCarryThePlaceOfTheFailingCall) {
  // Passed on explicitly so that the expected place is known; the error must carry this location,
  // not one inside the library.
  const std::source_location here = std::source_location::current();
  try {
    dos.HostPath("\\NOPE\\X", here);
    // Reached only if HostPath returns, so a missing exception cannot pass unnoticed.
    FAIL() << "no error";
  } catch (const DosError& error) {
    EXPECT_EQ(error.number, err::PATH_NOT_FOUND);
    EXPECT_EQ(error.where, PlaceCode(here));
  }
}

TEST_F(DosPathsTest, ADriveWhoseFolderIsMissingIsNotReady) {
  DriveMap map = Drives();
  // Mapped but never created. That is a different error from a letter with no mapping, which gives
  // INVALID_DRIVE.
  map.Map('E', root + "/gone");
  // A second Dos is needed because the fixture's own was built from a map without E:.
  Dos other(map, Environment{}, platform.console);
  EXPECT_EQ(ErrorOf([&] { other.HostPath("E:\\X"); }), err::DRIVE_NOT_READY);
  EXPECT_EQ(ErrorOf([&] { other.ChangeDrive('E'); }), err::DRIVE_NOT_READY);
}

TEST_F(DosPathsTest, CurrentDriveAndDirectoryFollowTheHostWorkingDirectory) {
  EXPECT_TRUE(dos.Located());
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\UM");
  EXPECT_EQ(dos.CurrentDirectory('c'), "C:\\UM");
  // A drive on which no directory has been chosen yet is at its root.
  EXPECT_EQ(dos.CurrentDirectory('D'), "D:\\");

  // The directory is changed behind the back of Dos, which must still report it, in upper case
  // whatever the host spelling.
  std::filesystem::current_path(c + "/Um/Docs");
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\UM\\DOCS");
  std::filesystem::current_path(c);
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\");
  std::filesystem::current_path(d + "/Work");
  EXPECT_EQ(dos.CurrentDrive(), 'D');
  EXPECT_EQ(dos.CurrentDirectory(), "D:\\WORK");

  // This folder holds both drives but lies on neither. There is then no current drive, so a path
  // without a letter cannot be resolved, while a full path with a drive still can.
  std::filesystem::current_path(root);
  EXPECT_FALSE(dos.Located());
  EXPECT_EQ(dos.CurrentDrive(), 0);
  EXPECT_EQ(dos.CurrentDirectory(), "");
  EXPECT_EQ(ErrorOf([&] { dos.HostPath("X.TXT"); }), err::INVALID_DRIVE);
  EXPECT_EQ(dos.HostPath("C:\\NOTES.TXT"), c + "/notes.txt");
}

TEST_F(DosPathsTest, EachDriveKeepsItsOwnCurrentDirectory) {
  // Another drive's directory changes without touching the host working directory.
  dos.ChangeDirectory("d:\\work");
  EXPECT_EQ(WorkingDirectory(), c + "/Um");
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\UM");
  EXPECT_EQ(dos.CurrentDirectory('D'), "D:\\WORK");
  // Starts from the remembered D:\WORK although C: is the current drive.
  EXPECT_EQ(dos.HostPath("D:PLAN.TXT"), d + "/Work/PLAN.TXT");

  // The current drive's directory is the host working directory.
  dos.ChangeDirectory("DOCS");
  EXPECT_EQ(WorkingDirectory(), c + "/Um/Docs");
  dos.ChangeDirectory("C:..");
  EXPECT_EQ(WorkingDirectory(), c + "/Um");

  // Changing drives goes to that drive's own directory, and the old drive keeps its own.
  dos.ChangeDrive('d');
  EXPECT_EQ(WorkingDirectory(), d + "/Work");
  EXPECT_EQ(dos.CurrentDirectory(), "D:\\WORK");
  EXPECT_EQ(dos.CurrentDirectory('C'), "C:\\UM");
  EXPECT_EQ(dos.HostPath("C:DOCS"), c + "/Um/Docs");
  // Changing to the drive that is already current must not move it to its root.
  dos.ChangeDrive('D');
  EXPECT_EQ(WorkingDirectory(), d + "/Work");
  // Acts on D:, the current drive here, and is remembered after the switch back to C:.
  dos.ChangeDirectory("\\");
  dos.ChangeDrive('C');
  EXPECT_EQ(WorkingDirectory(), c + "/Um");
  EXPECT_EQ(dos.CurrentDirectory('D'), "D:\\");
}

// A change to the directory the program is in does nothing; a name that is now another
// folder's (the old one renamed, a new one made under its name) leads to the new folder.
TEST_F(DosPathsTest, ChangingToTheCurrentDirectoryByItsNameGoesWhereTheNameNowLeads) {
  dos.ChangeDirectory("C:\\UM");
  EXPECT_EQ(WorkingDirectory(), c + "/Um");
  // The process stays in the same folder through a rename, so the host now reports it as "Before",
  // and the name "Um" is free for a new folder.
  std::filesystem::rename(c + "/Um", c + "/Before");
  std::filesystem::create_directory(c + "/Um");
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\BEFORE");
  dos.ChangeDirectory("C:\\UM");
  EXPECT_EQ(WorkingDirectory(), c + "/Um");
  // The inode numbers show that the process is really in the new folder and not merely in one
  // whose path reads the same.
  struct stat here {}, named {};
  ASSERT_EQ(stat(".", &here), 0);
  ASSERT_EQ(stat((c + "/Um").c_str(), &named), 0);
  EXPECT_EQ(here.st_ino, named.st_ino);
}

TEST_F(DosPathsTest, ChangeDirectoryAndDriveErrors) {
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDirectory("\\NOPE"); }), err::PATH_NOT_FOUND);
  // A file in the place of a folder gives the same error as a missing folder.
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDirectory("\\NOTES.TXT"); }), err::PATH_NOT_FOUND);
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDirectory("D:\\NOPE"); }), err::PATH_NOT_FOUND);
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDirectory("E:\\"); }), err::INVALID_DRIVE);
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDirectory("DO*"); }), err::BAD_NAME);
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDrive('E'); }), err::INVALID_DRIVE);
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDrive('1'); }), err::INVALID_DRIVE);
  EXPECT_EQ(ErrorOf([&] { dos.CurrentDirectory('E'); }), err::INVALID_DRIVE);
  // None of the failed calls may have moved either drive.
  EXPECT_EQ(WorkingDirectory(), c + "/Um");
  EXPECT_EQ(dos.CurrentDirectory('D'), "D:\\");
}

TEST_F(DosPathsTest, AFolderLinkLeadingOffEveryDriveIsRefusedAsCurrentDirectory) {
  std::filesystem::create_directories(root + "/outside");
  // The link's name lies on C:, but the folder it leads to lies outside both drives. Once inside,
  // the host would report a directory that no drive letter can express.
  std::filesystem::create_directory_symlink(root + "/outside", c + "/Um/Out");
  EXPECT_EQ(ErrorOf([&] { dos.ChangeDirectory("OUT"); }), err::PATH_NOT_FOUND);
  EXPECT_EQ(WorkingDirectory(), c + "/Um");
  // As a path it still leads there.
  EXPECT_EQ(dos.HostPath("OUT\\X.TXT"), c + "/Um/Out/X.TXT");
}

TEST_F(DosPathsTest, ADriveWhoseDirectoryHasGoneStartsAtItsRoot) {
  dos.ChangeDirectory("D:\\WORK");
  // Removed while C: is current, so D: still remembers a directory that no longer exists. The
  // change of drive then falls back to the root of D: and raises no error.
  std::filesystem::remove(d + "/Work");
  dos.ChangeDrive('D');
  EXPECT_EQ(WorkingDirectory(), d);
  EXPECT_EQ(dos.CurrentDirectory(), "D:\\");
}

}  // namespace
}  // namespace platform
