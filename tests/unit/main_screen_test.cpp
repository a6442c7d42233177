// The main screen picture cell by cell against its layout tables, and DrawMainScreen's
// promise to replace every cell while keeping the cursor, the colours and the window.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "menu/screens/main_screen.h"
#include "tests/unit/expected_picture.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
using platform::ScreenImage;
using platform::ScreenState;

using testing_support::UNDESCRIBED;
// The banner text is the product's own wording: its cells are checked apart.
constexpr int BANNER_FIRST_ROW = 18, BANNER_LAST_ROW = 20, BANNER_FIRST_COL = 8, BANNER_LAST_COL = 18;

// Both ends count: three rows of eleven columns.
bool InBanner(int row, int col) {
  return row >= BANNER_FIRST_ROW && row <= BANNER_LAST_ROW && col >= BANNER_FIRST_COL && col <= BANNER_LAST_COL;
}

using testing_support::Picture;

// Codes of code page 437: 176 to 178 are the shades from light to dark, 219 to 223 the full and
// half blocks.
constexpr int BLANK = 32, LIGHT = 176, MEDIUM = 177, DARK = 178, FULL = 219, LOWER = 220, LEFT_HALF = 221,
              RIGHT_HALF = 222, UPPER = 223, LINE = 196, DOUBLE_LINE = 205, CORNER_DR = 201, CORNER_UL = 188,
              TRIANGLE = 17;

// Column 1 is framed in all 25 rows, column 80 just in rows 2 to 24: its two corners are blanks on
// red. The other parts keep to columns 2 to 79.
void Frame(Picture& p) {
  for (int r = 1; r <= 25; ++r) p.Put(r, 1, LEFT_HALF, Attribute(12, 4));
  for (int r = 2; r <= 24; ++r) p.Put(r, 80, LEFT_HALF, Attribute(12, 4));
  p.Put(1, 80, BLANK, Attribute(0, 4));
  p.Put(25, 80, BLANK, Attribute(0, 4));
}

void TitleLine(Picture& p) {
  p.Fill(1, 2, 19, LINE, 0, 4);
  p.Chars(1, 20, {DARK, DARK, MEDIUM, MEDIUM, LIGHT, LIGHT}, 4, 0);
  // "Q U O R R A  Ver 4.0" is 20 characters: centred in columns 26 to 55, five blanks each side.
  p.Fill(1, 26, 55, BLANK, 14, 0);
  // Has to follow the Fill, which would otherwise blank the title out again.
  p.Text(1, 31, "Q U O R R A  Ver 4.0", 14, 0);
  p.Chars(1, 56, {LIGHT, LIGHT, MEDIUM, MEDIUM, DARK, DARK}, 4, 0);
  p.Fill(1, 62, 79, LINE, 0, 4);
}

// The tabs start at columns 2, 18, 34, 50 and 66. The fifth would reach column 81, so each is
// built in a picture of its own and copied no further than column 79, which leaves the frame in
// column 80 alone.
void PageTabs(Picture& p) {
  for (int page = 1; page <= 5; ++page) {
    const int b = 2 + 16 * (page - 1);
    Picture tab;  // the full 16-column group, then cut at column 79
    tab.Put(2, b, FULL, Attribute(15, 7));
    tab.Fill(2, b + 1, b + 3, BLANK, 15, 7);
    // Nine characters, columns b + 4 to b + 12, so the text ends where the tab's face does and the
    // gap at b + 13 follows.
    tab.Text(2, b + 4, "Menu " + std::to_string(page) + "   ", 4, 7);
    tab.Put(2, b + 13, BLANK, Attribute(7, 0));
    tab.Put(2, b + 14, DOUBLE_LINE, Attribute(3, 0));
    tab.Put(2, b + 15, DOUBLE_LINE, Attribute(11, 0));
    tab.Put(3, b, UPPER, Attribute(15, 7));
    tab.Fill(3, b + 1, b + 12, UPPER, 7, 0);
    tab.Put(3, b + 13, BLANK, Attribute(7, 0));
    tab.Put(3, b + 14, DARK, Attribute(7, 0));
    tab.Put(3, b + 15, DARK, Attribute(15, 0));
    tab.Fill(4, b, b + 1, DARK, 15, 0);
    tab.Fill(4, b + 2, b + 14, DARK, 7, 0);
    tab.Put(4, b + 15, DARK, Attribute(15, 0));
    for (int r = 2; r <= 4; ++r)
      for (int c = b; c <= b + 15 && c <= 79; ++c) {
        // A cell is two bytes, the character and then its attribute.
        const int at = ScreenState::Offset(r, c);
        p.Put(r, c, tab.cells[at], tab.cells[at + 1]);
      }
  }
}

// The box covers columns 5 to 19 of rows 17 to 21. It is drawn over the menu area's shading, so
// the cells it skips, such as (17, 20) and (22, 5), keep that shading.
void BannerBox(Picture& p) {
  p.Put(17, 5, FULL, Attribute(15, 7));
  p.Fill(17, 6, 18, UPPER, 15, 7);
  p.Put(17, 19, UPPER, Attribute(7, 0));
  for (int r = 18; r <= 20; ++r) {
    p.Put(r, 5, FULL, Attribute(15, 7));
    p.Fill(r, 6, 7, BLANK, 15, 7);
    // Blanks stand in here so that the cells count as described; ExpectPicture compares their
    // colours with the image but not these characters.
    p.Fill(r, 8, 18, BLANK, 0, 7);  // the banner text: checked apart
    p.Put(r, 19, BLANK, Attribute(7, 0));
  }
  // The shadow starts one row below the box's top and, in row 22, two columns right of its left
  // edge. Its colour 7 sets it off from the surrounding shading in 15.
  for (int r = 18; r <= 21; ++r) p.Put(r, 20, DARK, Attribute(7, 0));
  p.Put(21, 5, UPPER, Attribute(15, 7));
  p.Fill(21, 6, 18, UPPER, 7, 0);
  p.Put(21, 19, BLANK, Attribute(7, 0));
  p.Fill(22, 7, 20, DARK, 7, 0);
}

void InstructionBox(Picture& p) {
  p.Put(17, 23, FULL, Attribute(7, 0));
  p.Fill(17, 24, 56, UPPER, 7, 0);
  // One cell joins two edges: its upper half, in background 7, carries on the top edge, and its
  // lower half, in colour 8, begins the dark right edge.
  p.Put(17, 57, LOWER, Attribute(8, 7));
  for (int r = 18; r <= 20; ++r) {
    p.Put(r, 23, FULL, Attribute(7, 0));
    p.Put(r, 24, BLANK, Attribute(7, 0));
  }
  // Each of the three texts is exactly 32 characters with its blanks, filling columns 25 to 56 up
  // to the right edge at 57. A change of wording has to keep that width.
  p.Text(18, 25, " Use Arrow Keys or Alpha-Quick  ", 11, 0);
  p.Text(19, 25, " Search a Task by beginning to  ", 11, 0);
  p.Text(20, 25, " type its title. <ENTER> to Run ", 11, 0);
  for (int r = 18; r <= 21; ++r) {
    p.Put(r, 57, FULL, Attribute(8, 0));
    p.Put(r, 58, DARK, Attribute(7, 0));
  }
  p.Put(21, 23, FULL, Attribute(7, 0));
  p.Fill(21, 24, 56, LOWER, 8, 0);
  p.Fill(22, 25, 58, DARK, 7, 0);
}

// The key is shaped like an L turned round: rows 17 and 18 start at column 64, rows 19 to 21 reach
// left to column 61. All end at column 75, with the shadow in column 76 and row 22.
void EnterKey(Picture& p) {
  p.Put(17, 64, FULL, Attribute(15, 0));
  p.Fill(17, 65, 74, UPPER, 15, 7);
  p.Put(17, 75, UPPER, Attribute(7, 0));
  p.Put(18, 64, FULL, Attribute(15, 0));
  p.Fill(18, 65, 69, BLANK, 15, 7);
  // The top of the bent arrow. It stands in column 70, right above the corner that ends the
  // arrow's three characters in row 19, so the two strokes join.
  p.Put(18, 70, CORNER_DR, Attribute(0, 7));
  p.Fill(18, 71, 74, BLANK, 0, 7);
  p.Put(19, 61, FULL, Attribute(15, 7));
  p.Fill(19, 62, 64, UPPER, 15, 7);
  p.Fill(19, 65, 67, BLANK, 15, 7);
  p.Chars(19, 68, {TRIANGLE, DOUBLE_LINE, CORNER_UL}, 0, 7);
  // A full block in colour 7 looks the same as a blank on background 7, but the test compares
  // codes and attributes, so one can't be swapped for the other.
  p.Fill(19, 71, 74, FULL, 7, 0);
  p.Put(20, 61, FULL, Attribute(15, 7));
  p.Fill(20, 62, 63, BLANK, 15, 7);
  p.Text(20, 64, "To Select", 0, 7);
  p.Fill(20, 73, 74, FULL, 7, 0);
  p.Put(21, 61, UPPER, Attribute(15, 7));
  p.Fill(21, 62, 74, UPPER, 7, 0);
  for (int r = 18; r <= 21; ++r) {
    p.Put(r, 75, BLANK, Attribute(7, 0));
    p.Put(r, 76, DARK, Attribute(7, 0));
  }
  p.Fill(22, 63, 76, DARK, 7, 0);
}

// Two empty boxes of 17 columns, 23 to 39 and 41 to 57. Their bars at 22, 40 and 58 line up with
// separators of the key legend in the row below.
void DisplayBoxes(Picture& p) {
  p.Fill(23, 2, 21, DARK, 15, 0);
  p.Put(23, 22, LEFT_HALF, Attribute(15, 7));
  p.Fill(23, 23, 39, BLANK, 14, 0);
  p.Put(23, 40, LEFT_HALF, Attribute(15, 7));
  p.Fill(23, 41, 57, BLANK, 14, 0);
  p.Put(23, 58, LEFT_HALF, Attribute(15, 7));
  p.Fill(23, 59, 79, DARK, 15, 0);
}

// The pieces cover columns 2 to 79 without a gap. Many blanks are put one by one because their
// attributes differ though nothing shows: column 23 has colour 7, column 24 has 15.
void KeyLegend(Picture& p) {
  auto separator = [&](int col) { p.Put(24, col, LEFT_HALF, Attribute(15, 7)); };
  p.Text(24, 2, " ESC ", 15, 0);
  p.Text(24, 7, "EXIT ", 11, 0);
  separator(12);
  p.Text(24, 13, " F1", 15, 0);
  p.Text(24, 16, " ", 14, 0);
  p.Text(24, 17, "HELP", 11, 0);
  p.Text(24, 21, " ", 15, 0);
  separator(22);
  p.Text(24, 23, " ", 7, 0);
  p.Text(24, 24, " ", 15, 0);
  p.Text(24, 25, "ALARMS: NONE  ", 7, 0);
  p.Text(24, 39, " ", 15, 0);
  separator(40);
  p.Text(24, 41, "  ", 15, 0);
  p.Text(24, 43, "EVENTS: NONE", 7, 0);
  p.Text(24, 55, " ", 11, 0);
  p.Text(24, 56, "  ", 15, 0);
  separator(58);
  p.Text(24, 59, " F2 ", 15, 0);
  p.Text(24, 63, "ALARM", 11, 0);
  p.Text(24, 68, " ", 15, 0);
  separator(69);
  p.Text(24, 70, " F3 ", 15, 0);
  p.Text(24, 74, "CALDR ", 11, 0);
}

void BottomLine(Picture& p) {
  p.Fill(25, 2, 16, LINE, 0, 4);
  p.Chars(25, 17, {DARK, DARK, MEDIUM, MEDIUM, LIGHT, LIGHT}, 4, 0);
  p.Fill(25, 23, 57, BLANK, 4, 0);
  // This and the next two recolour single blanks of the field just filled, so they must come after
  // the Fill.
  p.Put(25, 25, BLANK, Attribute(15, 0));
  p.Put(25, 54, BLANK, Attribute(15, 0));
  p.Put(25, 26, BLANK, Attribute(11, 0));
  p.Chars(25, 58, {LIGHT, LIGHT, MEDIUM, MEDIUM, DARK, DARK}, 4, 0);
  p.Fill(25, 64, 79, LINE, 0, 4);
}

// Later parts overwrite earlier ones, so the shading of rows 5 to 22 has to be laid before the
// three boxes that stand on it. Cells that no part puts stay marked as undescribed, and
// ExpectPicture reports them.
Picture ExpectedPicture() {
  Picture p;
  Frame(p);
  TitleLine(p);
  PageTabs(p);
  for (int r = 5; r <= 22; ++r) p.Fill(r, 2, 79, DARK, 15, 0);  // menu area; panel rows' shading
  BannerBox(p);
  InstructionBox(p);
  EnterKey(p);
  DisplayBoxes(p);
  KeyLegend(p);
  BottomLine(p);
  return p;
}

// Every cell against the expected picture; the banner text only for its colours and for
// being plain printable text.
void ExpectPicture(const ScreenImage& actual) {
  const Picture expected = ExpectedPicture();
  // Counts each differing cell, but just the first 20 are spelled out. A picture shifted by one
  // column would otherwise print hundreds of messages; the check at the end still gives the total.
  int mismatches = 0;
  for (int r = 1; r <= platform::SCREEN_ROWS; ++r) {
    for (int c = 1; c <= platform::SCREEN_COLS; ++c) {
      const int at = ScreenState::Offset(r, c);
      // A gap in the expected layout makes the comparison pointless, so this ends the function at
      // once.
      ASSERT_NE(expected.cells[at + 1], UNDESCRIBED) << "the layout leaves (" << r << ", " << c << ") out";
      const int ch = actual[at], attr = actual[at + 1];
      if (InBanner(r, c)) {
        EXPECT_EQ(attr, Attribute(0, 7)) << "banner (" << r << ", " << c << ")";
        EXPECT_TRUE(ch >= 32 && ch < 127) << "banner (" << r << ", " << c << ") holds character " << ch;
        continue;
      }
      if (ch != expected.cells[at] || attr != expected.cells[at + 1]) {
        if (++mismatches <= 20) {
          ADD_FAILURE() << "cell (" << r << ", " << c << "): character " << ch << " attribute " << attr
                        << ", expected character " << int{expected.cells[at]} << " attribute "
                        << int{expected.cells[at + 1]};
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(MainScreenImage, EveryCellMatchesTheLayout) { ExpectPicture(MAIN_SCREEN_IMAGE); }

// The text may be reworded freely as long as it stays printable ASCII within columns 8 to 18.
TEST(MainScreenImage, BannerRowsAreBlankFilledTextOfAtMostElevenCharacters) {
  for (int r = BANNER_FIRST_ROW; r <= BANNER_LAST_ROW; ++r) {
    // Column 7 before the text and column 19 after it stay the box's own blanks.
    EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, 7)], BLANK) << "row " << r;
    EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, 19)], BLANK) << "row " << r;
    for (int c = BANNER_FIRST_COL; c <= BANNER_LAST_COL; ++c) {
      const int ch = MAIN_SCREEN_IMAGE[ScreenState::Offset(r, c)];
      EXPECT_TRUE(ch >= 32 && ch < 127) << "row " << r << " column " << c << ": " << ch;
      EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, c) + 1], Attribute(0, 7));
    }
  }
}

TEST(MainScreenImage, TheCornersOfColumn80AreBlankOnRedNotTheFrame) {
  for (const int r : {1, 25}) {
    EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, 80)], BLANK) << "row " << r;
    EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, 80) + 1], Attribute(0, 4)) << "row " << r;
  }
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, 80)], LEFT_HALF) << "row " << r;
    EXPECT_EQ(MAIN_SCREEN_IMAGE[ScreenState::Offset(r, 80) + 1], Attribute(12, 4)) << "row " << r;
  }
}

class DrawMainScreenTest : public MenuScenario {};

// Starts from a screen where every cell holds something else, so a cell left undrawn shows up. The
// console's state is set after that screen is written and before the call under test.
TEST_F(DrawMainScreenTest, EveryCellIsReplacedAndCursorColoursAndWindowAreKept) {
  platform::Console& console = P().console;
  ScreenImage earlier{};
  for (std::size_t i = 0; i < earlier.size(); i += 2) {
    earlier[i] = 'X';
    earlier[i + 1] = 0xDA;  // blinking light green on light magenta: nothing of it may survive
  }
  console.WriteScreen(earlier);
  // The order is top, bottom, left, right. The cursor set next counts from the window's corner:
  // row 4, column 7 is screen row 5 + 4 - 1 = 8, column 10 + 7 - 1 = 16, where the 'a' printed at
  // the end must appear.
  console.SetWindow(5, 12, 10, 40);
  console.Locate(4, 7);
  // 16 added to a foreground colour means blinking: 19 is 16 + 3, hence Attribute(3, 2, true)
  // below.
  console.SetColor(19, 2);  // blinking cyan on green
  console.ShowCursor(true);

  DrawMainScreen(P().Get());

  ExpectPicture(console.ReadScreen());
  EXPECT_EQ(console.ReadScreen(), MAIN_SCREEN_IMAGE);
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorCol(), 7);
  EXPECT_EQ(console.Fore(), 19);
  EXPECT_EQ(console.Back(), 2);
  EXPECT_EQ(console.Window().top, 5);
  EXPECT_EQ(console.Window().bottom, 12);
  EXPECT_EQ(console.Window().left, 10);
  EXPECT_EQ(console.Window().right, 40);
  EXPECT_TRUE(console.Screen().cursorVisible);

  console.Print("ab");
  EXPECT_EQ(console.Screen().Char(8, 16), 'a') << "printing goes on at the kept cursor";
  EXPECT_EQ(console.Screen().Attr(8, 17), Attribute(3, 2, true)) << "in the kept colours";
}

// Fails if the second call took the picture for still being there and skipped any of it.
TEST_F(DrawMainScreenTest, DrawingAgainRestoresThePictureOverAnythingDrawnSince) {
  platform::Console& console = P().console;
  DrawMainScreen(P().Get());
  console.SetColor(14, 4);
  console.Locate(10, 20);
  console.Print("A PANEL THAT WAS OVER THE MENU");
  console.Locate(25, 79);
  console.Print("Z");
  DrawMainScreen(P().Get());
  EXPECT_EQ(console.ReadScreen(), MAIN_SCREEN_IMAGE);
}

}  // namespace
}  // namespace menu
