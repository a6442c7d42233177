// A terminal pane's picture as read back from tmux: every cell's glyph as its code page 437 byte,
// its colours undone into PC colour numbers, and the cursor; parsed from capture-pane's output.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A colour as the terminal holds it: its default, a palette entry 0-255, or a direct colour.
struct TermColour {
  enum class Kind { Default, Palette, Direct };
  Kind kind = Kind::Default;
  int index = 0;       // Palette: 0-255
  int r = 0, g = 0, b = 0;  // Direct
  bool operator==(const TermColour&) const = default;

  static TermColour Palette(int i) { return {Kind::Palette, i, 0, 0, 0}; }
};

// The PC colour 0-15 of a terminal colour, undoing the swap of red and blue in the ANSI order;
// -1 for the default colour, a palette entry above 15 or a direct colour.
int PcColour(const TermColour& colour);

// A cell's colours in PC terms: foreground 0-15, background 0-15 (8-15 only where the terminal
// showed a bright background), and blink. -1 where the terminal colour is no PC colour.
struct ColourPair {
  int fore = -1;
  int back = -1;
  bool blink = false;
  bool operator==(const ColourPair&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ColourPair& pair);  // "12 on 0", "14 on 0 blinking"

struct Cell {
  char32_t glyph = U' ';
  std::uint8_t ch = ' ';     // the code page 437 byte of the glyph ('?' when it has none)
  bool inCodePage = true;     // whether the glyph is one of code page 437's
  TermColour fore, back;
  bool bold = false, dim = false, italic = false, underline = false;
  bool blink = false, reverse = false, hidden = false, strike = false;
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int row = 1, col = 1;  // counted from 1
  bool visible = true;
};

// Rows and columns are counted from 1, as on the PC screen.
class Screen {
 public:
  Screen() = default;
  Screen(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const Cell& At(int row, int col) const;
  Cell& At(int row, int col);

  // The glyphs of a row (or of `length` cells from `col`) as UTF-8.
  std::string Text(int row) const { return Text(row, 1, width_); }
  std::string Text(int row, int col, int length) const;
  // The same cells as code page 437 bytes.
  std::string Bytes(int row, int col, int length) const;
  ColourPair Colours(int row, int col) const;
  // The palette entry of a cell's background or foreground, -1 when it is not a palette colour.
  int BackIndex(int row, int col) const;
  int ForeIndex(int row, int col) const;

  // The first row (from 1) whose text begins with `text`, or holds it; 0 when none does.
  int RowStartingWith(std::string_view text) const;
  int RowHolding(std::string_view text) const;

  CursorState cursor;

  // All rows as text with row numbers, for failure messages.
  std::string Dump() const;
  // All rows as the PC colours of each cell (foreground and background as hex digits, "??" for
  // no PC colour, upper case when blinking), for failure messages.
  std::string ColourDump() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

// Reads capture-pane -p -e -N output: UTF-8 glyphs with SGR sequences whose state carries from
// line to line. Lines shorter than `width` (never written to their end) are padded with blanks in
// the default colours.
Screen ParseCapture(std::string_view captured, int width, int height);

// The first difference between the cells of two areas of equal size, described for a failure
// message; nullopt when they are equal. Rows listed in `ignoredRows` (counted within the area)
// are not compared. With `asSeen`, two blanks differ only in their background (their foreground
// and blink show nothing).
std::optional<std::string> FirstDifference(const Screen& a, int aRow, int aCol, const Screen& b, int bRow,
                                           int bCol, int rows, int cols, const std::set<int>& ignoredRows = {},
                                           bool asSeen = false);

// UTF-8 of one code point.
std::string Utf8(char32_t c);

}  // namespace e2e
