// The command interpreter booted in a real terminal on a prepared drive: the menu, a command
// that returns to it, Esc to the prompt, X back to the menu, and EXIT with the terminal as it was.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;

// A drive as the installer leaves it, with AUTOEXEC.BAT calling X. The menu program is started
// through a small gate: while the gate file is missing it waits, so that the screen between two
// runs of the menu can be read before the menu covers it.
struct BootDrive {
  BootDrive() {
    drive.MakeDirectory("C:\\UM");
    drive.WriteLines("C:\\X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
    drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM\\", ""});
    drive.WriteLines("C:\\AUTOEXEC.BAT", {"CALL X"});
    drive.WriteLines("C:\\UM\\MENU.DAT", {"HELLO,ECHO HELLO,X"});
    const std::filesystem::path program = drive.Host("C:\\UM\\QUORRAX.EXE");
    std::ofstream(program) << "#!/bin/sh\n"
                              "i=0; while [ ! -e \"$GATE\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                              "exec \"$MENU_PROGRAM\"\n";
    chmod(program.c_str(), 0755);
    OpenGate(true);
  }
  void OpenGate(bool open) const {
    if (open) {
      std::ofstream(gate) << "open\n";
    } else {
      std::filesystem::remove(gate);
    }
  }
  QuorraDrive drive;
  std::filesystem::path gate = drive.Outside() / "gate";
};

TEST(ShellBoot, TheMenuCycleInARealTerminal) {
  BootDrive boot;
  const std::filesystem::path out = boot.drive.Outside();
  SessionOptions options = boot.drive.Quorrax("C:\\");
  options.environment["GATE"] = boot.gate.string();
  options.environment["MENU_PROGRAM"] = QUORRAX_BINARY;
  // The gate stands in for the drive's copy of the menu program: booting keeps it as it is.
  options.environment["QUORRA_UPDATE"] = "off";
  // A shell records the terminal's modes before and after quorra, and stays.
  options.command = {"/bin/sh", "-c",
                     "stty -a > \"$2/before\"; \"$1\"; echo $? > \"$2/status\"; "
                     "stty -a > \"$2/after.part\" && mv \"$2/after.part\" \"$2/after\"; exec sleep 600",
                     "sh", QUORRA_BINARY, out.string()};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  auto menuShown = [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(3).find("HELLO") != std::string::npos; };

  // Boot: AUTOEXEC.BAT calls X, and the menu is there.
  ASSERT_TRUE(session->WaitFor("the menu after booting", menuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));

  // Enter on ECHO HELLO, X: HELLO, then the menu again.
  boot.OpenGate(false);
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("HELLO on the cleared screen", [](const Screen& s) {
    return s.RowStartingWith("HELLO ") == 1 && s.Text(2).find_first_not_of(' ') == std::string::npos;
  }));
  boot.OpenGate(true);
  ASSERT_TRUE(session->WaitFor("the menu back after the command", menuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));

  // Esc: the prompt in the home folder with the hint.
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt with the hint", [](const Screen& s) {
    return s.RowStartingWith("Type X to return to Main Menu") == 1 && s.RowStartingWith("C:\\UM>") == 3;
  }));

  // X at the prompt: the menu.
  ASSERT_TRUE(session->SendText("x"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the menu after X", menuShown));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));

  // Esc and EXIT: quorra ends and the terminal is as it was.
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt again", [](const Screen& s) { return s.RowStartingWith("C:\\UM>") == 3; }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(WaitForFile(out / "after", DEFAULT_WAIT)) << session->Report();
  const Screen screen = session->Capture();
  SCOPED_TRACE(session->Report());
  EXPECT_EQ(ReadWholeFile(out / "status").value_or("?"), "0\n");
  EXPECT_EQ(ReadWholeFile(out / "after").value_or("after"), ReadWholeFile(out / "before").value_or("before"));
  EXPECT_TRUE(screen.cursor.visible);
  EXPECT_FALSE(session->LastState().alternateScreen);
}

}  // namespace
}  // namespace e2e
