// The 80 x 25 colour text screen: the 4000-byte buffer of character and attribute bytes,
// and the cursor, border and blink state that go with it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;
inline constexpr int SCREEN_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;

// Cell (r, c), counted from 1, at byte ((r-1)*80 + (c-1))*2: character, then attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
using ScreenImage = std::array<std::uint8_t, SCREEN_BYTES>;

// Attribute byte of a colour pair; fore 0-15, back 0-7.
constexpr std::uint8_t Attribute(int fore, int back, bool blink = false) {
  return static_cast<std::uint8_t>((fore & 15) | ((back & 7) << 4) | (blink ? 0x80 : 0));
}

enum class CursorShape { Normal, Block };

struct ScreenState {
  ScreenImage cells = BlankImage();
  int cursorRow = 1;  // absolute, 1-25
  int cursorCol = 1;  // absolute, 1-80
  bool cursorVisible = true;
  CursorShape cursorShape = CursorShape::Normal;
  int border = 0;     // VGA overscan value: bits 5-0 = r g b R G B
  bool blinkEnabled = true;  // attribute bit 7 blinks (else it brightens the background)
  // The row a terminal one row short may leave off, the one that carries nothing the user reads
  // or uses on the screen shown (0: none, such a terminal shows the too-small notice).
  int spareRow = 0;

  std::uint8_t Char(int row, int col) const { return cells[Offset(row, col)]; }
  std::uint8_t Attr(int row, int col) const { return cells[Offset(row, col) + 1]; }
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    cells[Offset(row, col)] = ch;
    cells[Offset(row, col) + 1] = attr;
  }
  static constexpr int Offset(int row, int col) { return ((row - 1) * SCREEN_COLS + (col - 1)) * 2; }
  static ScreenImage BlankImage();  // blanks in 7 on 0
  bool operator==(const ScreenState&) const = default;
};

}  // namespace platform
