// The pictures in the terminal types users really run: the main screen, the installer, the
// calendar and the help under tmux's own TERM and under TERM=xterm-256color (what many users'
// settings force inside tmux), each compared cell for cell, character and colour, with the
// product's own picture and with the other type's.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "installer/installer_screen.h"
#include "menu/clock/calendar.h"
#include "menu/screens/main_screen.h"
#include "platform/console/screen.h"
#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using platform::ScreenImage;

constexpr int CLOCK_ROW = 23;
constexpr const char* TERM_TYPES[] = {"tmux-256color", "xterm-256color"};

// Which cells a comparison leaves out (row, column): what changes by itself or is not the
// picture's.
using Ignored = std::function<bool(int, int)>;

// Whether tmux reports a row as never written: blanks in its default colours. tmux 3.3a draws a
// row erased whole (EL from column 1) in the erasing background, but capture-pane reports it so.
bool ReportedEmpty(const Screen& shown, int row) {
  for (int col = 1; col <= shown.Width(); ++col) {
    const Cell& cell = shown.At(row, col);
    if (cell.ch != ' ' || !(cell.back == TermColour{})) return false;
  }
  return true;
}

// A row of the picture that is blanks in one background all along.
bool BlankRow(const ScreenImage& picture, int row) {
  const std::size_t start = static_cast<std::size_t>(platform::ScreenState::Offset(row, 1));
  for (int col = 1; col <= platform::SCREEN_COLS; ++col) {
    const std::size_t at = static_cast<std::size_t>(platform::ScreenState::Offset(row, col));
    if (picture[at] != ' ' || ((picture[at + 1] ^ picture[start + 1]) & 0x70) != 0) return false;
  }
  return true;
}

// The shown cells against a reference picture. A blank shows only its background; every other
// cell its character and both colours.
testing::AssertionResult ShowsPicture(const Screen& shown, const ScreenImage& reference, const Ignored& ignored) {
  int wrong = 0;
  std::ostringstream report;
  for (int row = 1; row <= platform::SCREEN_ROWS; ++row) {
    if (BlankRow(reference, row) && ReportedEmpty(shown, row)) continue;
    for (int col = 1; col <= platform::SCREEN_COLS; ++col) {
      if (ignored(row, col)) continue;
      const std::size_t at = static_cast<std::size_t>(platform::ScreenState::Offset(row, col));
      const std::uint8_t ch = reference[at], attr = reference[at + 1];
      const ColourPair want{attr & 15, (attr >> 4) & 7, false};
      const ColourPair got = shown.Colours(row, col);
      const bool blank = ch == ' ' && shown.At(row, col).ch == ' ';
      const bool right = blank ? got.back == want.back : shown.At(row, col).ch == ch && got == want;
      if (!right && ++wrong <= 5) {
        report << "\n  (" << row << ", " << col << "): '" << Utf8(shown.At(row, col).glyph) << "' " << got
               << ", the picture has byte " << static_cast<int>(ch) << " " << want;
      }
    }
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " cells differ from the picture:" << report.str() << "\n"
                                     << shown.Dump();
}

// The same picture under two terminal types: each cell's character and colours (a blank's
// background only).
testing::AssertionResult SameAs(const Screen& a, const Screen& b, const std::set<int>& ignoredRows) {
  for (int row = 1; row <= platform::SCREEN_ROWS; ++row) {
    if (ignoredRows.count(row) != 0 || ReportedEmpty(a, row) || ReportedEmpty(b, row)) continue;
    if (const auto difference = FirstDifference(a, row, 1, b, row, 1, 1, 80, {}, true)) {
      return testing::AssertionFailure() << *difference << "\n" << a.Dump() << "\n" << b.Dump();
    }
  }
  return testing::AssertionSuccess();
}

// The program started with TERM set to `term`, as a user's shell settings set it.
SessionOptions WithTerm(SessionOptions options, const std::string& term) {
  options.command.insert(options.command.begin(), {"/usr/bin/env", "TERM=" + term});
  return options;
}

std::vector<std::string> DistributionHelp() {
  std::ifstream in(std::string(QUORRA_DIST_DIR) + "/QUORRAX.HLP", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return DosLines(text.str());
}

class TerminalPictures : public testing::Test {
 protected:
  void SetUp() override {
    drive.MakeDirectory("C:\\UM");
    drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", ""});
    drive.WriteLines("C:\\UM\\MENU.DAT", {"EDITOR,EDIT", "WRITER,WRITE", "MAIL,MAIL"});
    drive.WriteLines("C:\\UM\\QUORRAX.HLP", DistributionHelp());
  }
  // The menu under each terminal type, taken to a screen by `keys` and read once it is quiet.
  testing::AssertionResult MenuScreens(std::initializer_list<std::string_view> keys,
                                       const std::function<bool(const Screen&)>& shown, Screen (&screens)[2]) {
    for (int t = 0; t < 2; ++t) {
      auto session = TmuxSession::Start(WithTerm(drive.Quorrax("C:\\"), TERM_TYPES[t]));
      if (!session) return testing::AssertionFailure() << "no session";
      auto menu = session->WaitFor("the menu", [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(3, 3, 6) == "EDITOR"; });
      if (!menu) return menu;
      if (auto quiet = session->WaitForQuiet(300ms, {CLOCK_ROW}); !quiet) return quiet;
      if (keys.size() > 0) {
        if (auto sent = session->SendKeys(keys); !sent) return sent;
      }
      if (auto up = session->WaitFor("the screen", shown); !up) return up;
      if (auto quiet = session->WaitForQuiet(300ms, {CLOCK_ROW}); !quiet) return quiet;
      screens[t] = session->Last();
    }
    return testing::AssertionSuccess();
  }

  QuorraDrive drive;
};

TEST_F(TerminalPictures, TheMainScreenIsThePictureUnderBothTerminalTypes) {
  Screen screens[2];
  ASSERT_TRUE(MenuScreens({}, [](const Screen&) { return true; }, screens));
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(TERM_TYPES[t]);
    // The buttons (rows 3 to 16) and the clock are drawn over the picture.
    EXPECT_TRUE(ShowsPicture(screens[t], menu::MAIN_SCREEN_IMAGE, [](int row, int) { return (row >= 3 && row <= 16) || row == CLOCK_ROW; }));
  }
  EXPECT_TRUE(SameAs(screens[1], screens[0], {CLOCK_ROW})) << "the buttons alike";
}

TEST_F(TerminalPictures, TheCalendarIsThePictureUnderBothTerminalTypes) {
  Screen screens[2];
  ASSERT_TRUE(MenuScreens({"F3"}, [](const Screen& s) { return s.RowHolding("sun  mon") > 0; }, screens));
  // The window's painted cells over the main screen; the title and the day numbers change by
  // the month.
  ScreenImage reference = menu::MAIN_SCREEN_IMAGE;
  const std::uint8_t see = platform::Attribute(15, 0);
  for (std::size_t at = 0; at < reference.size(); at += 2) {
    if (menu::CALENDAR_WINDOW_IMAGE[at] == ' ' && menu::CALENDAR_WINDOW_IMAGE[at + 1] == see) continue;
    reference[at] = menu::CALENDAR_WINDOW_IMAGE[at];
    reference[at + 1] = menu::CALENDAR_WINDOW_IMAGE[at + 1];
  }
  const Ignored ignored = [](int row, int col) {
    const bool dayRow = row >= 6 && row <= 16 && row % 2 == 0 && col >= 22 && col <= 58;
    return (row >= 3 && row <= 16 && (col < 21 || col > 59)) || (row == 3 && col >= 30 && col <= 50) || dayRow ||
           row == CLOCK_ROW;
  };
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(TERM_TYPES[t]);
    EXPECT_TRUE(ShowsPicture(screens[t], reference, ignored));
  }
  EXPECT_TRUE(SameAs(screens[1], screens[0], {CLOCK_ROW})) << "the month and its days alike";
}

TEST_F(TerminalPictures, TheHelpIsItsTextOnLightGreyUnderBothTerminalTypes) {
  const std::vector<std::string> help = DistributionHelp();
  ASSERT_GT(help.size(), 20u);
  Screen screens[2];
  ASSERT_TRUE(MenuScreens({"F1"}, [&](const Screen& s) { return s.Text(20, 4, static_cast<int>(help[19].size())) == help[19]; }, screens));
  ScreenImage reference{};
  for (std::size_t at = 0; at < reference.size(); at += 2) reference[at] = ' ', reference[at + 1] = platform::Attribute(0, 7);
  for (int row = 1; row <= 20; ++row) {
    const std::string& line = help[static_cast<std::size_t>(row - 1)];
    const std::uint8_t attr = platform::Attribute(!line.empty() && line[0] == '-' ? 15 : 0, 7);
    for (std::size_t i = 0; i < line.size() && i + 4 <= 80; ++i) {
      const std::size_t at = static_cast<std::size_t>(platform::ScreenState::Offset(row, static_cast<int>(i) + 4));
      reference[at] = static_cast<std::uint8_t>(line[i]);
      reference[at + 1] = attr;
    }
  }
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(TERM_TYPES[t]);
    EXPECT_TRUE(ShowsPicture(screens[t], reference, [](int, int) { return false; }));
  }
  EXPECT_TRUE(SameAs(screens[1], screens[0], {}));
}

TEST(TerminalPicturesInstaller, TheInstallerIsThePictureUnderBothTerminalTypes) {
  // The first question in the cleared panel, over the picture.
  ScreenImage reference = installer::INSTALLER_SCREEN_IMAGE;
  const auto put = [&reference](int row, int col, std::string_view text) {
    for (char c : text) {
      const std::size_t at = static_cast<std::size_t>(platform::ScreenState::Offset(row, col++));
      reference[at] = static_cast<std::uint8_t>(c);
      reference[at + 1] = platform::Attribute(15, 1);
    }
  };
  for (int row = 9; row <= 18; ++row) put(row, 21, std::string(40, ' '));
  put(9, 21, "Complete DRIVE:\\PATH to install into?");
  put(10, 21, "C:\\");
  Screen screens[2];
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(TERM_TYPES[t]);
    QuorraDrive drive;  // empty: booting it runs the installer
    SessionOptions options = drive.Quorrax("C:\\");
    options.command = {QUORRA_BINARY};
    auto session = TmuxSession::Start(WithTerm(options, TERM_TYPES[t]));
    ASSERT_TRUE(session);
    ASSERT_TRUE(WaitForTheInstallersFirstQuestion(*session));
    ASSERT_TRUE(session->WaitForQuiet(300ms));
    screens[t] = session->Last();
    EXPECT_TRUE(ShowsPicture(screens[t], reference, [](int, int) { return false; }));
  }
  EXPECT_TRUE(SameAs(screens[1], screens[0], {}));
}

}  // namespace
}  // namespace e2e
