// The terminal presenter: turns the 80 x 25 screen into the bytes that draw it on a terminal of
// any size and kind, sending only what changed since the frame before.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/console/screen.h"
#include "platform/terminal/glyphs.h"

namespace platform {

struct TerminalSize {
  int rows = SCREEN_ROWS;
  int cols = SCREEN_COLS;
  bool operator==(const TerminalSize&) const = default;
};

// What the presenter needs to know of a terminal. The defaults are the ANSI/xterm forms.
struct TerminalCaps {
  int colors = 256;             // palette size: 8, 16, 88, 256...
  // With 8 colours, bold brightens the foreground, but not on block and shade glyphs (mlterm):
  // their bright foregrounds go out as the bright colours (SGR 90-97), which it has.
  bool brightBlocksByNumber = false;
  bool utf8 = true;             // glyphs as UTF-8, else as below
  bool latin1 = false;          // without UTF-8: Latin-1 bytes for the glyphs Latin-1 has
  bool backColorErase = false;  // clearing the screen paints the current background
  // ANSI REP (CSI n b): the character before is repeated; ANSI ECH (CSI n X): n blanks from the
  // cursor on; EL, erase to the end of the line (empty: none). The erases are used only where
  // they paint the current background (backColorErase).
  bool repeatChar = false;
  bool eraseChars = false;
  std::string eraseLine;
  std::string cursorInvisible = "\x1b[?25l";
  std::string cursorVisible = "\x1b[?25h";
  std::string cursorUnderline = "\x1b[3 q";  // empty where the shape cannot be set
  std::string cursorBlock = "\x1b[1 q";
  std::string cursorShapeReset = "\x1b[0 q";
  std::string resetAttributes = "\x1b[m";
  // Cursor addressing (1-based) for a terminal whose differs from ANSI CUP; then no relative
  // moves are used either. Empty: ANSI.
  std::function<std::string(int row, int col)> cursorAddress;
  // Without UTF-8, lines, shades, arrows and the like come from the terminal's alternate
  // character set: terminfo's acsc pairs (VT100 name, character to send) and the strings that
  // enter and leave it and make it available. Empty: none.
  std::string alternateChars;
  std::string enterAlternate, leaveAlternate, enableAlternate;
};

// Shown instead of the picture while the terminal is smaller than 80 x 25 (80 x 24 where the
// screen has a row to spare).
std::string SmallTerminalNotice(TerminalSize size);

// Where the picture lies on a terminal: its top-left corner (0-based offsets), and on a terminal
// one row short the screen row left off, the rows below it one terminal row higher.
struct PictureLayout {
  bool shown = true;  // false: the terminal is too small, the notice is shown
  int rowOffset = 0, colOffset = 0;
  int leftOut = 0;    // the screen row not shown; 0: none

  static PictureLayout For(TerminalSize size, int spareRow);
  // The terminal row (1-based) of a screen row; the row left off goes where the next one is.
  int TerminalRow(int row) const { return rowOffset + row - (leftOut != 0 && row > leftOut ? 1 : 0); }
  // The screen row shown on a terminal row, as an offset picture of 25 rows would have it there
  // (outside 1-25: not in the picture).
  int ScreenRow(int terminalRow) const {
    const int row = terminalRow - rowOffset;
    return leftOut != 0 && row >= leftOut ? row + 1 : row;
  }
};

// The terminal palette number of PC colour 0-15 (red and blue change places).
constexpr int PcToAnsi(int c) { return (c & 0xA) | ((c & 1) << 2) | ((c & 4) >> 2); }
// Red, green and blue (0-255) of a VGA overscan value (bits 5-0 = r g b R G B).
std::array<int, 3> OverscanRgb(int value);
// The terminal colour nearest to an overscan value: from the fixed cube and grey ramp (16-255)
// on terminals of 256 colours or more, else from the palette's first 16 (or 8).
int NearestTerminalColor(int value, int colors);

class Presenter {
 public:
  explicit Presenter(TerminalCaps caps = {});

  // The bytes that bring the terminal from the last frame sent to this screen at this size.
  std::string Present(const ScreenState& screen, TerminalSize size);
  // The terminal no longer shows the last frame (a child ran): the next Present draws all.
  void Invalidate();
  // The terminal cursor to the program's cursor of the last frame, even while it is hidden: the
  // place where whatever follows a hand-over writes.
  std::string SettleCursor(const ScreenState& screen);
  // The bytes that hand the terminal back: the normal character set, attributes reset, cursor
  // shape reset, cursor shown.
  // The cursor stays where the last frame left it.
  std::string Release() const;

  const TerminalCaps& Caps() const { return caps_; }
  // Top-left corner of the picture on a terminal of this size, 0-based.
  static int RowOffset(TerminalSize size) { return (size.rows - SCREEN_ROWS) / 2; }
  static int ColOffset(TerminalSize size) { return (size.cols - SCREEN_COLS) / 2; }

 private:
  // Terminal attributes: colours in palette numbers (-1 the terminal's default).
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
    bool operator==(const Pen&) const = default;
  };

  void DrawNotice(std::string& out, TerminalSize size);
  void DrawFull(std::string& out, const ScreenState& screen, TerminalSize size);
  void DrawChanges(std::string& out, const ScreenState& screen, bool blinkChanged);
  void PlaceCursor(std::string& out, const ScreenState& screen);
  void MoveCursorTo(std::string& out, const ScreenState& screen);
  void PutCell(std::string& out, int termRow, int termCol, std::uint8_t ch, std::uint8_t attr);
  void PutRun(std::string& out, int termRow, int termCol, std::uint8_t ch, std::uint8_t attr, int count);
  bool IsBlank(std::uint8_t ch, std::uint8_t attr) const;
  void PutSpaces(std::string& out, int count, int background);
  Pen MarginPen(int background) const;
  void MoveTo(std::string& out, int row, int col);
  void SetPen(std::string& out, const Pen& want);
  void SetAlternate(std::string& out, bool want);
  std::size_t GapCost(const ScreenState& screen, int row, int fromCol, int toCol) const;
  void BuildPens(bool blinkEnabled);

  TerminalCaps caps_;
  std::array<Pen, 256> pens_{};  // per attribute byte, for the current blink setting
  std::array<Pen, 256> blockPens_{};  // the same for block and shade glyphs
  const Pen& PenFor(std::uint8_t ch, std::uint8_t attr) const;
  bool pensBlink_ = true;
  GlyphTable glyphs_;
  bool usesAlternate_ = false;   // some glyph comes from the alternate character set

  bool valid_ = false;           // the terminal shows `last_` (or the notice)
  bool noticeShown_ = false;
  ScreenState last_;
  TerminalSize size_;
  PictureLayout layout_;
  int colOffset_ = 0;

  std::optional<Pen> pen_;       // unknown after a hand-over
  std::optional<bool> alternate_;  // in the alternate character set; unknown after a hand-over
  int curRow_ = -1, curCol_ = -1;  // terminal cursor, 1-based; -1 unknown
  std::optional<bool> cursorShown_;
  std::optional<CursorShape> cursorShape_;
};

}  // namespace platform
