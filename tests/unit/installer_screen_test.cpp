// The installer's picture cell by cell against its layout tables, DrawInstallerScreen's promise
// to keep cursor, colours and window, and the help and end routines of F1 and F2.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "installer/installer_screen.h"
#include "platform/headless/headless.h"
#include "tests/unit/expected_picture.h"
#include "tests/scenario/installer_fixture.h"

namespace installer {
namespace {

using platform::Attribute;
using platform::ScreenImage;
using platform::ScreenState;

using testing_support::UNDESCRIBED;

// Describes the installer's screen by rows and columns and compares that description with the
// stored image and with what DrawInstallerScreen puts on a headless console. ExpectedPicture lays
// the whole rows, the panel rows, the key legend and column 80 into one Picture, where a later
// write replaces an earlier one. The help and end tests build on the same picture or on a drawn
// screen. Their routines leave by an exception, so console and files are examined after it is
// caught. The character codes are those of code page 437.
constexpr int BLANK = 32, LIGHT = 176, MEDIUM = 177, DARK = 178, VERTICAL = 179, DOUBLE_DOWN_RIGHT_END = 184,
              DOUBLE_UP_RIGHT_END = 190, DOWN_LEFT = 191, UP_RIGHT = 192, HORIZONTAL = 196, DOUBLE_HORIZONTAL = 205,
              DOUBLE_UP_LEFT_END = 212, DOUBLE_DOWN_LEFT_END = 213, UP_LEFT = 217, DOWN_RIGHT = 218, FULL = 219,
              LEFT_HALF = 221, RIGHT_HALF = 222;

using testing_support::Picture;

// The whole rows: title bar, frame lines, desktop rows and the band under the panel.
void WholeRows(Picture& p) {
  // A half block shows the foreground in one half of its cell and the background in the other, so
  // 12 on 4 makes a bright left edge here and 8 on 4 a dark right edge at column 79.
  p.Put(1, 1, LEFT_HALF, Attribute(12, 4));
  // The blanks must come before the title, which overwrites columns 17 to 57 of them.
  p.Fill(1, 2, 78, BLANK, 15, 4);
  p.Text(1, 17, "Installation Utility for Velmark's Quorra", 15, 4);
  p.Put(1, 79, RIGHT_HALF, Attribute(8, 4));

  p.Put(2, 1, DOUBLE_DOWN_LEFT_END, Attribute(15, 0));
  p.Fill(2, 2, 78, DOUBLE_HORIZONTAL, 15, 0);
  p.Put(2, 79, DOUBLE_DOWN_RIGHT_END, Attribute(15, 0));

  for (const int r : {3, 4, 5, 21, 22, 23}) {
    p.Put(r, 1, VERTICAL, Attribute(15, 0));
    p.Fill(r, 2, 78, DARK, 15, 0);
    p.Put(r, 79, VERTICAL, Attribute(15, 0));
  }

  p.Put(20, 1, VERTICAL, Attribute(15, 0));
  p.Fill(20, 2, 13, DARK, 15, 0);
  // The band lies two columns to the right of the panel's columns 12 to 68 and one row below its
  // last row, like a shadow; columns 69 and 70 continue it up the right side.
  p.Fill(20, 14, 70, MEDIUM, 15, 0);
  p.Fill(20, 71, 78, DARK, 15, 0);
  p.Put(20, 79, VERTICAL, Attribute(15, 0));

  p.Put(24, 1, DOUBLE_UP_LEFT_END, Attribute(15, 0));
  p.Fill(24, 2, 78, DOUBLE_HORIZONTAL, 15, 0);
  p.Put(24, 79, DOUBLE_UP_RIGHT_END, Attribute(15, 0));
}

// The panel rows 6 to 19, one column group of the table at a time.
void PanelRows(Picture& p) {
  // The shade of the two boxes, rows 10 to 16: lighter on top, darker below.
  auto shade = [](int row) { return row <= 11 ? LIGHT : row <= 14 ? MEDIUM : DARK; };
  // One step denser than shade on the same row: MEDIUM beside LIGHT on row 10, FULL beside DARK on
  // row 16. It is used for column 69, where the right box meets the panel.
  auto darker = [](int row) { return row <= 11 ? MEDIUM : row <= 14 ? DARK : FULL; };
  for (int r = 6; r <= 19; ++r) {
    p.Put(r, 1, VERTICAL, Attribute(15, 0));
    p.Put(r, 79, VERTICAL, Attribute(15, 0));
    // Bright on the left and black on the right, the outer edges make the panel look raised.
    p.Put(r, 12, LEFT_HALF, Attribute(9, 1));
    p.Put(r, 68, RIGHT_HALF, Attribute(0, 1));
    const bool boxRow = r >= 10 && r <= 16;
    if (r == 6 || r == 7 || r == 8 || r == 18 || r == 19) {
      p.Fill(r, 2, 11, DARK, 15, 0);
      p.Fill(r, 71, 78, DARK, 15, 0);
      // The shadow starts one row below the panel's top, so on row 6 these two columns are still
      // plain desktop.
      const int nextToPanel = r == 6 ? DARK : MEDIUM;
      p.Fill(r, 69, 70, nextToPanel, 15, 0);
    } else if (r == 9) {
      p.Put(r, 2, DOWN_RIGHT, Attribute(15, 0));
      // The line runs up to the panel's edge at column 12 without a corner. The right box likewise
      // starts at column 69 with a line, so both boxes seem to pass behind the panel.
      p.Fill(r, 3, 11, HORIZONTAL, 15, 0);
      p.Put(r, 69, HORIZONTAL, Attribute(8, 0));
      p.Fill(r, 70, 77, HORIZONTAL, 15, 0);
      p.Put(r, 78, DOWN_LEFT, Attribute(7, 0));
    } else if (boxRow) {
      p.Put(r, 2, VERTICAL, Attribute(15, 0));
      // The foreground is black on red, so a denser character darkens the box from row to row.
      p.Fill(r, 3, 11, shade(r), 0, 4);
      p.Put(r, 69, darker(r), Attribute(0, 4));
      p.Fill(r, 70, 77, shade(r), 0, 4);
      p.Put(r, 78, VERTICAL, Attribute(7, 0));
    } else {  // row 17
      p.Put(r, 2, UP_RIGHT, Attribute(15, 0));
      p.Fill(r, 3, 11, HORIZONTAL, 7, 0);
      p.Put(r, 69, HORIZONTAL, Attribute(8, 0));
      p.Fill(r, 70, 77, HORIZONTAL, 7, 0);
      p.Put(r, 78, UP_LEFT, Attribute(7, 0));
    }
    // The blue panel and its frame.
    if (r == 6) {
      // The inner frame has its dark and bright sides the other way round from the outer edges:
      // black at the top and left, bright blue at the right and bottom.
      p.Put(r, 13, DOWN_RIGHT, Attribute(0, 1));
      p.Fill(r, 14, 66, HORIZONTAL, 0, 1);
      p.Put(r, 67, DOWN_LEFT, Attribute(9, 1));
    } else if (r == 19) {
      p.Put(r, 13, UP_RIGHT, Attribute(0, 1));
      p.Fill(r, 14, 66, HORIZONTAL, 9, 1);
      p.Put(r, 67, UP_LEFT, Attribute(9, 1));
    } else {
      p.Put(r, 13, VERTICAL, Attribute(0, 1));
      p.Fill(r, 14, 66, BLANK, 15, 1);
      p.Put(r, 67, VERTICAL, Attribute(9, 1));
    }
  }
}

void KeyLegend(Picture& p) {
  p.Put(25, 1, LEFT_HALF, Attribute(12, 4));
  p.Fill(25, 2, 4, BLANK, 15, 4);
  p.Put(25, 5, RIGHT_HALF, Attribute(12, 4));
  // Each label must fill the gap between its edges exactly: nine characters from column 6 end at
  // 14, and the edge stands at 15. A shorter label would leave undescribed cells, a longer one
  // would lose its end to the edge.
  p.Text(25, 6, " F1=HELP ", 15, 4);
  p.Put(25, 15, RIGHT_HALF, Attribute(8, 4));
  p.Put(25, 16, BLANK, Attribute(15, 4));
  p.Put(25, 17, RIGHT_HALF, Attribute(12, 4));
  p.Text(25, 18, " F2=ABORT ", 15, 4);
  p.Put(25, 28, RIGHT_HALF, Attribute(8, 4));
  p.Fill(25, 29, 43, BLANK, 15, 4);
  p.Put(25, 44, RIGHT_HALF, Attribute(12, 4));
  p.Text(25, 45, " [ENTER] to confirm Selection ", 15, 4);
  p.Put(25, 75, RIGHT_HALF, Attribute(8, 4));
  p.Fill(25, 76, 78, BLANK, 15, 4);
  p.Put(25, 79, RIGHT_HALF, Attribute(8, 4));
}

ScreenImage ExpectedPicture() {
  Picture p;
  WholeRows(p);
  PanelRows(p);
  KeyLegend(p);
  // The picture is 79 columns wide; the last column is blank on black in all rows, the title bar
  // and the legend included.
  for (int r = 1; r <= platform::SCREEN_ROWS; ++r) p.Put(r, 80, BLANK, Attribute(15, 0));
  return p.cells;
}

// Only the attribute byte, one past the character, tells whether a cell was described. Without
// this test a gap in the tables would appear in the comparisons below as a wrong picture.
TEST(InstallerPicture, TheLayoutTablesDescribeEveryCell) {
  const ScreenImage expected = ExpectedPicture();
  for (int r = 1; r <= platform::SCREEN_ROWS; ++r)
    for (int c = 1; c <= platform::SCREEN_COLS; ++c)
      ASSERT_NE(expected[ScreenState::Offset(r, c) + 1], UNDESCRIBED) << "row " << r << " column " << c;
}

TEST(InstallerPicture, EveryCellHasTheCharacterAndColoursOfTheTables) {
  const ScreenImage expected = ExpectedPicture();
  // Differences gives a text that is empty when the images agree. This compares the stored image
  // itself, with no console involved.
  EXPECT_EQ(Differences(INSTALLER_SCREEN_IMAGE, expected), "");
}

TEST(InstallerPicture, TheTitleAndTheLabelsReadAsText) {
  platform::HeadlessPlatform hp{platform::DriveMap{}};
  DrawInstallerScreen(hp.Get());
  EXPECT_EQ(hp.RowText(1, 17, 57), "Installation Utility for Velmark's Quorra");
  EXPECT_EQ(hp.RowText(25, 6, 14), " F1=HELP ");
  EXPECT_EQ(hp.RowText(25, 18, 27), " F2=ABORT ");
  EXPECT_EQ(hp.RowText(25, 45, 74), " [ENTER] to confirm Selection ");
}

// The console states the picture is drawn in; DrawInstallerScreen must leave each as it was.
struct ConsoleSetting {
  const char* name;
  platform::TextWindow window;
  int fore, back;
  int row, col;  // window-relative
  bool visible;
  bool block;
};

// The window is set before Locate because the position counts from the window's corner: row 3,
// column 5 in the question window is row 11, column 25 of the screen.
void Apply(platform::Console& console, const ConsoleSetting& s) {
  console.SetWindow(s.window.top, s.window.bottom, s.window.left, s.window.right);
  console.SetColor(s.fore, s.back);
  console.Locate(s.row, s.col);
  console.ShowCursor(s.visible);
  if (s.block) {
    console.SetBlockCursor();
  } else {
    console.SetNormalCursor();
  }
}

TEST(InstallerPicture, DrawingReplacesEveryCellAndKeepsCursorColoursAndWindow) {
  // The cases reach the limits: the last column of the whole screen, and the bottom right cell of
  // the copy window, which has 10 rows and 56 columns. Colour 20 is 4 with 16 added for blinking.
  for (const ConsoleSetting& s : {
           ConsoleSetting{"question window", {9, 18, 21, 61}, 15, 1, 3, 5, true, true},
           ConsoleSetting{"whole screen", {1, 25, 1, 80}, 7, 0, 24, 80, false, false},
           ConsoleSetting{"copy window, blinking", {9, 18, 21, 76}, 20, 4, 10, 56, true, false},
       }) {
    SCOPED_TRACE(s.name);
    platform::HeadlessPlatform hp{platform::DriveMap{}};
    platform::Console& console = hp.console;
    ScreenImage junk{};
    // Even bytes are characters, odd ones attributes. Neither 'Z' nor 0x8E occurs in the expected
    // picture, so a cell that the drawing skips is reported.
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 'Z' : 0x8E);
    console.WriteScreen(junk);
    Apply(console, s);
    // This has to be a copy, taken after Apply, since the console's own state goes on changing. It
    // supplies the cursor shape and border, for which the table holds no values.
    const ScreenState before = console.Screen();

    DrawInstallerScreen(hp.Get());

    EXPECT_EQ(Differences(console.ReadScreen(), ExpectedPicture()), "");
    EXPECT_EQ(console.Window().top, s.window.top);
    EXPECT_EQ(console.Window().bottom, s.window.bottom);
    EXPECT_EQ(console.Window().left, s.window.left);
    EXPECT_EQ(console.Window().right, s.window.right);
    EXPECT_EQ(console.Fore(), s.fore);
    EXPECT_EQ(console.Back(), s.back);
    EXPECT_EQ(console.CursorRow(), s.row);
    EXPECT_EQ(console.CursorCol(), s.col);
    EXPECT_EQ(console.Screen().cursorVisible, before.cursorVisible);
    EXPECT_EQ(console.Screen().cursorShape, before.cursorShape);
    EXPECT_EQ(console.Screen().border, before.border);

    // Printing goes on where the cursor stood, in the colours that were set.
    console.Print("Q");
    // Both positions count from 1, hence the minus one: row 10 in a window starting at row 9 is
    // screen row 18.
    const int row = s.window.top + s.row - 1, col = s.window.left + s.col - 1;
    EXPECT_EQ(console.Screen().Char(row, col), 'Q');
    // The attribute holds the colour without the 16 and the blinking separately, so 20 becomes
    // colour 4 with blinking on.
    EXPECT_EQ(console.Screen().Attr(row, col), Attribute(s.fore & 15, s.back, s.fore >= 16));
  }
}

// ---- F1: the help text ----

// The installer's screen as it stands at a question: the picture, colours 15 on 1, the
// question window.
class HelpAndEnd : public ::testing::Test {
 protected:
  HelpAndEnd() : hp(platform::DriveMap{}) {}
  void AtQuestion(int fore, int back) {
    DrawInstallerScreen(hp.Get());
    hp.console.SetWindow(9, 18, 21, 61);
    hp.console.SetColor(fore, back);
    hp.console.Locate(2, 1);
  }
  // The picture with the help window drawn over it: rows 7 to 18, columns 20 to 60, in the
  // given colours, the title on the frame line above.
  static ScreenImage HelpScreen(int fore, int back, bool withLines) {
    Picture p;
    // Copying the whole picture in also replaces the UNDESCRIBED marks set by the constructor.
    p.cells = ExpectedPicture();
    for (int r = 7; r <= 18; ++r) p.Fill(r, 20, 60, BLANK, fore, back);
    p.Text(6, 37, HELP_TITLE, fore, back);
    if (withLines) {
      int row = 7;
      // The rows were blanked just before, so a line shorter than the window leaves blanks behind
      // it, not remains of the panel.
      for (const char* line : HELP_LINES) p.Text(row++, 20, line, fore, back);
    }
    return p.cells;
  }
  platform::HeadlessPlatform hp;
};

TEST_F(HelpAndEnd, TheHelpTextFillsTheWindowUnderTheTitleOnTheFrameLine) {
  struct Case {
    const char* name;
    int fore, back;
  };
  for (const Case& c : {Case{"the installer's colours", 15, 1}, Case{"other colours", 14, 4}}) {
    SCOPED_TRACE(c.name);
    // A platform of its own for each case, because the first help screen and its used-up script
    // would otherwise still be there for the second.
    platform::HeadlessPlatform local{platform::DriveMap{}};
    DrawInstallerScreen(local.Get());
    local.console.SetWindow(9, 18, 21, 61);
    local.console.SetColor(c.fore, c.back);
    // No key: the script runs out while the help waits for its field.
    EXPECT_THROW(ShowInstallerHelp(local.Get()), platform::HeadlessStop);
    // The platform was created outside the throwing call, so its screen can still be read as the
    // help left it.
    EXPECT_EQ(Differences(local.console.ReadScreen(), HelpScreen(c.fore, c.back, true)), "");
    EXPECT_EQ(local.RowText(6, 37, 42), "<HELP>");
    // The field is read at the top left of the help text.
    EXPECT_EQ(local.console.Screen().cursorRow, 7);
    EXPECT_EQ(local.console.Screen().cursorCol, 20);
  }
}

TEST_F(HelpAndEnd, WhatIsTypedAtTheHelpEchoesOverItsFirstLine) {
  AtQuestion(15, 1);
  // Without Enter the field stays open, so the script runs out with the echo still on the screen.
  hp.device.Type("ab");
  EXPECT_THROW(ShowInstallerHelp(hp.Get()), platform::HeadlessStop);
  const std::string first = HELP_LINES[0];
  // The text starts at column 20, so its last character is at 19 plus its length. Only the first
  // two characters are replaced.
  EXPECT_EQ(hp.RowText(7, 20, 19 + static_cast<int>(first.size())), "ab" + first.substr(2));
  EXPECT_EQ(hp.RowText(8, 20, 19 + static_cast<int>(std::string(HELP_LINES[1]).size())), HELP_LINES[1]);
}

TEST_F(HelpAndEnd, EnterClearsTheHelpTextAndStartsTheInstallationOver) {
  AtQuestion(15, 1);
  hp.device.Type("whatever\r");
  // The help does not return to the question; Enter leaves it by the Restart exception, whatever
  // was typed before. The comparison below also shows that the echoed text is gone.
  EXPECT_THROW(ShowInstallerHelp(hp.Get()), platform::Restart);
  // Rows 7 to 18 are cleared; the title stays on the frame line until the picture is drawn.
  EXPECT_EQ(Differences(hp.console.ReadScreen(), HelpScreen(15, 1, false)), "");
}

// ---- F2 and the end: a blank screen, the cursor on row 24 ----

TEST_F(HelpAndEnd, TheEndLeavesABlankScreenWithTheCursorOnRow24AndClosesTheFiles) {
  struct Case {
    const char* name;
    platform::TextWindow window;
    int fore, back;
  };
  // Windows and colours differ so that the checks can tell what is reset from what is kept: the
  // window returns to the whole screen and the background to 0, while the foreground stays.
  for (const Case& c : {
           Case{"completion screen", {9, 18, 20, 60}, 15, 1},
           Case{"copy window in yellow", {9, 18, 21, 76}, 14, 1},
           Case{"help window, other colours", {7, 18, 20, 60}, 10, 4},
       }) {
    SCOPED_TRACE(c.name);
    // Declared before the platform so that it is destroyed after it: the files opened on drive C
    // lie in this folder.
    platform::TempFolder drive;
    platform::DriveMap drives;
    drives.Map('C', drive.Path());
    platform::HeadlessPlatform local{std::move(drives)};
    DrawInstallerScreen(local.Get());
    local.console.SetWindow(c.window.top, c.window.bottom, c.window.left, c.window.right);
    local.console.SetColor(c.fore, c.back);
    local.console.Print("text");
    // Two files under separate numbers and in different modes are left open on purpose; the test
    // never closes them, so finding them closed is the work of EndInstaller.
    local.dos.Open(1, "C:\\ONE.TXT", platform::OpenMode::Output);
    local.dos.Write(1, "kept");
    local.dos.Open(7, "C:\\SEVEN.TXT", platform::OpenMode::Append);
    local.dos.Write(7, "also kept");

    // Starts at a value other than the expected 0, so the check also fails if EndInstaller returns
    // without throwing ProgramEnd.
    int status = -1;
    try {
      EndInstaller(local.Get());
    } catch (const platform::ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 0);

    const ScreenState& screen = local.console.Screen();
    // Counting the wrong cells gives one failure message where separate checks could give 2000.
    int wrong = 0;
    for (int r = 1; r <= platform::SCREEN_ROWS; ++r)
      for (int col = 1; col <= platform::SCREEN_COLS; ++col)
        if (screen.Char(r, col) != ' ' || screen.Attr(r, col) != Attribute(c.fore, 0)) ++wrong;
    EXPECT_EQ(wrong, 0) << "cells that are not blanks in the foreground on 0";
    EXPECT_EQ(screen.cursorRow, 24);
    EXPECT_EQ(screen.cursorCol, 1);
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(local.console.Window().top, 1);
    EXPECT_EQ(local.console.Window().bottom, 25);
    EXPECT_EQ(local.console.Window().left, 1);
    EXPECT_EQ(local.console.Window().right, 80);
    EXPECT_EQ(local.console.Fore(), c.fore);
    EXPECT_EQ(local.console.Back(), 0);
    EXPECT_FALSE(local.dos.IsOpen(1));
    EXPECT_FALSE(local.dos.IsOpen(7));
    // Read from the host folder, not through the emulated DOS, so the text must have reached the
    // disk, with nothing added to it.
    EXPECT_EQ(drive.Read("ONE.TXT"), "kept");
    EXPECT_EQ(drive.Read("SEVEN.TXT"), "also kept");
  }
}

}  // namespace
}  // namespace installer
