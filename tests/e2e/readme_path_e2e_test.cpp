// The README's run command as a new user runs it: scripts/run in a copy of the repository, in a
// fresh HOME with no QUORRA_ variable but the build folder it shares with this suite. The first
// boot installs from the distribution folder, the menu runs a starter entry, Esc gives the prompt,
// X the menu again, and EXIT ends with status 0, leaving the installed drive in XDG_DATA_HOME.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;
const ColourPair HIGHLIGHT{14, 0, true};
// The first screen may wait for a build of the shared build folder on a loaded machine.
constexpr auto FIRST_SCREEN_WAIT = 10min;
constexpr auto STEP_WAIT = 2min;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The files git tracks in `source`, copied with their permissions into `target` (as a clone of
// the repository has them, without any build or other untracked file).
testing::AssertionResult CopyTrackedFiles(const std::filesystem::path& source, const std::filesystem::path& target) {
  const char* path = std::getenv("PATH");
  const ProcessResult listed = RunProcess({"git", "-C", source.string(), "ls-files", "-z"},
                                          {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")});
  if (listed.status != 0) {
    return testing::AssertionFailure() << "git ls-files in " << source << " failed with status " << listed.status
                                       << ": " << listed.err;
  }
  std::istringstream names(listed.out);
  int copied = 0;
  for (std::string name; std::getline(names, name, '\0');) {
    const auto from = source / name;
    const auto to = target / name;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(from, ec);
    if (ec || !std::filesystem::exists(status)) continue;  // tracked but deleted in the working tree
    std::filesystem::create_directories(to.parent_path(), ec);
    if (std::filesystem::is_symlink(status)) std::filesystem::copy_symlink(from, to, ec);
    else std::filesystem::copy_file(from, to, ec);
    if (ec) return testing::AssertionFailure() << "cannot copy " << from << ": " << ec.message();
    ++copied;
  }
  if (copied == 0) return testing::AssertionFailure() << "git tracks no files in " << source;
  return testing::AssertionSuccess();
}

// A distribution menu entry: its title and its commands.
struct StarterEntry {
  std::string title;
  std::vector<std::string> commands;
};

// The starter entries of the distribution's MENU.DAT (title, then commands, comma-separated).
std::vector<StarterEntry> StarterEntries() {
  std::vector<StarterEntry> entries;
  for (const auto& line : DosLines(ReadWholeFile(std::filesystem::path(QUORRA_DIST_DIR) / "MENU.DAT").value_or(""))) {
    std::istringstream fields(line);
    StarterEntry entry;
    std::getline(fields, entry.title, ',');
    for (std::string command; std::getline(fields, command, ',');) entry.commands.push_back(command);
    entries.push_back(entry);
  }
  return entries;
}

// The names in a host folder, in upper case.
std::set<std::string> UpperCaseNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.insert(Upper(entry.path().filename().string()));
  }
  return names;
}

// The variables of a running process's environment, as NAME=value.
std::vector<std::string> ProcessEnvironment(pid_t pid) {
  std::vector<std::string> variables;
  std::istringstream environ(ReadWholeFile("/proc/" + std::to_string(pid) + "/environ").value_or(""));
  for (std::string variable; std::getline(environ, variable, '\0');) variables.push_back(variable);
  return variables;
}

// The QUORRA_ variables among NAME=value entries, but the shared build folder.
std::vector<std::string> LeakedQuorraVariables(const std::vector<std::string>& variables) {
  std::vector<std::string> leaked;
  for (const auto& v : variables) {
    if (v.rfind("QUORRA_", 0) == 0 && v.rfind("QUORRA_BUILD_DIR=", 0) != 0) leaked.push_back(v);
  }
  return leaked;
}

TEST(ReadmePath, ScriptsRunInstallsOnTheFirstBootRunsAStarterEntryAndExits) {
  TemporaryFolder user("quorra-user");
  ASSERT_FALSE(user.Path().empty());
  const auto repository = user.Path() / "quorra";
  const auto home = user.Path() / "home";
  const auto dataHome = home / ".local" / "share";  // where a user's XDG_DATA_HOME points
  std::filesystem::create_directories(home);
  ASSERT_TRUE(CopyTrackedFiles(QUORRA_SOURCE_DIR, repository));
  const auto entries = StarterEntries();
  ASSERT_GE(entries.size(), 3u) << "the distribution's MENU.DAT has fewer starter entries than expected";
  const auto hello = std::find_if(entries.begin(), entries.end(), [](const StarterEntry& e) { return e.title == "HELLO"; });
  ASSERT_NE(hello, entries.end()) << "no HELLO among the starter entries";
  const int helloRow = 3 + static_cast<int>(hello - entries.begin());
  const bool helloPauses = std::find(hello->commands.begin(), hello->commands.end(), "PAUSE") != hello->commands.end();

  // The README's command from the repository's folder, in an environment of the user's own: the
  // build folder is the one this suite was built in, so that nothing is built twice.
  const char* path = std::getenv("PATH");
  SessionOptions options;
  options.command = {"scripts/run"};
  options.workingFolder = repository;
  options.serverEnvironment = std::map<std::string, std::string>{
      {"PATH", path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", home.string()},
      {"XDG_DATA_HOME", dataHome.string()},
      {"LANG", "C.UTF-8"},
      {"TZ", "UTC"},
      {"QUORRA_BUILD_DIR", QUORRA_SUITE_BUILD_DIR},
  };
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  std::vector<std::string> global;
  ASSERT_TRUE(session->GlobalEnvironment(global));
  EXPECT_EQ(LeakedQuorraVariables(global), std::vector<std::string>{}) << "in tmux's global environment";

  // The installer, as from a floppy in A:.
  ASSERT_TRUE(WaitForTheInstallersFirstQuestion(*session, FIRST_SCREEN_WAIT));
  const pid_t interpreter = session->ProgramPid();
  EXPECT_EQ(ProcessName(interpreter), "quorra") << "scripts/run ends in the command interpreter";
  EXPECT_EQ(LeakedQuorraVariables(ProcessEnvironment(interpreter)), std::vector<std::string>{})
      << "in the interpreter's environment";
  ASSERT_TRUE(InstallWithTheDefaultAnswers(*session, STEP_WAIT));

  // The menu with the starter entries on their buttons, down the first column.
  auto menuShown = [&entries](const Screen& s) {
    if (!MainScreenAt(s, 0, 0)) return false;
    for (std::size_t i = 0; i < entries.size() && i < 12; ++i) {
      const auto& title = entries[i].title;
      if (s.Text(3 + static_cast<int>(i), 3, static_cast<int>(title.size())) != title) return false;
    }
    return true;
  };
  ASSERT_TRUE(session->WaitFor("the menu with the starter entries", menuShown, STEP_WAIT));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}, STEP_WAIT));

  // HELLO, found by its first letter: its text, the pause if it has one, and the menu again.
  ASSERT_TRUE(session->SendText("H"));
  ASSERT_TRUE(session->WaitFor("HELLO highlighted", [&](const Screen& s) { return s.Colours(helloRow, 3) == HIGHLIGHT; },
                               STEP_WAIT));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("HELLO's text", [&](const Screen& s) {
    return Upper(s.Text(1)).rfind("HELLO FROM QUORRA", 0) == 0 &&
           (!helloPauses || s.RowStartingWith("Press any key to continue") > 0);
  }, STEP_WAIT));
  if (helloPauses) {
    ASSERT_TRUE(session->SendText("k"));
  }
  ASSERT_TRUE(session->WaitFor("the menu after HELLO", menuShown, STEP_WAIT));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}, STEP_WAIT));

  // Esc: the prompt in C:\ with the hint; X: the menu; Esc and EXIT: the end.
  auto promptShown = [](const Screen& s) {
    return s.RowStartingWith("Type X to return to Main Menu") > 0 && s.RowStartingWith("C:\\>") > 0;
  };
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt with the hint", promptShown, STEP_WAIT));
  ASSERT_TRUE(session->SendText("X"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the menu after X", menuShown, STEP_WAIT));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}, STEP_WAIT));
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt again", promptShown, STEP_WAIT));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit(STEP_WAIT));
  EXPECT_EQ(session->LastState().signal, 0) << session->Report();
  EXPECT_EQ(session->LastState().exitStatus, 0) << session->Report();

  // The drive C: in the user's data folder holds the installation; the copy of the repository
  // got no build of its own.
  const auto drive = dataHome / "quorra" / "C";
  const auto names = UpperCaseNames(drive);
  for (const char* file : {"X.BAT", "QUORRAX.CFG", "AUTOEXEC.BAT", "MENU.DAT", "QUORRAX.EXE", "INSTALL.EXE", "QUORRAX.HLP"}) {
    EXPECT_EQ(names.count(file), 1u) << file << " is missing in " << drive;
  }
  std::string autoexec;
  for (const auto& entry : std::filesystem::directory_iterator(drive)) {
    if (Upper(entry.path().filename().string()) == "AUTOEXEC.BAT") autoexec = ReadWholeFile(entry.path()).value_or("");
  }
  const auto lines = DosLines(autoexec);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CALL X"), lines.end()) << "AUTOEXEC.BAT: " << autoexec;
  EXPECT_FALSE(std::filesystem::exists(repository / "build")) << "scripts/run built into the repository's folder";
}

}  // namespace
}  // namespace e2e
