// The mouse in a real terminal: tmux passes the SGR reports to the menu, a press highlights a
// button (also in a larger terminal, where the picture is centred), a double click launches,
// and the terminal's mouse mode is on only while the menu runs.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

const ColourPair HIGHLIGHT{14, 0, true};
constexpr const char* MOUSE_FLAGS = "#{mouse_any_flag} #{mouse_sgr_flag}";

// A press and its release of the left button at a terminal cell, as xterm reports them.
std::string LeftClick(int row, int col) {
  const std::string cell = std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
}

class MouseE2e : public testing::Test {
 protected:
  void SetUp() override {
    drive.MakeDirectory("C:\\UM");
    drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", ""});
    std::vector<std::string> menu;
    for (int i = 1; i <= 17; ++i) menu.push_back("TASK " + std::to_string(i) + ",ECHO " + std::to_string(i) + ",X");
    drive.WriteLines("C:\\UM\\MENU.DAT", menu);
  }
  // quorrax in a pane of this size, its menu drawn with the picture at (top + 1, left + 1).
  testing::AssertionResult Start(int width, int height, std::map<std::string, std::string> environment = {}) {
    SessionOptions options = drive.Quorrax("C:\\UM", width, height);
    for (auto& [name, value] : environment) options.environment[name] = value;
    session = TmuxSession::Start(options);
    if (!session) return testing::AssertionFailure() << "no session";
    const int top = (height - 25) / 2, left = (width - 80) / 2;
    return session->WaitFor("the menu with its buttons", [top, left](const Screen& s) {
      return MainScreenAt(s, top, left) && s.Text(top + 7, left + 19, 7) == "TASK 17";
    });
  }
  std::string Flags() {
    std::string value;
    EXPECT_TRUE(session->PaneFormat(MOUSE_FLAGS, value));
    return value;
  }

  QuorraDrive drive;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(MouseE2e, AClickHighlightsAButtonAndADoubleClickLaunchesIt) {
  ASSERT_TRUE(Start(80, 25));
  SCOPED_TRACE(session->Report());
  EXPECT_EQ(Flags(), "1 1") << "button reports in the SGR form while the menu runs";
  ASSERT_TRUE(session->SendText(LeftClick(4, 8)));
  ASSERT_TRUE(session->WaitFor("entry 2 highlighted", [](const Screen& s) {
    return s.Colours(4, 3) == HIGHLIGHT && s.Colours(3, 3) != HIGHLIGHT;
  }));
  ASSERT_TRUE(session->SendText(LeftClick(5, 25) + LeftClick(5, 25)));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 0);
  const auto autoexe = drive.Read("C:\\UM\\AUTOEXE.BAT");
  ASSERT_TRUE(autoexe.has_value());
  EXPECT_NE(autoexe->find("ECHO 15\r\n"), std::string::npos) << *autoexe;
  EXPECT_EQ(Flags(), "0 0") << "mouse reports off after the menu ends";
}

// In a 100 x 31 terminal the picture stands 3 rows down and 10 columns in.
TEST_F(MouseE2e, ClicksInALargerTerminalFindTheirButtonAndTheMarginIsNothing) {
  ASSERT_TRUE(Start(100, 31));
  SCOPED_TRACE(session->Report());
  ASSERT_TRUE(session->SendText(LeftClick(2, 10 + 8)));       // the top margin above entry 1
  ASSERT_TRUE(session->SendText(LeftClick(3 + 4, 5)));        // the left margin, row of entry 2
  ASSERT_TRUE(session->SendText(LeftClick(3 + 5, 10 + 25)));  // entry 15
  ASSERT_TRUE(session->WaitFor("entry 15 highlighted", [](const Screen& s) { return s.Colours(3 + 5, 10 + 19) == HIGHLIGHT; }));
  EXPECT_NE(session->Last().Colours(3 + 4, 10 + 3), HIGHLIGHT) << "the margin click did nothing";
}

// The variables are set before quorrax as in a shell (`TERM=vt100 quorrax`): tmux sets the
// pane's own TERM.
TEST_F(MouseE2e, MouseReportsStayOffWhenTheUserOrTheTerminalSaysNo) {
  for (const std::string variable : {"QUORRA_MOUSE=off", "TERM=vt100"}) {
    SessionOptions options = drive.Quorrax("C:\\UM");
    options.command = {"/usr/bin/env", variable, QUORRAX_BINARY};
    session = TmuxSession::Start(options);
    ASSERT_TRUE(session) << variable;
    ASSERT_TRUE(session->WaitFor("the menu's buttons", [](const Screen& s) { return s.Text(7, 19, 7) == "TASK 17"; }))
        << variable;
    EXPECT_EQ(Flags(), "0 0") << variable;
    session.reset();
  }
}

// A broken report (a negative number) types nothing: not on the main screen, where each stray
// character would be a type-ahead search, nor in the insert editor's title field; a thousand
// of them do not hold up the key after them.
TEST_F(MouseE2e, BrokenMouseReportsTypeNothingAndAFloodOfThemDoesNotHoldUpTheNextKey) {
  ASSERT_TRUE(Start(80, 25));
  SCOPED_TRACE(session->Report());
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += i % 2 == 0 ? "\x1b[<-1;5;5M" : "\x1b[<0;-3;7m";
  ASSERT_TRUE(session->SendText(flood));
  ASSERT_TRUE(session->SendKeys({"IC"}));
  ASSERT_TRUE(session->WaitFor("the confirmation within seconds", [](const Screen& s) {
    return s.Text(18, 25, 31) == " Insert Menu Entry just after: ";
  }, std::chrono::seconds(5)));
  ASSERT_TRUE(session->SendText("y"));
  ASSERT_TRUE(session->WaitFor("the title prompt", [](const Screen& s) { return s.Text(7, 26, 7) == "TITLE: "; }));
  ASSERT_TRUE(session->SendText("\x1b[<-1;5;5M"));
  ASSERT_TRUE(session->SendText("ab"));
  ASSERT_TRUE(session->WaitFor("the title typed", [](const Screen& s) { return s.Text(7, 33, 2) == "ab"; }));
  EXPECT_EQ(session->Last().Text(7, 33, 10), "ab        ") << "nothing of the broken report typed";
}

TEST_F(MouseE2e, ASignalThatEndsTheMenuTurnsTheMouseReportsOff) {
  ASSERT_TRUE(Start(80, 25));
  SCOPED_TRACE(session->Report());
  ASSERT_EQ(Flags(), "1 1");
  ASSERT_EQ(kill(session->ProgramPid(), SIGTERM), 0);
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().signal, SIGTERM);
  EXPECT_EQ(Flags(), "0 0");
}

}  // namespace
}  // namespace e2e
