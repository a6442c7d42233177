// Updating an installed drive, as a user does it: a new build's distribution reaches the drive
// at the next boot (the new help on F1) and the user's menu stays byte for byte; the installer
// run again from A: starts afresh and keeps the user's menu as MENU.BKU.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Each test boots the copied interpreter in tmux twice on one drive: the first boot installs and
// the fixture then writes the user's menu, the second does what is under test. Between the two,
// the fixture records MENU.DAT and ALARMX.DAT as they stand on the drive. The tests compare the
// drive's files with these records and with the build's dist folder, after the second session has
// exited.
constexpr int CLOCK_ROW = 23;
// The accents in title and command would show a re-encoding in the byte comparison. The first
// title has to stay MY OWN, because the tests know the menu by it.
const std::vector<std::string> USERS_MENU = {"MY OWN,dir", "ÉTÉ À PARIS,echo été"};

// Compares as many cells as the title has, so it is a prefix match on the entry at row 3, column
// 3: "MY OWN" would match "MY OWNER" too. The title must be ASCII for size() to equal its cells.
bool MenuWith(const Screen& s, const std::string& title) {
  return MainScreenAt(s, 0, 0) && s.Text(3, 3, static_cast<int>(title.size())) == title;
}

bool AnyRowHas(const Screen& s, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (s.Text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class Update : public testing::Test {
 protected:
  // A build folder of the user's own, as scripts/run leaves it: the interpreter and the
  // distribution folder beside it, which it boots from without any variable.
  void SetUp() override {
    build_ = drive_.Outside() / "build";
    fs::create_directories(build_);
    fs::copy_file(QUORRA_BINARY, build_ / "quorra");
    // A copy, so that a test can rewrite the distribution's help without touching QUORRA_DIST_DIR,
    // which other tests may read.
    fs::copy(QUORRA_DIST_DIR, build_ / "dist", fs::copy_options::recursive);
  }

  // Entries in `more` replace variables of the same name. The result can be null, so callers
  // assert on it before use.
  std::unique_ptr<TmuxSession> Boot(const std::map<std::string, std::string>& more = {}) {
    SessionOptions options = drive_.Quorrax("C:\\");
    options.command = {(build_ / "quorra").string()};
    for (const auto& [name, value] : more) options.environment[name] = value;
    return TmuxSession::Start(options);
  }

  // The first boot installs with Enter, Enter, Y; the user leaves with Esc and EXIT and then
  // has a menu of their own.
  void InstallAndWriteTheUsersMenu() {
    auto session = Boot();
    ASSERT_TRUE(session);
    ASSERT_TRUE(InstallWithTheDefaultAnswers(*session)) << session->Report();
    ASSERT_TRUE(session->WaitFor("the starter menu", [](const Screen& s) { return MenuWith(s, "DIRECTORY"); }));
    // The title at row 3 can appear while the rest is still being drawn; Escape waits until the
    // screen has settled.
    ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW}));
    LeaveAtThePrompt(*session);
    // Written after the interpreter has exited, so the first session cannot write over it.
    drive_.WriteLines("C:\\MENU.DAT", USERS_MENU);
    // Read back from the drive, so that later comparisons are against the bytes as stored, line
    // ends included.
    usersMenu_ = drive_.Read("C:\\MENU.DAT").value_or("");
    alarms_ = drive_.Read("C:\\ALARMX.DAT");
  }

  // Needs the menu on screen and C: as the current drive. EXIT is typed only once the prompt is
  // there, since the menu would take the letters as its own keys.
  void LeaveAtThePrompt(TmuxSession& session) {
    ASSERT_TRUE(session.SendKeys({"Escape"}));
    ASSERT_TRUE(session.WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\>") > 0; }));
    ASSERT_TRUE(session.SendText("EXIT"));
    ASSERT_TRUE(session.SendKeys({"Enter"}));
    ASSERT_TRUE(session.WaitForExit()) << session.Report();
  }

  QuorraDrive drive_;
  fs::path build_;
  std::string usersMenu_;
  std::optional<std::string> alarms_;
};

TEST_F(Update, ANewBuildsHelpIsShownAtTheNextBootAndTheUsersMenuStaysByteForByte) {
  // A fatal assertion returns only from the helper it is in; without this wrapper the test would
  // go on with a drive that was never set up.
  ASSERT_NO_FATAL_FAILURE(InstallAndWriteTheUsersMenu());
  ASSERT_TRUE(alarms_) << "the menu made ALARMX.DAT";

  // The next build: its help text has a new first line.
  std::vector<std::string> help = DosLines(ReadWholeFile(build_ / "dist/QUORRAX.HLP").value_or(""));
  // The new line becomes help[0], which the wait after F1 looks for.
  help.insert(help.begin(), "What is new in this build: the help you read now.");
  std::string text;
  for (const auto& line : help) text += line + "\r\n";
  // Binary mode keeps the CRLF pairs as built above, and the temporary stream closes at the end of
  // the statement, so the file is complete before the boot.
  std::ofstream(build_ / "dist/QUORRAX.HLP", std::ios::binary | std::ios::trunc) << text;

  auto session = Boot();
  ASSERT_TRUE(session);
  SCOPED_TRACE(session->Report());
  ASSERT_TRUE(session->WaitFor("the user's menu", [](const Screen& s) { return MenuWith(s, "MY OWN"); }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW}));
  ASSERT_TRUE(session->SendKeys({"F1"}));
  ASSERT_TRUE(session->WaitFor("the new help's first line", [&](const Screen& s) {
    // The help is shown indented by three blanks: the 49 characters of the new line make 52 cells
    // to compare.
    return s.Text(1, 1, 3 + static_cast<int>(help[0].size())) == "   " + help[0];
  }));
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the user's menu again", [](const Screen& s) { return MenuWith(s, "MY OWN"); }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW}));
  LeaveAtThePrompt(*session);

  EXPECT_EQ(drive_.Read("C:\\MENU.DAT"), usersMenu_);
  EXPECT_EQ(drive_.Read("C:\\ALARMX.DAT"), alarms_);
  EXPECT_EQ(drive_.Read("C:\\QUORRAX.HLP"), ReadWholeFile(build_ / "dist/QUORRAX.HLP"));
  EXPECT_FALSE(drive_.Read("C:\\MENU.BKU").has_value()) << "nothing was installed afresh";
}

TEST_F(Update, TheInstallerRunAgainFromAStartsAfreshAndKeepsTheUsersMenuAsMenuBku) {
  ASSERT_NO_FATAL_FAILURE(InstallAndWriteTheUsersMenu());
  // Drive A: is the build's own distribution folder, which is where INSTALL is found and what the
  // last checks compare with.
  auto session = Boot({{"QUORRA_DRIVE_A", (build_ / "dist").string()}});
  ASSERT_TRUE(session);
  SCOPED_TRACE(session->Report());
  ASSERT_TRUE(session->WaitFor("the user's menu", [](const Screen& s) { return MenuWith(s, "MY OWN"); }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW}));
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\>") > 0; }));
  ASSERT_TRUE(session->SendText("A:"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->SendText("INSTALL"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the destination question",
                               [](const Screen& s) { return s.Text(9, 21, 37) == "Complete DRIVE:\\PATH to install into?"; }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the source question", [](const Screen& s) { return s.Text(12, 21, 15) == "<ENTER> for A:\\"; }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the boot question", [](const Screen& s) { return s.Text(15, 20, 4) == "very"; }));
  ASSERT_TRUE(session->SendText("N"));  // AUTOEXEC.BAT calls X already
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the completion screen naming the backup", [](const Screen& s) {
    return AnyRowHas(s, "Existing MENU.DAT renamed to MENU.BKU.") && AnyRowHas(s, "* INSTALL COMPLETE *");
  }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  // INSTALL was started from A:, so the prompt comes back there and LeaveAtThePrompt, which waits
  // for C:\>, cannot be used.
  ASSERT_TRUE(session->WaitFor("the prompt on A:", [](const Screen& s) { return s.RowStartingWith("A:\\>") > 0; }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());

  EXPECT_EQ(drive_.Read("C:\\MENU.BKU"), usersMenu_);
  EXPECT_EQ(drive_.Read("C:\\MENU.DAT"), ReadWholeFile(build_ / "dist/MENU.DAT"));
  // Still a single CALL X: the second installation added no line of its own.
  EXPECT_EQ(drive_.Read("C:\\AUTOEXEC.BAT"), std::optional<std::string>("CALL X\r\n"));
}

}  // namespace
}  // namespace e2e
