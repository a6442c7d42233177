// Make and remove directory, rename and delete, with their errors, on real temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/headless/headless.h"

namespace platform {
namespace {

// C: and D: are temporary folders; the program runs in C:\.
class DosDirsTest : public ::testing::Test {
 protected:
  // The members are ready before this body runs, so the old working directory is already saved and
  // the folder behind C: exists.
  DosDirsTest() { std::filesystem::current_path(c); }
  // This body runs before the members are destroyed, so the process has left the temporary folder
  // by the time temp goes.
  ~DosDirsTest() override { std::filesystem::current_path(savedCwd_); }

  // Static, and handed the folder as an argument, because it runs while the fixture's members are
  // still being initialised.
  static std::string MakeDrives(const TempFolder& temp) {
    temp.Write("C/Old.Txt", "old");
    temp.Write("C/Other.txt", "other");
    temp.Write("C/Locked.txt", "locked");
    // Write permission is taken away only after the contents are in place. The tests expect this
    // file to refuse deletion and replacement, but to accept a new name.
    chmod((temp.Path() + "/C/Locked.txt").c_str(), 0444);
    temp.Write("C/Full/inside.txt", "in");
    temp.Write("C/Hidden/.only", "");
    std::filesystem::create_directories(temp.Path() + "/C/Empty");
    std::filesystem::create_directories(temp.Path() + "/D");
    return temp.Path();
  }
  // E: is left unmapped on purpose of the cases that expect INVALID_DRIVE. The function reads c
  // and root, so both must be initialised before platform is.
  DriveMap Drives() const {
    DriveMap map;
    map.Map('C', c);
    map.Map('D', root + "/D");
    return map;
  }
  // Asks the host directly, past the DOS name matching, so on a case-sensitive file system the
  // exact spelling counts.
  bool Exists(const std::string& relative) const { return std::filesystem::exists(c + "/" + relative); }

 private:
  // Must be read before the constructor's body changes the working directory, which a member
  // initialiser guarantees.
  std::string savedCwd_ = std::filesystem::current_path().string();

 protected:
  // The order of these members matters: root is made from temp, c from root, platform from the
  // drives over both, and dos refers into platform.
  TempFolder temp;
  std::string root = MakeDrives(temp);
  std::string c = root + "/C";
  HeadlessPlatform platform{Drives()};
  Dos& dos = platform.dos;
};

TEST_F(DosDirsTest, MakeDirectory) {
  dos.MakeDirectory("New Folder");
  // The existing folder is found in any case and keeps its spelling, while the new last part is
  // made in upper case; a closing backslash is accepted.
  dos.MakeDirectory("empty\\Deeper\\");
  EXPECT_TRUE(std::filesystem::is_directory(c + "/NEW FOLDER"));
  EXPECT_TRUE(std::filesystem::is_directory(c + "/Empty/DEEPER"));

  struct MakeCase {
    const char* path;
    int error;
  };
  const MakeCase cases[] = {
      {"EMPTY", err::ACCESS_DENIED},  // existing, in any case
      {"old.txt", err::ACCESS_DENIED},  // a file of that name
      {"C:\\", err::ACCESS_DENIED},
      {"NOPE\\NEW", err::PATH_NOT_FOUND},
      {"E:\\NEW", err::INVALID_DRIVE},
      {"NEW*", err::BAD_NAME},
      {"", err::BAD_NAME},
      {"CON", err::ACCESS_DENIED},  // device names, in any case and with any extension
      {"nul", err::ACCESS_DENIED},
      {"Empty\\Lpt1.dir", err::ACCESS_DENIED},
      {"COM4", err::ACCESS_DENIED},
  };
  for (const MakeCase& mc : cases) EXPECT_EQ(ErrorOf([&] { dos.MakeDirectory(mc.path); }), mc.error) << mc.path;
  // A missing parent is an error and must not be created along the way.
  EXPECT_FALSE(Exists("NOPE"));
  for (const char* device : {"CON", "NUL", "Empty/LPT1.DIR", "COM4"}) EXPECT_FALSE(Exists(device)) << device;
  // Names that only begin like a device are names.
  dos.MakeDirectory("CONFIG");
  // COM4 was refused above and COM5 is accepted, so the device names end between the two.
  dos.MakeDirectory("COM5");
  EXPECT_TRUE(std::filesystem::is_directory(c + "/CONFIG"));
}

TEST_F(DosDirsTest, RemoveDirectory) {
  dos.RemoveDirectory("empty");
  EXPECT_FALSE(Exists("Empty"));

  // Makes "." stand for Full. The paths with a leading backslash start at the root and do not
  // depend on this.
  dos.ChangeDirectory("FULL");
  struct RemoveCase {
    const char* path;
    int error;
  };
  // A plain file counts as a path not found here, whereas MakeDirectory answers ACCESS_DENIED for
  // a name that a file holds.
  const RemoveCase cases[] = {
      {"\\FULL", err::ACCESS_DENIED},    // not empty; also the current directory
      {"\\HIDDEN", err::ACCESS_DENIED},  // a hidden file is still a file
      {".", err::ACCESS_DENIED},
      {"\\", err::ACCESS_DENIED},
      {"\\NOPE", err::PATH_NOT_FOUND},
      {"\\OLD.TXT", err::PATH_NOT_FOUND},
      {"\\NOPE\\DEEPER", err::PATH_NOT_FOUND},
      {"E:\\X", err::INVALID_DRIVE},
      {"\\F*", err::BAD_NAME},
  };
  for (const RemoveCase& rc : cases) EXPECT_EQ(ErrorOf([&] { dos.RemoveDirectory(rc.path); }), rc.error) << rc.path;
  EXPECT_TRUE(Exists("Full/inside.txt"));
  EXPECT_TRUE(Exists("Hidden/.only"));

  // The current directory cannot go, even when empty.
  std::filesystem::remove(c + "/Full/inside.txt");
  EXPECT_EQ(ErrorOf([&] { dos.RemoveDirectory("C:\\Full"); }), err::ACCESS_DENIED);
  // With the current directory back at the root the same folder can go, which shows that being
  // current was what held it.
  dos.ChangeDirectory("..");
  dos.RemoveDirectory("full\\");
  EXPECT_FALSE(Exists("Full"));
}

TEST_F(DosDirsTest, RenameMovesAndRespellsNames) {
  // The source is matched in any case, and the new name is stored in upper case however it is
  // typed.
  dos.Rename("old.txt", "Renamed.TXT");
  EXPECT_FALSE(Exists("Old.Txt"));
  EXPECT_EQ(temp.Read("C/RENAMED.TXT"), "old");

  // A folder in the new name moves the file there; the folder itself keeps its spelling, Full.
  dos.Rename("RENAMED.TXT", "FULL\\MOVED.TXT");
  EXPECT_EQ(temp.Read("C/Full/MOVED.TXT"), "old");

  // A folder may be renamed; so may a read-only file.
  dos.Rename("EMPTY", "Blank");
  EXPECT_TRUE(std::filesystem::is_directory(c + "/BLANK"));
  dos.Rename("LOCKED.TXT", "Still Locked.txt");
  EXPECT_EQ(temp.Read("C/STILL LOCKED.TXT"), "locked");

  // The same entry under a new spelling: only the case changes.
  dos.Rename("OTHER.TXT", "OTHER.TXT");
  // Both spellings are checked, because a case-sensitive host could hold the two side by side.
  EXPECT_TRUE(Exists("OTHER.TXT"));
  EXPECT_FALSE(Exists("Other.txt"));
}

TEST_F(DosDirsTest, RenameErrors) {
  struct RenameCase {
    const char* from;
    const char* to;
    int error;
  };
  // "Old.Txt" is exactly the stored spelling, so nothing would change and the call fails with
  // FILE_EXISTS; a name that differs in case, as OTHER.TXT does from Other.txt, is a respelling
  // and succeeds.
  const RenameCase cases[] = {
      {"MISSING.TXT", "NEW.TXT", err::FILE_NOT_FOUND},
      {"OLD.TXT", "other.TXT", err::FILE_EXISTS},
      {"OLD.TXT", "FULL", err::FILE_EXISTS},
      {"OLD.TXT", "Old.Txt", err::FILE_EXISTS},
      {"OLD.TXT", "LOCKED.TXT", err::ACCESS_DENIED},  // onto a read-only file
      {"*.TXT", "NEW.TXT", err::BAD_NAME},
      {"OLD.TXT", "NEW?.TXT", err::BAD_NAME},
      {"OLD.TXT", "prn.txt", err::ACCESS_DENIED},  // a device name
      {"OLD.TXT", "D:\\OLD.TXT", err::RENAME_ACROSS_DRIVES},
      {"OLD.TXT", "NOPE\\NEW.TXT", err::PATH_NOT_FOUND},
      {"NOPE\\OLD.TXT", "NEW.TXT", err::PATH_NOT_FOUND},
      {"OLD.TXT", "E:\\NEW.TXT", err::INVALID_DRIVE},
      {"OLD.TXT", "", err::BAD_NAME},
      {"C:\\", "ROOT", err::ACCESS_DENIED},
  };
  for (const RenameCase& rc : cases) {
    EXPECT_EQ(ErrorOf([&] { dos.Rename(rc.from, rc.to); }), rc.error) << rc.from << " -> " << rc.to;
  }
  // All the cases share one set of files, so the contents read here show that no refused rename
  // moved or overwrote anything.
  EXPECT_EQ(temp.Read("C/Old.Txt"), "old");
  EXPECT_EQ(temp.Read("C/Other.txt"), "other");
  EXPECT_EQ(temp.Read("C/Locked.txt"), "locked");
  // A rename to another drive must not fall back on copying.
  EXPECT_FALSE(std::filesystem::exists(root + "/D/OLD.TXT"));
}

TEST_F(DosDirsTest, Delete) {
  dos.Delete("old.txt");
  EXPECT_FALSE(Exists("Old.Txt"));
  dos.Delete("FULL\\INSIDE.TXT");
  EXPECT_FALSE(Exists("Full/inside.txt"));

  struct DeleteCase {
    const char* path;
    int error;
  };
  // The first case relies on the deletion above. A folder is refused even when empty, a closing
  // backslash after a file name makes it a path that is not found, and wildcards are rejected, not
  // expanded.
  const DeleteCase cases[] = {
      {"OLD.TXT", err::FILE_NOT_FOUND},
      {"LOCKED.TXT", err::ACCESS_DENIED},
      {"EMPTY", err::ACCESS_DENIED},
      {"C:\\", err::ACCESS_DENIED},
      {"OTHER.TXT\\", err::PATH_NOT_FOUND},
      {"NOPE\\X.TXT", err::PATH_NOT_FOUND},
      {"*.TXT", err::BAD_NAME},
      {"", err::BAD_NAME},
      {"E:X.TXT", err::INVALID_DRIVE},
  };
  for (const DeleteCase& dc : cases) EXPECT_EQ(ErrorOf([&] { dos.Delete(dc.path); }), dc.error) << dc.path;
  EXPECT_TRUE(Exists("Locked.txt"));
  // This file matches *.TXT and was also named with a closing backslash, so it would be gone had
  // either call deleted something.
  EXPECT_TRUE(Exists("Other.txt"));
  EXPECT_TRUE(Exists("Empty"));
}

}  // namespace
}  // namespace platform
