// Drawing the framed box: corners, sides, the double lines, then the shadow made from the
// screen's own cells by keeping only their foreground intensity bit.
#include "menu/screens/shadow_box.h"

#include <string>

namespace menu {
namespace {

constexpr char TOP_LEFT = static_cast<char>(201), TOP_RIGHT = static_cast<char>(187);
constexpr char BOTTOM_LEFT = static_cast<char>(200), BOTTOM_RIGHT = static_cast<char>(188);
constexpr char SIDE = static_cast<char>(186), DOUBLE_LINE = static_cast<char>(205);
// Bit 3 of the attribute. White on light grey, 127, becomes 8, dark grey on black; light grey on
// black, 7, becomes 0, and its character disappears.
constexpr std::uint8_t SHADOW_MASK = 8;

bool OnScreen(int row, int col) {
  return row >= 1 && row <= platform::SCREEN_ROWS && col >= 1 && col <= platform::SCREEN_COLS;
}

void PrintAt(platform::Console& console, int row, int col, const std::string& text) {
  console.Locate(row, col);
  console.Print(text);
}

void Shadow(platform::ScreenImage& cells, int row, int col) {
  // The + 1 picks the attribute byte, so the character under the shadow stays. Cells past the edge
  // are skipped, which lets a box touch the right or bottom border.
  if (OnScreen(row, col)) cells[platform::ScreenState::Offset(row, col) + 1] &= SHADOW_MASK;
}

}  // namespace

void DrawShadowBox(platform::Console& console, int fore, int back, int left, int right, int top, int bottom) {
  console.SetColor(fore, back);
  // Left 10 and right 20 give 9 characters, columns 11-19. The lower bound of 0 keeps a negative
  // width from turning into a huge size.
  const std::string line(static_cast<std::size_t>(std::max(0, right - left - 1)), DOUBLE_LINE);
  PrintAt(console, top, left, std::string(1, TOP_LEFT));
  PrintAt(console, top, right, std::string(1, TOP_RIGHT));
  PrintAt(console, bottom, left, std::string(1, BOTTOM_LEFT));
  PrintAt(console, bottom, right, std::string(1, BOTTOM_RIGHT));
  for (int row = top + 1; row < bottom; ++row) {
    PrintAt(console, row, left, std::string(1, SIDE));
    PrintAt(console, row, right, std::string(1, SIDE));
  }
  PrintAt(console, top, left + 1, line);
  PrintAt(console, bottom, left + 1, line);
  // A copy, taken after the frame is printed; an earlier one would wipe the frame out when written
  // back.
  platform::ScreenImage cells = console.ReadScreen();
  // Starts one row below the top and ends one below the bottom, so it includes the corner cell
  // that the next loop leaves out.
  for (int row = top; row <= bottom; ++row) Shadow(cells, row + 1, right + 1);
  for (int col = left + 1; col <= right; ++col) Shadow(cells, bottom + 1, col);
  console.WriteScreen(cells);
}

}  // namespace menu
