// The framed box with its drop shadow: frame characters and colours, the shadow's attribute
// rule, drawing twice, the narrowest box, and boxes whose shadow would leave the screen.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "menu/screens/main_screen.h"
#include "menu/screens/shadow_box.h"
#include "platform/console/console.h"
#include "platform/headless/headless.h"

namespace menu {
namespace {

using platform::Attribute;
using platform::ScreenImage;
using platform::ScreenState;

// Each test fills a headless 80 by 25 text screen with a known image, calls DrawShadowBox on it
// and compares the cells read back with what the test works out from the box's coordinates. Rows
// and columns count from 1, and a box's limits are part of its frame. The arguments run
// foreground, background, left, right, top, bottom. Expected values for untouched and shadowed
// cells come from the image written before the call, so every drawing needs its WriteScreen first.
constexpr int TOP_LEFT = 201, TOP_RIGHT = 187, BOTTOM_LEFT = 200, BOTTOM_RIGHT = 188, SIDE = 186, EDGE = 205;

class ShadowBoxTest : public ::testing::Test {
 protected:
  // A screen of one character in one attribute everywhere.
  static ScreenImage Uniform(std::uint8_t ch, std::uint8_t attr) {
    ScreenImage image{};
    // Character and attribute bytes alternate, the character first, so a step of two visits one
    // cell.
    for (std::size_t i = 0; i < image.size(); i += 2) {
      image[i] = ch;
      image[i + 1] = attr;
    }
    return image;
  }
  // A screen in which every cell differs, so that a cell written in the wrong place shows.
  static ScreenImage Patterned() {
    ScreenImage image{};
    for (int r = 1; r <= platform::SCREEN_ROWS; ++r)
      for (int c = 1; c <= platform::SCREEN_COLS; ++c) {
        // Neighbours differ in both bytes: (1, 1) holds 'I' and 48, (1, 2) holds 'J' and 65, (2,
        // 1) holds 'P' and 79. The characters stay within A to Z, so an old character can never
        // pass for a frame character, while the attributes also take values with the blink and
        // intensity bits set.
        image[ScreenState::Offset(r, c)] = static_cast<std::uint8_t>('A' + (r * 7 + c) % 26);
        image[ScreenState::Offset(r, c) + 1] = static_cast<std::uint8_t>((r * 31 + c * 17) % 256);
      }
    return image;
  }
  std::uint8_t Char(int r, int c) const { return console.Screen().Char(r, c); }
  std::uint8_t Attr(int r, int c) const { return console.Screen().Attr(r, c); }

  // Members are built in the order they are declared: the device needs the clock, and the console
  // needs both. Each test gets a fresh fixture, but the cases looped over inside one test share
  // the console and its colours.
  platform::HeadlessClock clock;
  platform::HeadlessDevice device{clock};
  platform::Console console{device, clock};
};

// The parameter prompt's box over the main screen, cell by cell as the layout describes it.
TEST_F(ShadowBoxTest, ThePromptBoxOverTheMainScreen) {
  console.WriteScreen(MAIN_SCREEN_IMAGE);
  DrawShadowBox(console, 0, 6, 16, 66, 10, 16);
  const std::uint8_t frame = Attribute(0, 6);

  EXPECT_EQ(Char(10, 16), TOP_LEFT);
  EXPECT_EQ(Char(10, 66), TOP_RIGHT);
  EXPECT_EQ(Char(16, 16), BOTTOM_LEFT);
  EXPECT_EQ(Char(16, 66), BOTTOM_RIGHT);
  for (int r = 11; r <= 15; ++r) {
    EXPECT_EQ(Char(r, 16), SIDE) << "row " << r;
    EXPECT_EQ(Char(r, 66), SIDE) << "row " << r;
  }
  for (int c = 17; c <= 65; ++c) {
    EXPECT_EQ(Char(10, c), EDGE) << "column " << c;
    EXPECT_EQ(Char(16, c), EDGE) << "column " << c;
  }
  // For this box the frame is 14 side cells and 98 edge cells. The shadow is one column to the
  // right and one row down: rows 11 to 17 of column 67, and columns 17 to 66 of row 17. The corner
  // (17, 67) is counted with the column.
  std::set<std::pair<int, int>> frameCells, shadowCells;
  for (int r = 10; r <= 16; ++r) frameCells.insert({r, 16}), frameCells.insert({r, 66});
  for (int c = 17; c <= 65; ++c) frameCells.insert({10, c}), frameCells.insert({16, c});
  for (int r = 11; r <= 17; ++r) shadowCells.insert({r, 67});
  for (int c = 17; c <= 66; ++c) shadowCells.insert({17, c});

  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const int at = ScreenState::Offset(r, c);
      const std::uint8_t oldChar = MAIN_SCREEN_IMAGE[at], oldAttr = MAIN_SCREEN_IMAGE[at + 1];
      if (frameCells.count({r, c})) {
        EXPECT_EQ(Attr(r, c), frame) << "frame (" << r << ", " << c << ")";
      } else if (shadowCells.count({r, c})) {
        EXPECT_EQ(Char(r, c), oldChar) << "shadow keeps the character at (" << r << ", " << c << ")";
        // Bit 3 is the foreground intensity; the mask drops the foreground colour, the background
        // and the blink bit.
        EXPECT_EQ(Attr(r, c), oldAttr & 8) << "shadow (" << r << ", " << c << ")";
      } else {
        EXPECT_EQ(Char(r, c), oldChar) << "untouched (" << r << ", " << c << ")";
        EXPECT_EQ(Attr(r, c), oldAttr) << "untouched (" << r << ", " << c << ")";
      }
    }
  }
  EXPECT_EQ(console.Fore(), 0) << "the frame's colours stay set";
  EXPECT_EQ(console.Back(), 6);
}

// In a text attribute, bits 0 to 2 are the foreground, bit 3 its intensity, bits 4 to 6 the
// background and bit 7 the blink. So 206, binary 11001110, becomes 8, and 0x70, with bit 3 clear,
// becomes 0.
TEST_F(ShadowBoxTest, AShadowCellKeepsOnlyTheForegroundIntensity) {
  struct Case {
    int before;
    int after;
  };
  for (const Case& c : {
           Case{31, 8},    // bright white on blue
           Case{7, 0},     // light grey on black
           Case{206, 8},   // blinking yellow on red
           Case{0x70, 0},  // black on light grey, a button
           Case{0x78, 8},  // dark grey on light grey
           Case{0x8F, 8},  // blinking white on black
           Case{8, 8},     // already a shadow
           Case{0, 0},
       }) {
    // The whole screen is rewritten for each case; otherwise the shadow cells would still hold the
    // darkened attributes of the case before.
    console.WriteScreen(Uniform('s', static_cast<std::uint8_t>(c.before)));
    DrawShadowBox(console, 15, 1, 30, 50, 5, 12);
    for (int r = 6; r <= 13; ++r) {
      EXPECT_EQ(Attr(r, 51), c.after) << "attribute " << c.before << " at (" << r << ", 51)";
      EXPECT_EQ(Char(r, 51), 's');
    }
    // The row includes column 51, already checked as the foot of the shadow column. Masking that
    // corner twice would give the same value, since 8 & 8 is 8.
    for (int col = 31; col <= 51; ++col) {
      EXPECT_EQ(Attr(13, col), c.after) << "attribute " << c.before << " at (13, " << col << ")";
      EXPECT_EQ(Char(13, col), 's');
    }
    EXPECT_EQ(Attr(5, 51), c.before) << "the shadow starts one row below the top";
    EXPECT_EQ(Attr(13, 30), c.before) << "and one column right of the left side";
    EXPECT_EQ(Attr(8, 40), c.before) << "the inside is neither cleared nor filled";
    EXPECT_EQ(Char(8, 40), 's');
  }
}

// The second drawing finds its own frame and shadow on the screen. The frame is written over with
// the same bytes, and a shadow cell that went from 31 to 8 stays 8.
TEST_F(ShadowBoxTest, DrawingTheSameBoxTwiceChangesNothingMore) {
  console.WriteScreen(MAIN_SCREEN_IMAGE);
  DrawShadowBox(console, 0, 7, 21, 59, 5, 19);
  const ScreenImage once = console.ReadScreen();
  DrawShadowBox(console, 0, 7, 21, 59, 5, 19);
  EXPECT_EQ(console.ReadScreen(), once);
}

// The frame in every caller's colours and shapes: what lies where, and the colours left set.
TEST_F(ShadowBoxTest, FrameShapesAndColours) {
  struct Case {
    const char* name;
    int fore, back, left, right, top, bottom;
  };
  // The largest box stops at column 79 and row 24, which leaves column 80 and row 25 for the
  // shadow. At width 2 no column lies between the sides, and at height 2 no row lies between the
  // edges.
  for (const Case& c : {
           Case{"parameter prompt", 0, 6, 16, 66, 10, 16},
           Case{"blanker notice", 14, 4, 15, 66, 11, 16},
           Case{"insert panel", 0, 7, 21, 59, 5, 19},
           Case{"file update notice", 0, 3, 21, 59, 10, 15},
           Case{"alarm settings", 0, 7, 16, 66, 9, 16},
           Case{"width 2: corners and sides only", 0, 7, 10, 11, 5, 8},
           Case{"height 2: corners and edges only", 15, 1, 30, 40, 3, 4},
           Case{"blinking frame colour", 30, 1, 2, 20, 2, 6},
           Case{"largest legal box", 12, 0, 1, 79, 1, 24},
       }) {
    const ScreenImage before = Patterned();
    console.WriteScreen(before);
    // Alarm settings and the width 2 box use the same colours, so without this reset the second
    // could pass the colour checks at the end on what the first left set.
    console.SetColor(7, 0);
    DrawShadowBox(console, c.fore, c.back, c.left, c.right, c.top, c.bottom);
    // A foreground of 16 or more means blinking: 30 gives colour 14 with the blink flag, as the
    // attribute has only four bits for the foreground.
    const std::uint8_t frame = Attribute(c.fore & 15, c.back, c.fore >= 16);
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        const int at = ScreenState::Offset(r, col);
        const bool onRows = r >= c.top && r <= c.bottom, onCols = col >= c.left && col <= c.right;
        const bool side = onRows && (col == c.left || col == c.right);
        const bool edge = onCols && (r == c.top || r == c.bottom);
        const bool shadow = (col == c.right + 1 && r >= c.top + 1 && r <= c.bottom + 1) ||
                            (r == c.bottom + 1 && col >= c.left + 1 && col <= c.right);
        int ch = before[at], attr = before[at + 1];
        if (side || edge) {
          attr = frame;
          // A corner is both side and edge, so the top and bottom rows are decided before the
          // plain side character.
          if (r == c.top) ch = col == c.left ? TOP_LEFT : col == c.right ? TOP_RIGHT : EDGE;
          else if (r == c.bottom) ch = col == c.left ? BOTTOM_LEFT : col == c.right ? BOTTOM_RIGHT : EDGE;
          else ch = SIDE;
        } else if (shadow) {
          attr &= 8;
        }
        // A fatal check ends the test at the first wrong cell, since one misplaced box could
        // otherwise report hundreds.
        ASSERT_EQ(Char(r, col), ch) << c.name << " (" << r << ", " << col << ")";
        ASSERT_EQ(Attr(r, col), attr) << c.name << " (" << r << ", " << col << ")";
      }
    }
    // The colour is read back as it was passed, so the blinking case expects 30 and not the masked
    // 14.
    EXPECT_EQ(console.Fore(), c.fore) << c.name;
    EXPECT_EQ(console.Back(), c.back) << c.name;
  }
}

// No caller draws such boxes; the frame is drawn and the shadow stays on the screen.
TEST_F(ShadowBoxTest, AShadowThatWouldLeaveTheScreenWritesNothingOutsideIt) {
  struct Case {
    const char* name;
    int left, right, top, bottom;
  };
  for (const Case& c : {
           Case{"right side on column 80", 60, 80, 5, 10},
           Case{"bottom on row 25", 10, 30, 20, 25},
           Case{"both", 50, 80, 18, 25},
           Case{"the whole screen", 1, 80, 1, 25},
       }) {
    const ScreenImage before = Patterned();
    console.WriteScreen(before);
    // A border value set before the drawing serves as a marker: a write beyond the last cell could
    // change it, and the loops over the cells would not see that.
    console.SetBorder(21);
    ASSERT_NO_THROW(DrawShadowBox(console, 14, 4, c.left, c.right, c.top, c.bottom)) << c.name;
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        const int at = ScreenState::Offset(r, col);
        const bool onRows = r >= c.top && r <= c.bottom, onCols = col >= c.left && col <= c.right;
        const bool frame = (onRows && (col == c.left || col == c.right)) || (onCols && (r == c.top || r == c.bottom));
        // Only cells on the screen are visited, so the part of the shadow at column 81 or row 26
        // drops out by itself. For the box from column 60 to 80 and row 5 to 10, just row 11,
        // columns 61 to 80, remains.
        const bool shadow = (col == c.right + 1 && r >= c.top + 1 && r <= c.bottom + 1) ||
                            (r == c.bottom + 1 && col >= c.left + 1 && col <= c.right);
        if (frame) {
          EXPECT_EQ(Attr(r, col), Attribute(14, 4)) << c.name << " frame (" << r << ", " << col << ")";
          continue;
        }
        // A shadow column past column 80 may wrap to the next row's first cell; nothing else.
        const bool wrapOfColumn81 = c.right == 80 && col == 1 && r >= c.top + 2 && r <= c.bottom + 2;
        const int old = before[at + 1];
        if (shadow) {
          EXPECT_EQ(Attr(r, col), old & 8) << c.name << " shadow (" << r << ", " << col << ")";
        } else if (wrapOfColumn81) {
          // Column 81 of a row has the same offset as column 1 of the next. With the box on rows 5
          // to 10, the shadow of rows 6 to 11 may thus darken column 1 of rows 7 to 12; both
          // outcomes are accepted.
          EXPECT_TRUE(Attr(r, col) == old || Attr(r, col) == (old & 8)) << c.name << " (" << r << ", 1)";
        } else {
          EXPECT_EQ(Attr(r, col), old) << c.name << " (" << r << ", " << col << ")";
        }
        EXPECT_EQ(Char(r, col), before[at]) << c.name << " (" << r << ", " << col << ")";
      }
    }
    EXPECT_EQ(console.Screen().border, 21) << c.name << ": the state after the screen buffer is intact";
    EXPECT_TRUE(console.Screen().blinkEnabled) << c.name;
  }
}

}  // namespace
}  // namespace menu
