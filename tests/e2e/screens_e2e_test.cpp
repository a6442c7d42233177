// The function-key screens in a real terminal: the product's own help text on F1.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

// The main screen's clock changes this row on its own, so the wait for a quiet screen leaves it
// out.
constexpr int CLOCK_ROW = 23;

std::vector<std::string> DistributionHelp() {
  std::ifstream in(std::string(QUORRA_DIST_DIR) + "/QUORRAX.HLP", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return DosLines(text.str());
}

TEST(HelpKey, ShowsTheHelpFilePageByPageAndEscapeGoesBack) {
  const std::vector<std::string> help = DistributionHelp();
  // Also keeps the fixed indices below, up to help[41], in range.
  ASSERT_GT(help.size(), 42u) << "the help text fills more than two pages";
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", ""});
  drive.WriteLines("C:\\UM\\MENU.DAT", {"EDITOR,EDIT"});
  // The screen is compared with these same lines, so a change to the distribution's help text
  // needs no change here.
  drive.WriteLines("C:\\UM\\QUORRAX.HLP", help);
  auto session = TmuxSession::Start(drive.Quorrax("C:\\"));
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the menu", [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(3, 3, 6) == "EDITOR"; }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW}));
  SCOPED_TRACE(session->Report());

  ASSERT_TRUE(session->SendKeys({"F1"}));
  ASSERT_TRUE(session->WaitFor("the first help page", [&](const Screen& s) { return s.Text(20, 1, 3 + static_cast<int>(help[19].size())) == "   " + help[19]; }));
  const Screen& page = session->Last();
  for (int row = 1; row <= 20; ++row) {
    const std::string& line = help[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(page.Text(row, 1, 3 + static_cast<int>(line.size())), "   " + line) << "row " << row;
    if (!line.empty()) {
      // Column 4 holds the line's first character. A line starting with '-' is bright white on
      // light grey, any other black; an empty line has no character to check.
      const ColourPair expected = line[0] == '-' ? ColourPair{15, 7} : ColourPair{0, 7};
      EXPECT_EQ(page.Colours(row, 4), expected) << "row " << row;
    }
  }
  EXPECT_EQ(page.Colours(25, 80).back, 7) << "the whole screen is light grey";

  ASSERT_TRUE(session->SendText("x"));
  // The second page: two empty lines, then lines 21 to 42; the new line before the pause has
  // moved it up by one row.
  ASSERT_TRUE(session->WaitFor("the second page", [&](const Screen& s) {
    return s.Text(2, 1, 3 + static_cast<int>(help[20].size())) == "   " + help[20] &&
           s.Text(23, 1, 3 + static_cast<int>(help[41].size())) == "   " + help[41];
  }));
  // The first of the two empty lines has scrolled off, and this is the second.
  EXPECT_EQ(session->Last().Text(1), std::string(80, ' '));
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the menu again", [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(3, 3, 6) == "EDITOR"; }));
  // Escape left only the help: the program itself still runs.
  EXPECT_FALSE(session->State().dead);
}

}  // namespace
}  // namespace e2e
