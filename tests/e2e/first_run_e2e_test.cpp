// The first run on a fresh, empty drive: booting quorra runs the installer from the
// distribution folder as drive A:, then the menu comes up and a starter entry runs and returns.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

constexpr int CLOCK_ROW = 23;

bool MenuWith(const Screen& s, const std::string& title, int row) {
  return MainScreenAt(s, 0, 0) && s.Text(row, 3, static_cast<int>(title.size())) == title;
}

TEST(FirstRun, InstallsWithEnterEnterYShowsTheMenuAndRunsAStarterEntry) {
  QuorraDrive drive;  // an empty C:
  SessionOptions options = drive.Quorrax("C:\\");
  options.command = {QUORRA_BINARY};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  SCOPED_TRACE(session->Report());

  ASSERT_TRUE(InstallWithTheDefaultAnswers(*session));

  // What the installer wrote is what boots: AUTOEXEC.BAT calls X, X.BAT starts the menu.
  ASSERT_TRUE(session->WaitFor("the menu with the starter entries", [](const Screen& s) { return MenuWith(s, "HELLO", 5); }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW}));
  EXPECT_EQ(drive.Read("C:\\X.BAT"),
            std::optional<std::string>("@ECHO OFF\r\nC:\r\nCD C:\\\r\nQUORRAX.EXE\r\nCALL AUTOEXE\r\n"));
  EXPECT_EQ(drive.Read("C:\\QUORRAX.CFG"), std::optional<std::string>("C:\\\r\n\r\n"));
  EXPECT_EQ(drive.Read("C:\\AUTOEXEC.BAT"), std::optional<std::string>("CALL X\r\n"));
  for (const char* file : {"C:\\QUORRAX.EXE", "C:\\INSTALL.EXE", "C:\\QUORRAX.HLP", "C:\\MENU.DAT"}) {
    EXPECT_TRUE(drive.Read(file).has_value()) << file;
  }

  // HELLO (entry 3) echoes its text in the case the menu file holds, pauses, and comes back
  // to the menu.
  ASSERT_TRUE(session->SendKeys({"Down", "Down"}));
  ASSERT_TRUE(session->WaitFor("HELLO highlighted", [](const Screen& s) { return s.Colours(5, 3) == (ColourPair{14, 0, true}); }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the entry's output", [](const Screen& s) {
    return s.RowStartingWith("Hello from Quorra") == 1 && s.RowStartingWith("Press any key to continue") == 2;
  }));
  ASSERT_TRUE(session->SendText("k"));
  ASSERT_TRUE(session->WaitFor("the menu again with entry 1 highlighted", [](const Screen& s) {
    return MenuWith(s, "HELLO", 5) && s.Colours(3, 3) == (ColourPair{14, 0, true});
  }));
}

TEST(FirstRun, WithoutCallXTheUserIsToldToTypeX) {
  QuorraDrive drive;
  SessionOptions options = drive.Quorrax("C:\\");
  options.command = {QUORRA_BINARY};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  SCOPED_TRACE(session->Report());
  ASSERT_TRUE(session->WaitFor("the installer", [](const Screen& s) { return s.Text(9, 21, 8) == "Complete"; }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the source question", [](const Screen& s) { return s.Text(12, 21, 12) == "<ENTER> for "; }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the boot question", [](const Screen& s) { return s.Text(15, 20, 4) == "very"; }));
  ASSERT_TRUE(session->SendText("n"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the completion screen", [](const Screen& s) { return s.Text(18, 21, 16) == "* INSTALL COMPLE"; }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the prompt with the hint", [](const Screen& s) {
    return s.RowStartingWith("Type X to run Quorra.") > 0 && s.RowStartingWith("C:\\>") > 0;
  }));
  EXPECT_FALSE(drive.Read("C:\\AUTOEXEC.BAT").has_value());
  ASSERT_TRUE(session->SendText("x"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the menu after X", [](const Screen& s) { return MenuWith(s, "DIRECTORY", 3); }));
}

}  // namespace
}  // namespace e2e
