// A small VT interpreter for the presenter's tests: what a terminal would show for the bytes.
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What a terminal shows: enough of xterm to follow the presenter (cursor moves, SGR, erase, repeat
// of a single-byte character, cursor modes, UTF-8 or Latin-1, the DEC line-drawing set through G0/G1
// and SO/SI). Anything else it does not know is recorded as a fault; pad characters (NUL) are
// ignored, as terminals do.
class VtScreen {
 public:
  // A colour of -1 is the terminal's default; 0-7 are the base colours, 8-15 the bright ones, and
  // 38;5;n or 48;5;n can store an index above those. A cell nothing has drawn or erased still
  // holds '?', so it can be told from a blank.
  struct Cell {
    char32_t ch = U'?';
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
  };

  VtScreen(int rows, int cols, bool utf8 = true) : rows_(rows), cols_(cols), utf8_(utf8), grid_(rows * cols) {}

  // Starts a new Written() set, while pen, cursor, character sets, faults and the last character
  // carry over from the previous call. An escape sequence must lie whole within one call: its
  // start is not kept, so a split one is recorded as a fault.
  void Feed(std::string_view bytes) {
    written_.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        i = Escape(bytes, i);
      } else if (c == 0x0E || c == 0x0F) {
        shifted_ = c == 0x0E;
        ++i;
      } else if (c == 0) {
        ++i;
      } else if (c < 0x20 || c == 0x7F) {
        faults_.push_back("control byte " + std::to_string(c));
        ++i;
      } else if (!utf8_) {
        // Latin-1 byte values equal their Unicode code points, so the byte needs no decoding.
        Put(Shown(c));
        lastMultiByte_ = false;
        ++i;
      } else {
        // The lead byte gives the length, and the shifted mask strips its length bits. For C3 A9
        // the length is 2, C3 & 1F is 3, and (3 << 6) | 29 gives E9, the code of é.
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) {
          code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        Put(Shown(code));
        lastMultiByte_ = length > 1;
        i += length;
      }
    }
  }

  // Rows and columns count from 1 as in cursor addressing, and nothing checks the range. With 80
  // columns, At(2, 1) is grid index 80.
  const Cell& At(int row, int col) const { return grid_[(row - 1) * cols_ + (col - 1)]; }
  // The colour a cell shows: bold brightens the eight colours.
  static int ShownFg(const Cell& c) { return c.bold && c.fg >= 0 && c.fg < 8 ? c.fg + 8 : c.fg; }
  // Keeps the low byte of each character, so the result has one byte per column and is not UTF-8:
  // é comes out as the single byte E9.
  std::string RowText(int row) const {
    std::string text;
    for (int col = 1; col <= cols_; ++col) text += static_cast<char>(At(row, col).ch);
    return text;
  }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool InLineDrawing() const { return shifted_ ? g1Graphics_ : g0Graphics_; }
  int CursorShape() const { return cursorShape_; }
  const std::vector<std::string>& Faults() const { return faults_; }
  // Cells drawn or erased by K and X since the last Feed began, as (row, column) pairs. They count
  // even if their content did not change; J does not enter cells here.
  const std::set<std::pair<int, int>>& Written() const { return written_; }

 private:
  // Takes the index of the ESC byte and returns the index of the first byte after the sequence, or
  // the end of the input when it is cut off.
  std::size_t Escape(std::string_view b, std::size_t i) {
    if (i + 1 >= b.size()) {
      faults_.push_back("cut-off escape");
      return b.size();
    }
    if ((b[i + 1] == '(' || b[i + 1] == ')') && i + 2 < b.size()) {
      if (b[i + 2] != '0' && b[i + 2] != 'B') faults_.push_back(std::string("character set ") + b[i + 2]);
      (b[i + 1] == '(' ? g0Graphics_ : g1Graphics_) = b[i + 2] == '0';
      return i + 3;
    }
    if (b[i + 1] != '[') {
      faults_.push_back(std::string("escape ") + b[i + 1]);
      return i + 2;
    }
    std::size_t j = i + 2;
    std::string params;
    while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) params += b[j++];
    std::string intermediates;
    while (j < b.size() && b[j] >= 0x20 && b[j] <= 0x2F) intermediates += b[j++];
    if (j >= b.size()) {
      faults_.push_back("cut-off CSI");
      return b.size();
    }
    Csi(params, intermediates, b[j]);
    return j + 1;
  }

  // An omitted number becomes -1, so "5;;7" gives 5, -1, 7. The appended ';' flushes the last
  // number, and even empty params yield one entry, which is how a bare CSI m reaches Sgr as a
  // reset. The '?' of a private mode is skipped.
  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> n;
    std::string cur;
    for (char c : params + ";") {
      if (c == ';') {
        n.push_back(cur.empty() ? -1 : std::stoi(cur));
        cur.clear();
      } else if (c >= '0' && c <= '9') {
        cur += c;
      }
    }
    return n;
  }

  void Csi(const std::string& params, const std::string& intermediates, char final) {
    const std::vector<int> n = Numbers(params);
    if (final != 'b') lastChar_.reset();  // REP follows the character at once or not at all
    // The fallback replaces only a missing or omitted number. An explicit 0 passes through, so the
    // moves and counts below raise it to 1 themselves.
    const auto at = [&n](std::size_t k, int fallback) { return k < n.size() && n[k] >= 0 ? n[k] : fallback; };
    if (!params.empty() && params[0] == '?') {
      const int mode = at(0, 0);
      if (mode == 47 || mode == 1047 || mode == 1049) faults_.push_back("alternate screen");
      if (mode == 25 && (final == 'h' || final == 'l')) cursorVisible_ = final == 'h';
      else if (mode != 12) faults_.push_back("private mode " + params + final);
      return;
    }
    if (intermediates == " " && final == 'q') {
      cursorShape_ = at(0, 0);
      return;
    }
    switch (final) {
      case 'H':
      case 'f':
        // Any explicit move cancels a pending wrap; otherwise the next character would land one
        // row too low.
        row_ = std::clamp(at(0, 1), 1, rows_);
        col_ = std::clamp(at(1, 1), 1, cols_);
        wrapPending_ = false;
        break;
      case 'C':
        col_ = std::min(col_ + std::max(at(0, 1), 1), cols_);
        wrapPending_ = false;
        break;
      case 'J':
        if (at(0, 0) != 2) faults_.push_back("partial erase");
        for (Cell& c : grid_) c = Cell{U' ', -1, pen_.bg, false, false};
        break;
      case 'K':
        if (at(0, 0) != 0) faults_.push_back("erase of the line's start");
        // The cursor's own cell is included: at column 78 of 80, three cells are erased.
        Erase(cols_ - col_ + 1);
        break;
      case 'X': Erase(std::max(at(0, 1), 1)); break;
      case 'b':
        if (!lastChar_) faults_.push_back("repeat without a character before");
        // tmux repeats nothing after a multi-byte character.
        if (lastChar_ && lastMultiByte_) faults_.push_back("repeat after a multi-byte character");
        for (int k = std::max(at(0, 1), 1); k > 0 && lastChar_; --k) Put(*lastChar_);
        break;
      case 'm': Sgr(n); break;
      default: faults_.push_back(std::string("CSI ") + params + intermediates + final);
    }
  }

  void Sgr(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      const int p = n[k] < 0 ? 0 : n[k];
      if (p == 0) pen_ = Cell{};
      else if (p == 1) pen_.bold = true;
      else if (p == 22) pen_.bold = false;
      else if (p == 5) pen_.blink = true;
      else if (p == 25) pen_.blink = false;
      else if (p >= 30 && p <= 37) pen_.fg = p - 30;
      else if (p == 39) pen_.fg = -1;
      else if (p >= 40 && p <= 47) pen_.bg = p - 40;
      else if (p == 49) pen_.bg = -1;
      else if (p >= 90 && p <= 97) pen_.fg = p - 90 + 8;
      else if (p >= 100 && p <= 107) pen_.bg = p - 100 + 8;
      else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
        (p == 38 ? pen_.fg : pen_.bg) = n[k + 2];
        // Skips the 5 and the index, which would otherwise be read as codes of their own, the 5
        // turning on blink.
        k += 2;
      } else {
        faults_.push_back("SGR " + std::to_string(p));
      }
    }
  }

  // xterm's DEC special graphics for 0x5F-0x7E.
  char32_t Shown(char32_t code) const {
    static constexpr char32_t GRAPHICS[] = {
        0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
        0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
        0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
    };
    if (!InLineDrawing() || code < 0x5F || code > 0x7E) return code;
    // For example 'q' is 0x71, entry 18, the horizontal line U+2500.
    return GRAPHICS[code - 0x5F];
  }

  // Blanks in the current colours from the cursor on, as a terminal with bce erases; the cursor
  // stays.
  void Erase(int count) {
    // Stops at the right margin and never wraps to the next row.
    for (int c = col_; c < col_ + count && c <= cols_; ++c) {
      Cell& cell = grid_[(row_ - 1) * cols_ + (c - 1)];
      cell = pen_;
      cell.ch = U' ';
      cell.blink = false;
      written_.insert({row_, c});
    }
  }

  // Wrapping is deferred: a character in the last column leaves the cursor there, and only the
  // next one moves to a new row. So the bottom right cell can be filled without a fault; one more
  // character records "scrolled" and continues at column 1 of the same row, as the grid itself
  // does not move.
  void Put(char32_t code) {
    lastChar_ = code;
    if (wrapPending_) {
      if (row_ == rows_) faults_.push_back("scrolled");
      row_ = std::min(row_ + 1, rows_);
      col_ = 1;
      wrapPending_ = false;
    }
    Cell& cell = grid_[(row_ - 1) * cols_ + (col_ - 1)];
    cell = pen_;
    cell.ch = code;
    written_.insert({row_, col_});
    if (col_ == cols_) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }

  int rows_, cols_;
  bool utf8_;
  bool g0Graphics_ = false, g1Graphics_ = false, shifted_ = false;
  std::vector<Cell> grid_;
  // Only colours and attributes matter here; Put and Erase set the character after copying the pen
  // into a cell.
  Cell pen_{U' '};
  int row_ = 1, col_ = 1;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  int cursorShape_ = -1;
  std::optional<char32_t> lastChar_;  // for REP
  bool lastMultiByte_ = false;         // it came as more than one byte
  std::vector<std::string> faults_;
  std::set<std::pair<int, int>> written_;
};

}  // namespace platform
