// Quorra installed system-wide, as `cmake --install` and the Debian package leave it: the
// installed quorra finds its distribution folder beside its bin/ without any variable, boots a
// fresh drive in a fresh HOME, runs the installer from there, and the menu comes up.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The build folder: the one that holds the distribution folder.
fs::path BuildFolder() { return fs::path(QUORRA_DIST_DIR).parent_path(); }

// A shell command, its output in the failure message.
testing::AssertionResult Shell(const std::string& command) {
  const std::string withOutput = command + " > install.log 2>&1";
  const int status = std::system(withOutput.c_str());
  if (status == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << command << " ended with " << status << ":\n"
                                     << ReadWholeFile("install.log").value_or("");
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct InstalledTree {
  const char* name;
  // Puts the installed files under `root` (their /usr there), working in `scratch`.
  std::function<testing::AssertionResult(const fs::path& root, const fs::path& scratch)> install;
};

void PrintTo(const InstalledTree& tree, std::ostream* out) { *out << tree.name; }

const InstalledTree INSTALLED_TREES[] = {
    {"CmakeInstall",
     [](const fs::path& root, const fs::path&) {
       return Shell("cmake --install " + Quoted(BuildFolder()) + " --prefix " + Quoted(root / "usr") + " --strip");
     }},
    {"DebianPackage",
     [](const fs::path& root, const fs::path& scratch) {
       if (auto made = Shell("cpack --config " + Quoted(BuildFolder() / "CPackConfig.cmake") + " -G DEB -B " +
                             Quoted(scratch / "package"));
           !made) {
         return made;
       }
       // DOS programs run in DOSBox: the package recommends it.
       if (auto recommends = Shell("dpkg-deb -f " + Quoted(scratch / "package") + "/quorra_*.deb Recommends | grep -qw dosbox");
           !recommends) {
         return recommends;
       }
       return Shell("dpkg-deb -x " + Quoted(scratch / "package") + "/quorra_*.deb " + Quoted(root));
     }},
};

class Installed : public testing::TestWithParam<InstalledTree> {};

TEST_P(Installed, BootsAFreshDriveIntoTheInstallerAndThenTheMenu) {
  QuorraDrive scratch;  // only a temporary folder here: the drive is the user's default C:
  const fs::path root = scratch.Outside() / "root";
  const fs::path home = scratch.Outside() / "home";
  fs::create_directories(home);
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.Outside());
  const testing::AssertionResult installed = GetParam().install(root, scratch.Outside());
  fs::current_path(previous);
  ASSERT_TRUE(installed);
  const fs::path dist = root / "usr/lib/quorra/dist";
  for (const char* file : {"QUORRAX.EXE", "INSTALL.EXE", "QUORRAX.HLP", "MENU.DAT"}) {
    EXPECT_TRUE(fs::exists(dist / file)) << file;
  }
  for (const char* page : {"quorra.1.gz", "quorrax.1.gz", "quorra-install.1.gz"}) {
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1" / page)) << page;
  }
  EXPECT_TRUE(fs::exists(root / "usr/share/doc/quorra/README.md"));

  SessionOptions options;
  options.command = {(root / "usr/bin/quorra").string()};
  options.workingFolder = home;
  options.serverEnvironment = std::map<std::string, std::string>{
      {"PATH", (root / "usr/bin").string() + ":/usr/local/bin:/usr/bin:/bin"},
      {"HOME", home.string()},
      {"LANG", "C.UTF-8"},
      {"TZ", "UTC"}};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(InstallWithTheDefaultAnswers(*session));
  ASSERT_TRUE(session->WaitFor("the menu with the starter entries",
                               [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(5, 3, 5) == "HELLO"; }));

  // The drive holds the installed distribution's copies, stripped as they were installed.
  const fs::path drive = home / ".local/share/quorra/C";
  for (const char* file : {"QUORRAX.EXE", "INSTALL.EXE"}) {
    ASSERT_TRUE(fs::exists(drive / file)) << file;
    EXPECT_EQ(fs::file_size(drive / file), fs::file_size(dist / file)) << file;
  }
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\>") > 0; }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 0) << session->Report();
}

INSTANTIATE_TEST_SUITE_P(Trees, Installed, testing::ValuesIn(INSTALLED_TREES),
                         [](const testing::TestParamInfo<InstalledTree>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
