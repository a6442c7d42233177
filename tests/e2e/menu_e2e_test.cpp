// The menu in a real terminal: the highlight moved by the keys, and an entry inserted with the
// editor and found on its button after the restart.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

// Counted from 1, as Screen counts its rows. WaitForMenu leaves this row out of the stillness
// check, since a ticking clock would otherwise keep restarting the wait.
constexpr int CLOCK_ROW = 23;
// The members are foreground, background and blink, in the PC colour numbers that Screen::Colours
// returns: blinking 14 on 0.
const ColourPair HIGHLIGHT{14, 0, true};
const ColourPair BUTTON{0, 7};

// Waits until the menu is drawn and the screen keeps still but for the clock.
testing::AssertionResult WaitForMenu(TmuxSession& session, const std::function<bool(const Screen&)>& also) {
  // The drawn screen is awaited before the quiet, because a terminal that has drawn nothing yet is
  // quiet too. `also` lets a test add what its own menu must show.
  auto drawn = session.WaitFor("the main screen with its menu", [&](const Screen& s) { return MainScreenAt(s, 0, 0) && also(s); });
  if (!drawn) return drawn;
  return session.WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW});
}

// `title` must be exactly 12 characters with its trailing blanks, since it is compared with 12
// cells of text. The colours are checked on each of those cells, so the blank end of a button
// counts as well.
void ExpectTitle(const Screen& screen, int row, int col, const std::string& title, const ColourPair& colours) {
  EXPECT_EQ(screen.Text(row, col, 12), title) << "row " << row << ", column " << col;
  for (int c = col; c < col + 12; ++c) EXPECT_EQ(screen.Colours(row, c), colours) << "row " << row << ", column " << c;
}

// The first twelve entries fill rows 3 to 14 at column 3, and the next ones start again at row 3,
// column 19. Entry n therefore stands at row n + 2 in the first column and at row n - 10 in the
// second: 14 is at row 4, 17 at row 7.
TEST(MenuKeys, DownAndRightMoveTheHighlight) {
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", ""});
  std::vector<std::string> menu;
  for (int i = 1; i <= 17; ++i) menu.push_back("TASK " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ",ECHO " + std::to_string(i) + ",X");
  drive.WriteLines("C:\\UM\\MENU.DAT", menu);
  auto session = TmuxSession::Start(drive.Quorrax("C:\\UM"));
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForMenu(*session, [](const Screen& s) { return s.Text(7, 19, 7) == "TASK 17"; }));
  SCOPED_TRACE(session->Report());
  ExpectTitle(session->Last(), 3, 3, "TASK 01     ", HIGHLIGHT);
  ExpectTitle(session->Last(), 3, 19, "TASK 13     ", BUTTON);

  ASSERT_TRUE(session->SendKeys({"Down"}));
  // One cell of the target button is enough to wait on; the full 12 cells and the button left
  // behind are checked afterwards.
  ASSERT_TRUE(session->WaitFor("entry 2 highlighted", [](const Screen& s) { return s.Colours(4, 3) == HIGHLIGHT; }));
  ExpectTitle(session->Last(), 3, 3, "TASK 01     ", BUTTON);
  ExpectTitle(session->Last(), 4, 3, "TASK 02     ", HIGHLIGHT);

  // Right keeps the row and goes one column over, so entry 2 leads to entry 2 + 12 = 14.
  ASSERT_TRUE(session->SendKeys({"Right"}));
  ASSERT_TRUE(session->WaitFor("entry 14 highlighted", [](const Screen& s) { return s.Colours(4, 19) == HIGHLIGHT; }));
  ExpectTitle(session->Last(), 4, 3, "TASK 02     ", BUTTON);
  ExpectTitle(session->Last(), 4, 19, "TASK 14     ", HIGHLIGHT);

  // The keypad's 8 moves up as the arrow does.
  ASSERT_TRUE(session->SendKeys({"KP8"}));
  ASSERT_TRUE(session->WaitFor("entry 13 highlighted", [](const Screen& s) { return s.Colours(3, 19) == HIGHLIGHT; }));
  ExpectTitle(session->Last(), 4, 19, "TASK 14     ", BUTTON);

  // The cues of the moves were heard in order: Down's, two Move cues for Right (the page move
  // and the move itself), and Up's Move cue.
  const std::string down = "tone 854 0.05\nmusic MFO0T255L64\ntone 354 0.05\n";
  const std::string move = "tone 854 0.05\nmusic MFO0T132L24\ntone 354 0.05\n";
  // Only the end of the log is compared, so sounds logged before the first key do not matter.
  const std::string tail = down + move + move + move;
  // Drops the first four characters of the variable's value; the rest is the path that drive.Read
  // takes.
  const std::string logPath = drive.Environment().at("QUORRA_SOUND").substr(4);
  // The screen is ignored here: WaitFor serves to poll the file, as the log may be completed after
  // the highlight has moved.
  ASSERT_TRUE(session->WaitFor("the last cue in the sound log", [&](const Screen&) {
    const auto log = drive.Read(logPath);
    // The size is tested first because the subtraction is unsigned: with a log shorter than `tail`
    // it would wrap and substr would throw.
    return log && log->size() >= tail.size() && log->substr(log->size() - tail.size()) == tail;
  }));
  const auto log = drive.Read(logPath);
  ASSERT_TRUE(log.has_value());
  ASSERT_GE(log->size(), tail.size());
  EXPECT_EQ(log->substr(log->size() - tail.size()), tail);
}

// No MENU.DAT is written beforehand, so the editor starts from an empty menu. The program starts
// in C:\, yet the new file appears in C:\UM, the folder given in QUORRAX.CFG.
TEST(MenuEditor, AnInsertedEntryHasItsButtonAfterTheRestart) {
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", ""});
  auto session = TmuxSession::Start(drive.Quorrax("C:\\"));
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForMenu(*session, [](const Screen&) { return true; }));
  SCOPED_TRACE(session->Report());

  // IC is tmux's name for the Insert key. Every prompt after it is awaited before the next text is
  // sent, so that no key lands in the wrong field.
  ASSERT_TRUE(session->SendKeys({"IC"}));
  ASSERT_TRUE(session->WaitFor("the confirmation", [](const Screen& s) {
    return s.Text(18, 25, 31) == "  Insert Initial Menu Entry?   ";
  }));
  ASSERT_TRUE(session->SendText("y"));
  ASSERT_TRUE(session->WaitFor("the title prompt", [](const Screen& s) { return s.Text(7, 26, 7) == "TITLE: "; }));
  ASSERT_TRUE(session->SendText("notes"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the first command prompt", [](const Screen& s) { return s.Text(8, 26, 14) == "NEXT COMMAND: "; }));
  ASSERT_TRUE(session->SendText("echo hi"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the second command prompt", [](const Screen& s) { return s.Text(9, 26, 14) == "NEXT COMMAND: "; }));
  // Enter on an empty command ends the list of commands and brings up the return question.
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the return question", [](const Screen& s) {
    return s.Text(10, 24, 30) == "Return to Quorra after? <Y/n> ";
  }));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(WaitForMenu(*session, [](const Screen& s) { return s.Text(3, 3, 12) == "NOTES       "; }));
  ExpectTitle(session->Last(), 3, 3, "NOTES       ", HIGHLIGHT);
  // The title is stored in capitals and padded to 12, the command keeps its case, and the empty
  // second command leaves no field behind.
  EXPECT_EQ(drive.Read("C:\\UM\\MENU.DAT"), std::optional<std::string>("NOTES       ,echo hi,X\r\n"));
}

}  // namespace
}  // namespace e2e
