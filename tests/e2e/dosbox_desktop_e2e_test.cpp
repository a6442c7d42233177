// A DOS program from the menu on a desktop, as a user runs it: Enter on its entry, DOSBox's
// window shows the program's full screen, a key typed into the window ends it, the window goes,
// and the menu is back in the terminal with the program's exit code seen by IF ERRORLEVEL.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"
#include "tests/e2e/x_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;

TEST(DosboxOnADesktop, TheMenuRunsAFullScreenDosProgramInDosboxsWindowAndComesBack) {
  const std::string screenProgram = std::string(QUORRA_DOS_PROGRAMS) + "/SCREEN.COM";
  if (access(screenProgram.c_str(), R_OK) != 0) GTEST_SKIP() << "nasm did not assemble the DOS test programs";
  if (access("/usr/bin/dosbox", X_OK) != 0) GTEST_SKIP() << "DOSBox is not installed";
  XDisplay display;
  ASSERT_FALSE(display.Name().empty());

  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.MakeDirectory("C:\\DOS");
  std::filesystem::copy_file(screenProgram, drive.Host("C:\\DOS\\SCREEN.COM"));
  std::filesystem::copy_file(QUORRAX_BINARY, drive.Host("C:\\UM\\QUORRAX.EXE"));
  chmod(drive.Host("C:\\UM\\QUORRAX.EXE").c_str(), 0755);
  drive.WriteLines("C:\\X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM\\", ""});
  drive.WriteLines("C:\\AUTOEXEC.BAT", {"CALL X"});
  // The program ends with the code of the key typed: a is 97. (As under DOS, a redirection
  // makes its file also where IF's condition does not hold.)
  drive.WriteLines("C:\\UM\\MENU.DAT",
                   {"FULL SCREEN,CD \\DOS,SCREEN,IF ERRORLEVEL 97 ECHO 97>C:\\AT97.TXT,IF ERRORLEVEL 98 ECHO 98>C:\\AT98.TXT,X"});

  SessionOptions options = drive.Quorrax("C:\\");
  options.command = {QUORRA_BINARY};
  options.environment["DISPLAY"] = display.Name();
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  auto menuShown = [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(3).find("FULL SCREEN") != std::string::npos; };
  ASSERT_TRUE(session->WaitFor("the menu after booting", menuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));

  ASSERT_TRUE(session->SendKeys({"Enter"}));
  const std::optional<std::string> window = display.WaitForWindow("DOSBox", 30s);
  ASSERT_TRUE(window) << "no DOSBox window\n" << session->Report();
  ASSERT_TRUE(session->WaitFor("the line naming the program", [](const Screen& s) {
    return s.RowStartingWith("SCREEN.COM is running in DOSBox's window") > 0;
  }));
  // The program's screen: red (the PC's colour 4) in the middle of the window.
  const std::string screenshot = (drive.Outside() / "window.png").string();
  std::optional<Rgb> middle;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  do {
    middle = display.Pixel(*window, 320, 200, screenshot);
  } while (!(middle && middle->red > 150 && middle->green < 40 && middle->blue < 40) &&
           std::chrono::steady_clock::now() < deadline);
  ASSERT_TRUE(middle) << "no picture of the window";
  EXPECT_GT(middle->red, 150);
  EXPECT_LT(middle->green, 40);
  EXPECT_LT(middle->blue, 40);
  EXPECT_FALSE(drive.Read("C:\\AT97.TXT")) << "the program waits for its key";

  ASSERT_TRUE(display.SendKey(*window, "a"));
  EXPECT_TRUE(display.WaitForNoWindow("DOSBox", 30s)) << "the window closes when the program ends";
  ASSERT_TRUE(session->WaitFor("the menu back after the program", menuShown));
  EXPECT_EQ(drive.Read("C:\\AT97.TXT").value_or("none"), "97\r\n");
  EXPECT_EQ(drive.Read("C:\\AT98.TXT").value_or("none"), "");
}

}  // namespace
}  // namespace e2e
