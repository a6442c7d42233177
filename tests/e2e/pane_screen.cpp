// Parsing capture-pane's text and SGR sequences into cells, and the helpers that read them.
#include "tests/e2e/pane_screen.h"

#include <cctype>
#include <sstream>

#include "platform/text/character_properties.h"
#include "platform/text/cp437.h"
#include "platform/text/text_encoding.h"

namespace e2e {
namespace {

// The SGR state of the capture: the attributes of the next glyph.
struct Pen {
  // Only the colours and attributes matter here; ParseCapture copies the whole cell and then fills
  // in the glyph and its code page byte.
  Cell cell;

  void Reset() { cell = Cell{}; }

  // Applies one SGR sequence's parameters (empty parameters count as 0).
  void Apply(const std::vector<int>& params) {
    // ESC[m without parameters means the same as ESC[0m.
    if (params.empty()) {
      Reset();
      return;
    }
    // Parameters act from left to right, so 0;1;31 clears the pen, then sets bold, then makes the
    // foreground palette colour 1. Codes without a branch are passed over.
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int p = params[i];
      if (p == 0) Reset();
      else if (p == 1) cell.bold = true;
      else if (p == 2) cell.dim = true;
      else if (p == 3) cell.italic = true;
      else if (p == 4) cell.underline = true;
      else if (p == 5 || p == 6) cell.blink = true;
      else if (p == 7) cell.reverse = true;
      else if (p == 8) cell.hidden = true;
      else if (p == 9) cell.strike = true;
      else if (p == 21) cell.underline = true;
      else if (p == 22) cell.bold = cell.dim = false;
      else if (p == 23) cell.italic = false;
      else if (p == 24) cell.underline = false;
      else if (p == 25) cell.blink = false;
      else if (p == 27) cell.reverse = false;
      else if (p == 28) cell.hidden = false;
      else if (p == 29) cell.strike = false;
      else if (p >= 30 && p <= 37) cell.fore = TermColour::Palette(p - 30);
      else if (p == 39) cell.fore = TermColour{};
      else if (p >= 40 && p <= 47) cell.back = TermColour::Palette(p - 40);
      else if (p == 49) cell.back = TermColour{};
      else if (p >= 90 && p <= 97) cell.fore = TermColour::Palette(p - 90 + 8);
      else if (p >= 100 && p <= 107) cell.back = TermColour::Palette(p - 100 + 8);
      else if (p == 38 || p == 48) {
        TermColour colour;
        // In 38;5;208 the colour takes all three parameters, so i moves on by 2 and the loop's own
        // step by 1. Without the skip the 5 would be read as blink and 208 as a code of its own.
        if (i + 2 < params.size() && params[i + 1] == 5) {
          colour = TermColour::Palette(params[i + 2] & 255);
          i += 2;
        } else if (i + 4 < params.size() && params[i + 1] == 2) {
          // The direct form 38;2;r;g;b takes five parameters; the palette index stays 0 because
          // the kind is Direct.
          colour = {TermColour::Kind::Direct, 0, params[i + 2], params[i + 3], params[i + 4]};
          i += 4;
        } else {
          break;  // malformed: the rest of the sequence cannot be read
        }
        (p == 38 ? cell.fore : cell.back) = colour;
      }
    }
  }
};

// Decodes one UTF-8 sequence at text[pos], advancing pos; a malformed byte gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  // The lead byte is consumed before any check, so each call advances pos and ParseCapture's loop
  // cannot stall on bad input.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) extra = 1, c = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) extra = 2, c = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) extra = 3, c = lead & 0x07;
  else return U'\uFFFD';
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so decoding resumes with it: E2 82 41
    // gives one U+FFFD and then the letter A.
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) return U'\uFFFD';
    // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 makes U+00E9.
    c = (c << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return c;
}

// Skips an escape sequence starting at text[pos] (the ESC), applying it to the pen if it is SGR.
void ReadEscape(std::string_view text, std::size_t& pos, Pen& pen) {
  ++pos;  // ESC
  if (pos >= text.size()) return;
  const char kind = text[pos++];
  if (kind == '[') {
    std::vector<int> params;
    int value = 0;
    // Tells ESC[m, which has no parameters, from a sequence with an empty one: ESC[;31m yields 0
    // and 31.
    bool any = false;
    while (pos < text.size()) {
      const char c = text[pos++];
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any = true;
      } else if (c == ';' || c == ':') {
        params.push_back(value);
        value = 0;
        any = true;
      } else if (c >= 0x40 && c <= 0x7E) {
        if (any) params.push_back(value);
        // Other final bytes, such as the l of ESC[?25l, end the sequence without touching the pen.
        if (c == 'm') pen.Apply(params);
        return;
      }
    }
  } else if (kind == ']') {
    // OSC: up to BEL or ESC backslash.
    while (pos < text.size()) {
      const char c = text[pos++];
      if (c == '\a') return;
      if (c == '\x1b' && pos < text.size() && text[pos] == '\\') {
        ++pos;
        return;
      }
    }
  }
}

}  // namespace

int PcColour(const TermColour& colour) {
  // The terminal's default colour, direct colours and palette entries above 15 have no PC number
  // and give -1.
  if (colour.kind != TermColour::Kind::Palette || colour.index > 15) return -1;
  const int a = colour.index;
  // The terminal palette has red in bit 0 and blue in bit 2, the PC the other way round. Bits 1
  // and 3 stay and the other two change places: 4 becomes 1, and 11 (1011) becomes 14 (1110).
  return (a & 0xA) | ((a & 1) << 2) | ((a & 4) >> 2);
}

std::ostream& operator<<(std::ostream& out, const ColourPair& pair) {
  auto colour = [&out](int c) {
    if (c < 0) out << "(no PC colour)";
    else out << c;
  };
  colour(pair.fore);
  out << " on ";
  colour(pair.back);
  if (pair.blink) out << " blinking";
  return out;
}

Screen::Screen(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}

// Rows and columns count from 1. A position outside the screen yields a shared default cell, so
// readers may probe past the edges.
const Cell& Screen::At(int row, int col) const {
  static const Cell OUTSIDE{};
  if (row < 1 || row > height_ || col < 1 || col > width_) return OUTSIDE;
  return cells_[static_cast<std::size_t>((row - 1) * width_ + (col - 1))];
}

// A writer must stay within the screen, because outside it the reference is to the shared constant
// cell. ParseCapture checks both row and column before it writes.
Cell& Screen::At(int row, int col) {
  return const_cast<Cell&>(static_cast<const Screen&>(*this).At(row, col));
}

// `length` counts cells, not bytes, and the text is cut at the right edge, so the result may be
// shorter in cells and longer in bytes.
std::string Screen::Text(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= width_; ++c) text += Utf8(At(row, c).glyph);
  return text;
}

// Gives one code page byte per cell; a glyph outside the code page comes out as '?', and the
// cell's inCodePage tells it from a real one.
std::string Screen::Bytes(int row, int col, int length) const {
  std::string bytes;
  for (int c = col; c < col + length && c <= width_; ++c) bytes += static_cast<char>(At(row, c).ch);
  return bytes;
}

// Bold and reverse are not worked into the pair: bold with palette colour 3 is reported as 6, not
// 14.
ColourPair Screen::Colours(int row, int col) const {
  const Cell& cell = At(row, col);
  return {PcColour(cell.fore), PcColour(cell.back), cell.blink};
}

int Screen::RowStartingWith(std::string_view text) const {
  for (int row = 1; row <= height_; ++row) {
    // rfind from position 0 can match only at the start of the row. The first such row from the
    // top wins, and 0 means none, as rows start at 1.
    if (Text(row).rfind(text, 0) == 0) return row;
  }
  return 0;
}

int Screen::RowHolding(std::string_view text) const {
  for (int row = 1; row <= height_; ++row) {
    if (Text(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// This is the terminal's own index, not converted by PcColour, so entries from 16 to 255 can be
// told apart too.
int Screen::BackIndex(int row, int col) const {
  const TermColour& colour = At(row, col).back;
  return colour.kind == TermColour::Kind::Palette ? colour.index : -1;
}

int Screen::ForeIndex(int row, int col) const {
  const TermColour& colour = At(row, col).fore;
  return colour.kind == TermColour::Kind::Palette ? colour.index : -1;
}

std::string Screen::Dump() const {
  std::ostringstream out;
  out << "screen " << width_ << " x " << height_ << ", cursor at row " << cursor.row << " column " << cursor.col
      << (cursor.visible ? " (shown)" : " (hidden)") << "\n";
  for (int row = 1; row <= height_; ++row) {
    out << (row < 10 ? " " : "") << row << " |" << Text(row) << "|\n";
  }
  return out.str();
}

std::string Screen::ColourDump() const {
  static constexpr char HEX[] = "0123456789abcdef";
  std::ostringstream out;
  for (int row = 1; row <= height_; ++row) {
    out << (row < 10 ? " " : "") << row << " |";
    for (int col = 1; col <= width_; ++col) {
      const ColourPair pair = Colours(row, col);
      char fore = pair.fore < 0 ? '?' : HEX[pair.fore];
      char back = pair.back < 0 ? '?' : HEX[pair.back];
      // Blinking is shown by capitals, so 14 on 0 reads e0 when steady and E0 when blinking;
      // digits look the same either way.
      if (pair.blink) {
        fore = static_cast<char>(std::toupper(static_cast<unsigned char>(fore)));
        back = static_cast<char>(std::toupper(static_cast<unsigned char>(back)));
      }
      out << fore << back;
    }
    out << "|\n";
  }
  return out.str();
}

Screen ParseCapture(std::string_view captured, int width, int height) {
  Screen screen(width, height);
  // The pen outlives the line breaks, so colours set on one row hold on the next until a sequence
  // changes them.
  Pen pen;
  int row = 1;
  int col = 1;
  std::size_t pos = 0;
  while (pos < captured.size() && row <= height) {
    const char c = captured[pos];
    if (c == '\n') {
      ++pos;
      ++row;
      col = 1;
    } else if (c == '\x1b') {
      ReadEscape(captured, pos, pen);
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      ++pos;
    } else {
      const char32_t glyph = DecodeUtf8(captured, pos);
      // tmux gives a character the cells wcwidth gives it in a UTF-8 locale.
      const int cells = platform::TerminalCells(glyph);
      // Glyphs past the right edge are still decoded, to move pos on, but not stored.
      if (col <= width) {
        Cell& cell = screen.At(row, col);
        // The pen is copied first, as it would otherwise overwrite the glyph with its own default.
        cell = pen.cell;
        cell.glyph = glyph;
        const auto byte = platform::UnicodeToCp437(glyph);
        cell.inCodePage = byte.has_value();
        cell.ch = byte.value_or(static_cast<std::uint8_t>('?'));
      }
      // After a character two cells wide, the second cell keeps its default content.
      col += cells;
    }
  }
  return screen;
}

std::optional<std::string> FirstDifference(const Screen& a, int aRow, int aCol, const Screen& b, int bRow,
                                           int bCol, int rows, int cols, const std::set<int>& ignoredRows,
                                           bool asSeen) {
  for (int r = 0; r < rows; ++r) {
    // Ignored rows count from 1 within the compared area, not on the screen: with aRow 4, ignoring
    // 23 skips row 26 of `a`.
    if (ignoredRows.count(r + 1) != 0) continue;
    for (int c = 0; c < cols; ++c) {
      const Cell& x = a.At(aRow + r, aCol + c);
      const Cell& y = b.At(bRow + r, bCol + c);
      if (x == y) continue;
      // With asSeen, two blanks that agree in background and reverse count as equal even if their
      // foreground or other attributes differ.
      if (asSeen && x.glyph == U' ' && y.glyph == U' ' && x.back == y.back && x.reverse == y.reverse) continue;
      std::ostringstream out;
      out << "cell (" << aRow + r << ", " << aCol + c << ") holds '" << Utf8(x.glyph) << "' in "
          << a.Colours(aRow + r, aCol + c) << " (background index " << a.BackIndex(aRow + r, aCol + c)
          << "), cell (" << bRow + r << ", " << bCol + c << ") holds '" << Utf8(y.glyph) << "' in "
          << b.Colours(bRow + r, bCol + c) << " (background index " << b.BackIndex(bRow + r, bCol + c) << ")";
      // Without this note the two halves of the message could read alike, for instance when only
      // bold differs.
      if (x.glyph == y.glyph && x.fore == y.fore && x.back == y.back) out << "; they differ in attributes";
      return out.str();
    }
  }
  return std::nullopt;
}

std::string Utf8(char32_t c) { return platform::EncodeUtf8(c); }

}  // namespace e2e
