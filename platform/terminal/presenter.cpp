// The terminal presenter: full redraws, output by difference, attributes as short SGR
// sequences, the centred picture in its border, the too-small notice and the cursor.
#include "platform/terminal/presenter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view CSI = "\x1b[";
// Unchanged cells between two changes are written again when that is cheaper than a move;
// past this many the move always wins.
constexpr int MAX_GAP_REWRITE = 8;

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, result.ptr);
}

// The 16 PC colours as the standard VGA palette shows them.
constexpr std::array<std::array<int, 3>, 16> PC_RGB = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
}};

constexpr std::array<int, 6> CUBE_LEVELS = {0, 95, 135, 175, 215, 255};

std::array<int, 3> PaletteRgb(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  const int i = index - 16;
  return {CUBE_LEVELS[i / 36], CUBE_LEVELS[(i / 6) % 6], CUBE_LEVELS[i % 6]};
}

int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

// Words of `text` in lines of at most `width` characters (longer words are cut).
std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    while (!word.empty()) {
      const std::size_t need = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (need <= static_cast<std::size_t>(width)) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      } else {
        line = word.substr(0, width);
        word.remove_prefix(width);
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool SameCell(const ScreenState& screen, int row, int a, int b) {
  return screen.Char(row, a) == screen.Char(row, b) && screen.Attr(row, a) == screen.Attr(row, b);
}

// Cells from `col` on, up to `last`, that repeat the character and colours of the first.
int RunLength(const ScreenState& screen, int row, int col, int last) {
  int end = col + 1;
  while (end <= last && SameCell(screen, row, col, end)) ++end;
  return end - col;
}

int DigitCount(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

bool IsSgr(std::string_view s) { return s.size() > 2 && s.substr(0, 2) == CSI && s.back() == 'm'; }

// REP repeats the character before it, but terminals disagree on what that is after a
// multi-byte character (tmux repeats nothing): as curses does, only a character sent as one
// byte is repeated (ASCII in UTF-8; in other locales also Latin-1 and the line-drawing set).
bool Repeatable(const TerminalGlyph& glyph) { return glyph.size == 1; }

}  // namespace

std::string SmallTerminalNotice(TerminalSize size) {
  return "Quorra needs a terminal of 80 x 25 characters; this one is " + std::to_string(size.cols) +
         " x " + std::to_string(size.rows) + ".";
}

PictureLayout PictureLayout::For(TerminalSize size, int spareRow) {
  PictureLayout layout;
  const bool oneRowShort = size.rows == SCREEN_ROWS - 1 && spareRow >= 1 && spareRow <= SCREEN_ROWS;
  layout.shown = size.cols >= SCREEN_COLS && (size.rows >= SCREEN_ROWS || oneRowShort);
  layout.leftOut = oneRowShort ? spareRow : 0;
  layout.rowOffset = oneRowShort ? 0 : Presenter::RowOffset(size);
  layout.colOffset = Presenter::ColOffset(size);
  return layout;
}

std::array<int, 3> OverscanRgb(int value) {
  const auto level = [value](int high, int low) {
    return ((value >> high) & 1) * 170 + ((value >> low) & 1) * 85;
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

int NearestTerminalColor(int value, int colors) {
  const std::array<int, 3> rgb = OverscanRgb(value);
  int best = 0;
  int bestDistance = -1;
  if (colors >= 256) {
    for (int i = 16; i < 256; ++i) {
      const int d = Distance(rgb, PaletteRgb(i));
      if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
  }
  const int count = colors >= 16 ? 16 : 8;
  for (int c = 0; c < count; ++c) {
    const int d = Distance(rgb, PC_RGB[c]);
    if (bestDistance < 0 || d < bestDistance) best = c, bestDistance = d;
  }
  return PcToAnsi(best);
}

Presenter::Presenter(TerminalCaps caps) : caps_(std::move(caps)) {
  const bool alternateSet = !caps_.enterAlternate.empty() && !caps_.leaveAlternate.empty();
  glyphs_ = MakeGlyphTable(caps_.utf8, caps_.latin1, alternateSet ? caps_.alternateChars : "");
  usesAlternate_ = std::any_of(glyphs_.begin(), glyphs_.end(), [](const TerminalGlyph& g) { return g.alternate; });
  BuildPens(true);
}

void Presenter::BuildPens(bool blinkEnabled) {
  const bool manyColors = caps_.colors >= 16;
  for (int attr = 0; attr < 256; ++attr) {
    const int fg = PcToAnsi(attr & 15);
    const int bg = PcToAnsi((attr >> 4) & (blinkEnabled ? 7 : 15));
    Pen& pen = pens_[attr];
    pen.fg = manyColors ? fg : fg & 7;
    pen.bold = !manyColors && (fg & 8) != 0;
    pen.bg = manyColors ? bg : bg & 7;
    pen.blink = blinkEnabled && (attr & 0x80) != 0;
    blockPens_[attr] = pen;
    if (caps_.brightBlocksByNumber) {
      blockPens_[attr].fg = fg;
      blockPens_[attr].bold = false;
    }
  }
  pensBlink_ = blinkEnabled;
}

// Shades (176-178) and blocks (219-223).
const Presenter::Pen& Presenter::PenFor(std::uint8_t ch, std::uint8_t attr) const {
  const bool block = (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF);
  return block ? blockPens_[attr] : pens_[attr];
}

void Presenter::Invalidate() {
  valid_ = false;
  noticeShown_ = false;
  pen_.reset();
  alternate_.reset();
  curRow_ = curCol_ = -1;
  cursorShown_.reset();
  cursorShape_.reset();
}

std::string Presenter::Release() const {
  const std::string& normalSet = usesAlternate_ ? caps_.leaveAlternate : std::string();
  return normalSet + caps_.resetAttributes + caps_.cursorShapeReset + caps_.cursorVisible;
}

std::string Presenter::Present(const ScreenState& screen, TerminalSize size) {
  std::string out;
  out.reserve(256);
  const PictureLayout layout = PictureLayout::For(size, screen.spareRow);
  if (!layout.shown) {
    if (!valid_ || !noticeShown_ || size != size_) DrawNotice(out, size);
    last_ = screen;
    return out;
  }
  const bool blinkChanged = screen.blinkEnabled != pensBlink_;
  if (blinkChanged) BuildPens(screen.blinkEnabled);
  if (!valid_ || noticeShown_ || size != size_ || screen.border != last_.border || layout.leftOut != layout_.leftOut) {
    DrawFull(out, screen, size);
  } else {
    DrawChanges(out, screen, blinkChanged);
  }
  SetAlternate(out, false);  // between frames the terminal is in its normal set
  PlaceCursor(out, screen);
  last_ = screen;
  return out;
}

void Presenter::DrawNotice(std::string& out, TerminalSize size) {
  SetPen(out, Pen{});
  SetAlternate(out, false);
  out += "\x1b[H\x1b[2J";
  curRow_ = curCol_ = 1;
  const std::vector<std::string> lines = WrapText(SmallTerminalNotice(size), std::max(size.cols, 1));
  for (int i = 0; i < static_cast<int>(lines.size()) && i < size.rows; ++i) {
    MoveTo(out, i + 1, 1);
    out += lines[i];
    curCol_ += static_cast<int>(lines[i].size());
    if (curCol_ > size.cols) curRow_ = curCol_ = -1;
  }
  if (cursorShown_.value_or(true)) out += caps_.cursorInvisible;
  cursorShown_ = false;
  valid_ = true;
  noticeShown_ = true;
  size_ = size;
}

void Presenter::DrawFull(std::string& out, const ScreenState& screen, TerminalSize size) {
  size_ = size;
  layout_ = PictureLayout::For(size, screen.spareRow);
  colOffset_ = layout_.colOffset;
  valid_ = true;
  noticeShown_ = false;
  if (cursorShown_.value_or(true)) out += caps_.cursorInvisible;
  cursorShown_ = false;
  // The alternate set made available again (a child may have changed it), its state unknown.
  if (usesAlternate_ && !alternate_) out += caps_.enableAlternate;

  const bool margin = size.rows > SCREEN_ROWS || size.cols > SCREEN_COLS;
  const int borderColor = NearestTerminalColor(screen.border, caps_.colors);
  const bool cleared = margin && caps_.backColorErase;
  if (cleared) {
    SetPen(out, MarginPen(borderColor));
    out += "\x1b[2J";
  }
  for (int r = 1; r <= size.rows; ++r) {
    const int row = layout_.ScreenRow(r);
    const bool pictureRow = row >= 1 && row <= SCREEN_ROWS;
    if (!pictureRow) {
      if (cleared) continue;
      MoveTo(out, r, 1);
      PutSpaces(out, size.cols, borderColor);
      continue;
    }
    MoveTo(out, r, cleared ? colOffset_ + 1 : 1);
    if (!cleared) PutSpaces(out, colOffset_, borderColor);
    for (int col = 1; col <= SCREEN_COLS;) {
      const int count = RunLength(screen, row, col, SCREEN_COLS);
      PutRun(out, r, colOffset_ + col, screen.Char(row, col), screen.Attr(row, col), count);
      col += count;
    }
    const int right = size.cols - colOffset_ - SCREEN_COLS;
    if (!cleared) PutSpaces(out, right, borderColor);
  }
}

void Presenter::DrawChanges(std::string& out, const ScreenState& screen, bool blinkChanged) {
  const auto changed = [&](int row, int col) {
    const int at = ScreenState::Offset(row, col);
    if (screen.cells[at] != last_.cells[at] || screen.cells[at + 1] != last_.cells[at + 1]) return true;
    return blinkChanged && (screen.cells[at + 1] & 0x80) != 0;
  };
  constexpr std::size_t ROW_BYTES = SCREEN_COLS * 2;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (row == layout_.leftOut) continue;
    const int rowStart = ScreenState::Offset(row, 1);
    if (!blinkChanged && std::memcmp(&screen.cells[rowStart], &last_.cells[rowStart], ROW_BYTES) == 0) continue;
    const int r = layout_.TerminalRow(row);
    int col = 1;
    while (col <= SCREEN_COLS && !changed(row, col)) ++col;
    while (col <= SCREEN_COLS) {
      int end = col + 1;  // a run of equal changed cells goes out as one
      while (end <= SCREEN_COLS && changed(row, end) && SameCell(screen, row, col, end)) ++end;
      PutRun(out, r, colOffset_ + col, screen.Char(row, col), screen.Attr(row, col), end - col);
      col = end - 1;
      int next = col + 1;
      while (next <= SCREEN_COLS && !changed(row, next)) ++next;
      if (next > SCREEN_COLS) break;
      // Between two changes: write the unchanged cells again when that is shorter than a move.
      const int gap = next - col - 1;
      if (gap > 0 && gap <= MAX_GAP_REWRITE && caps_.cursorAddress == nullptr) {
        const std::size_t moveCost = gap == 1 ? 3 : (gap < 10 ? 4 : 5);
        if (GapCost(screen, row, col + 1, next - 1) <= moveCost) {
          for (int g = col + 1; g < next; ++g) {
            PutCell(out, r, colOffset_ + g, screen.Char(row, g), screen.Attr(row, g));
          }
        }
      }
      col = next;
    }
  }
}

std::size_t Presenter::GapCost(const ScreenState& screen, int row, int fromCol, int toCol) const {
  std::size_t cost = 0;
  Pen pen = pen_.value_or(Pen{});
  bool alternate = alternate_.value_or(false);
  for (int col = fromCol; col <= toCol; ++col) {
    const TerminalGlyph& glyph = glyphs_[screen.Char(row, col)];
    const Pen& want = PenFor(screen.Char(row, col), screen.Attr(row, col));
    if (!(want == pen)) {
      cost += 8;  // about what a colour change costs; a move rarely costs more
      pen = want;
    }
    if (glyph.alternate != alternate) {
      cost += (glyph.alternate ? caps_.enterAlternate : caps_.leaveAlternate).size();
      alternate = glyph.alternate;
    }
    cost += glyph.size;
  }
  return cost;
}

void Presenter::PlaceCursor(std::string& out, const ScreenState& screen) {
  // A hidden cursor is not moved: that would change nothing on the screen. It goes to its place
  // when it is shown again, or before a hand-over (SettleCursor).
  if (screen.cursorVisible) MoveCursorTo(out, screen);
  if (cursorShape_ != screen.cursorShape) {
    out += screen.cursorShape == CursorShape::Block ? caps_.cursorBlock : caps_.cursorUnderline;
    cursorShape_ = screen.cursorShape;
  }
  if (cursorShown_ != screen.cursorVisible) {
    out += screen.cursorVisible ? caps_.cursorVisible : caps_.cursorInvisible;
    cursorShown_ = screen.cursorVisible;
  }
}

void Presenter::MoveCursorTo(std::string& out, const ScreenState& screen) {
  MoveTo(out, std::min(layout_.TerminalRow(std::clamp(screen.cursorRow, 1, SCREEN_ROWS)), size_.rows),
         colOffset_ + std::clamp(screen.cursorCol, 1, SCREEN_COLS));
}

std::string Presenter::SettleCursor(const ScreenState& screen) {
  std::string out;
  if (valid_ && !noticeShown_) MoveCursorTo(out, screen);
  return out;
}

void Presenter::PutCell(std::string& out, int termRow, int termCol, std::uint8_t ch, std::uint8_t attr) {
  MoveTo(out, termRow, termCol);
  SetPen(out, PenFor(ch, attr));
  const TerminalGlyph& glyph = glyphs_[ch];
  SetAlternate(out, glyph.alternate);
  out.append(glyph.bytes.data(), glyph.size);
  // After the last column the terminal waits to wrap: its position is no longer certain.
  if (termCol >= size_.cols) {
    curRow_ = curCol_ = -1;
  } else {
    curCol_ = termCol + 1;
  }
}

// A blank shows only its background: erased cells look the same where the erase paints the
// current colours.
bool Presenter::IsBlank(std::uint8_t ch, std::uint8_t attr) const {
  return glyphs_[ch].View() == " " && !pens_[attr].blink && caps_.backColorErase;
}

// `count` cells of one character and colour: blanks to the line's end erased with EL, other
// runs of a one-byte character as the character and a repeat (REP), or blanks erased (ECH) where
// the terminal has no repeat, whichever is shortest; otherwise cell by cell.
void Presenter::PutRun(std::string& out, int termRow, int termCol, std::uint8_t ch, std::uint8_t attr, int count) {
  const int last = termCol + count - 1;
  const bool blank = count > 1 && IsBlank(ch, attr);
  if (blank && last == size_.cols && !caps_.eraseLine.empty() && caps_.eraseLine.size() < static_cast<std::size_t>(count)) {
    MoveTo(out, termRow, termCol);
    SetPen(out, pens_[attr]);
    out += caps_.eraseLine;
    return;
  }
  PutCell(out, termRow, termCol, ch, attr);
  const int more = count - 1;
  if (more == 0) return;
  const std::size_t sequenceBytes = 3 + DigitCount(more);
  const std::size_t cellBytes = static_cast<std::size_t>(more) * glyphs_[ch].size;
  if (caps_.repeatChar && Repeatable(glyphs_[ch]) && sequenceBytes < cellBytes) {
    out += CSI;
    AppendNumber(out, more);
    out += 'b';
  } else if (blank && caps_.eraseChars && last < size_.cols && 2 * sequenceBytes < cellBytes) {
    out += CSI;
    AppendNumber(out, more);
    out += 'X';  // the cursor stays after the first cell; the next move takes it on
    return;
  } else {
    for (int col = termCol + 1; col <= last; ++col) PutCell(out, termRow, col, ch, attr);
    return;
  }
  if (last >= size_.cols) {
    curRow_ = curCol_ = -1;
  } else {
    curCol_ = last + 1;
  }
}

Presenter::Pen Presenter::MarginPen(int background) const {
  // Blanks show only their background: the foreground stays as it is.
  Pen pen = pen_.value_or(Pen{});
  pen.bg = background;
  pen.blink = false;
  return pen;
}

void Presenter::PutSpaces(std::string& out, int count, int background) {
  if (count <= 0) return;
  SetPen(out, MarginPen(background));
  out.append(static_cast<std::size_t>(count), ' ');
  curCol_ += count;
  if (curCol_ > size_.cols) curRow_ = curCol_ = -1;
}

void Presenter::MoveTo(std::string& out, int row, int col) {
  if (row == curRow_ && col == curCol_) return;
  if (caps_.cursorAddress) {
    out += caps_.cursorAddress(row, col);
  } else if (row == curRow_ && curCol_ > 0 && col > curCol_) {
    out += CSI;
    if (col - curCol_ > 1) AppendNumber(out, col - curCol_);
    out += 'C';
  } else {
    out += CSI;
    if (row != 1 || col != 1) {
      AppendNumber(out, row);
      if (col != 1) {
        out += ';';
        AppendNumber(out, col);
      }
    }
    out += 'H';
  }
  curRow_ = row;
  curCol_ = col;
}

void Presenter::SetAlternate(std::string& out, bool want) {
  if (!usesAlternate_ || alternate_ == want) return;
  out += want ? caps_.enterAlternate : caps_.leaveAlternate;
  alternate_ = want;
}

void Presenter::SetPen(std::string& out, const Pen& want) {
  if (pen_ && *pen_ == want) return;
  // Built in a small buffer and appended once: this runs for most cells of a busy frame.
  // At most nine parameters of up to three digits each.
  char buffer[64];
  char* end = buffer;
  *end++ = '\x1b';
  *end++ = '[';
  const auto add = [&end, &buffer](int code) {
    if (end != buffer + 2) *end++ = ';';
    if (code >= 100) *end++ = static_cast<char>('0' + code / 100 % 10);
    if (code >= 10) *end++ = static_cast<char>('0' + code / 10 % 10);
    *end++ = static_cast<char>('0' + code % 10);
  };
  const auto addColor = [&add](int color, int base, int brightBase, int extended) {
    if (color < 0) {
      add(base + 9);
    } else if (color < 8) {
      add(base + color);
    } else if (color < 16) {
      add(brightBase + color - 8);
    } else {
      add(extended);
      add(5);
      add(color);
    }
  };
  // Without a known state, or where turning bold or blink off is better done by a reset on
  // older terminals, start again from the defaults.
  const bool turnsOff = pen_ && ((pen_->bold && !want.bold) || (pen_->blink && !want.blink));
  const bool reset = !pen_ || (turnsOff && caps_.colors < 16);
  if (reset) {
    add(0);
    if (want.bold) add(1);
    if (want.blink) add(5);
    if (want.fg >= 0) addColor(want.fg, 30, 90, 38);
    if (want.bg >= 0) addColor(want.bg, 40, 100, 48);
  } else {
    if (pen_->bold != want.bold) add(want.bold ? 1 : 22);
    if (pen_->blink != want.blink) add(want.blink ? 5 : 25);
    if (pen_->fg != want.fg) addColor(want.fg, 30, 90, 38);
    if (pen_->bg != want.bg) addColor(want.bg, 40, 100, 48);
  }
  *end++ = 'm';
  out.append(buffer, end);
  // Where the alternate set is itself an SGR (ANSI.SYS's font 11), a reset leaves it.
  if (reset && IsSgr(caps_.enterAlternate)) alternate_ = false;
  pen_ = want;
}

}  // namespace platform
