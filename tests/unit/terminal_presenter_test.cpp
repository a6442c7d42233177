// The presenter's output run through a small VT interpreter and compared with the screen cell
// for cell: full frames, differences and their size, colours, blink, centring and the border,
// the too-small notice, the cursor, and never the alternate screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/presenter.h"
#include "platform/text/cp437.h"
#include "vt_screen.h"

namespace platform {
namespace {

// Swaps bits 0 and 2, blue and red, and leaves green and the bright bit in place. PC light red 12
// (1100) becomes 9 (1001), and blue 1 becomes 4.
constexpr int Ansi(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// A screen with every character and many attributes, from a fixed pseudo-random sequence.
ScreenState Busy(unsigned seed = 1) {
  ScreenState s;
  unsigned x = seed;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLS; ++c) {
      // The unsigned product wraps by definition, so a seed gives the same screen everywhere. The
      // attribute is taken from bits 16 to 23 because the low bits of such a generator repeat
      // after a few steps.
      x = x * 1103515245u + 12345u;
      // The character code rises by one from cell to cell, so the 2000 cells go through all 256
      // codes several times, 0 included.
      s.Put(r, c, static_cast<std::uint8_t>((r * SCREEN_COLS + c) & 0xFF), static_cast<std::uint8_t>(x >> 16));
    }
  }
  s.cursorRow = 12;
  s.cursorCol = 40;
  return s;
}

// The terminal shows the screen: every cell's glyph and colours, and the margin in `border`.
void ExpectShows(const VtScreen& vt, const ScreenState& s, TerminalSize size, const TerminalCaps& caps,
                 int border = -2) {
  // The offsets are worked out here and not asked of the presenter, so a wrong offset there shows
  // up as wrong cells. A 30 x 100 terminal gives 2 and 10.
  const int top = (size.rows - 25) / 2, left = (size.cols - 80) / 2;
  int wrong = 0;
  for (int r = 1; r <= size.rows; ++r) {
    for (int c = 1; c <= size.cols; ++c) {
      const VtScreen::Cell& got = vt.At(r, c);
      const int row = r - top, col = c - left;
      // Cells outside the picture are compared only when the caller names a border colour; the
      // default of -2 leaves the margin unchecked.
      if (row < 1 || row > 25 || col < 1 || col > 80) {
        if (border != -2 && (got.ch != U' ' || got.bg != border)) ++wrong;
        continue;
      }
      const std::uint8_t ch = s.Char(row, col), attr = s.Attr(row, col);
      const char32_t glyph = caps.utf8 ? (ch == 0 ? U' ' : Cp437ToUnicode(ch))
                                       : static_cast<char32_t>(Cp437Ascii(ch));
      const bool bright8 = caps.colors < 16;
      // With blinking on, bit 7 of the attribute is the blink and three bits are left for the
      // background; with it off, all four are colour. Below 16 colours the bright bit is dropped,
      // which works after the swap because Ansi leaves bit 3 where it was.
      int bg = Ansi((attr >> 4) & (s.blinkEnabled ? 7 : 15));
      if (bright8) bg &= 7;
      const bool blink = s.blinkEnabled && (attr & 0x80);
      // The foreground is compared as shown, not as sent: on 8 colours light red arrives as colour
      // 1 with bold, while Ansi(12) is 9.
      if (got.ch != glyph || VtScreen::ShownFg(got) != Ansi(attr & 15) || got.bg != bg || got.blink != blink) {
        // Every wrong cell is counted, but only the first five are printed, so a shifted picture
        // does not give 2000 messages.
        if (++wrong <= 5) {
          ADD_FAILURE() << "cell " << row << "," << col << ": glyph " << static_cast<long>(got.ch) << " want "
                        << static_cast<long>(glyph) << ", fg " << VtScreen::ShownFg(got) << " want "
                        << Ansi(attr & 15) << ", bg " << got.bg << " want " << bg;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The message after the macro is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(vt.Faults().empty()) << vt.Faults().front();
  EXPECT_EQ(vt.CursorVisible(), s.cursorVisible);
  if (!s.cursorVisible) return;  // a hidden cursor's place shows nothing
  EXPECT_EQ(vt.CursorRow(), top + s.cursorRow);
  EXPECT_EQ(vt.CursorCol(), left + s.cursorCol);
}

// Repeats, erases and the terminal's own cursor addressing stay at their defaults; tests that need
// them set them on the result.
TerminalCaps Caps(int colors, bool utf8 = true, bool bce = false) {
  TerminalCaps caps;
  caps.colors = colors;
  caps.utf8 = utf8;
  caps.backColorErase = bce;
  return caps;
}

const TerminalSize STANDARD{25, 80};

TEST(TerminalPresenter, FullFrameShowsEveryCellOnEveryKindOfTerminal) {
  // Fewer than 16 colours and a locale without UTF-8 each change what ExpectShows asks for, so
  // they are tried alone and together.
  for (const TerminalCaps& caps : {Caps(256), Caps(16), Caps(8), Caps(256, false), Caps(8, false)}) {
    SCOPED_TRACE("colors " + std::to_string(caps.colors) + (caps.utf8 ? " utf8" : " ascii"));
    for (bool blink : {true, false}) {
      Presenter presenter(caps);
      VtScreen vt(25, 80);
      ScreenState s = Busy();
      s.blinkEnabled = blink;
      vt.Feed(presenter.Present(s, STANDARD));
      ExpectShows(vt, s, STANDARD, caps);
    }
  }
}

TEST(TerminalPresenter, OneCellChangeSendsOnlyThatCellInFewBytes) {
  Presenter presenter;
  VtScreen vt(25, 80);
  ScreenState s = Busy();
  vt.Feed(presenter.Present(s, STANDARD));
  s.Put(7, 33, 0xDB, Attribute(14, 4, true));
  const std::string bytes = presenter.Present(s, STANDARD);
  EXPECT_LT(bytes.size(), 100u);
  vt.Feed(bytes);
  // Written() has to cover the last Feed alone, since the full frame before it touched the whole
  // screen. An equal set means that no neighbour was rewritten, even with the same contents.
  EXPECT_EQ(vt.Written(), (std::set<std::pair<int, int>>{{7, 33}}));
  ExpectShows(vt, s, STANDARD, presenter.Caps());
  // Nothing changed: nothing sent.
  EXPECT_EQ(presenter.Present(s, STANDARD), "");
}

TEST(TerminalPresenter, HighlightMoveSendsTwoRunsInFewBytes) {
  const std::uint8_t normal = Attribute(15, 1), highlight = Attribute(0, 7);
  ScreenState s;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) s.Put(r, c, c % 7 ? 'A' + c % 26 : 0xB3, normal);
  }
  // Only the attributes change and the characters are read back, so the move below alters the
  // colours of 12 cells in each of two rows and no glyph.
  for (int c = 10; c < 22; ++c) s.Put(5, c, s.Char(5, c), highlight);
  // A hidden cursor is not moved to its place after drawing, which keeps its bytes out of the
  // count below.
  s.cursorVisible = false;
  for (bool wide : {false, true}) {
    const TerminalSize size = wide ? TerminalSize{40, 132} : STANDARD;
    Presenter presenter;
    VtScreen vt(size.rows, size.cols);
    ScreenState frame = s;
    vt.Feed(presenter.Present(frame, size));
    for (int c = 10; c < 22; ++c) {
      frame.Put(5, c, frame.Char(5, c), normal);
      frame.Put(6, c, frame.Char(6, c), highlight);
    }
    const std::string bytes = presenter.Present(frame, size);
    EXPECT_LT(bytes.size(), 120u);
    vt.Feed(bytes);
    // For 40 x 132 the offsets are 7 and 26, so the changed cells are columns 36 to 47 of terminal
    // rows 12 and 13.
    const int top = Presenter::RowOffset(size), left = Presenter::ColOffset(size);
    std::set<std::pair<int, int>> changed;
    for (int c = 10; c < 22; ++c) changed.insert({top + 5, left + c}), changed.insert({top + 6, left + c});
    EXPECT_EQ(vt.Written(), changed);
    ExpectShows(vt, frame, size, presenter.Caps());
  }
}

TEST(TerminalPresenter, ScatteredChangesAreDrawnAndTheRestIsLeftAlone) {
  Presenter presenter;
  VtScreen vt(25, 80);
  ScreenState s = Busy(3);
  vt.Feed(presenter.Present(s, STANDARD));
  // The corners catch mistakes at the edges of rows and of the screen. The two cells of row 13 lie
  // 58 columns apart and must be reached by moving the cursor, not by rewriting what is between
  // them.
  const std::set<std::pair<int, int>> cells = {{1, 1}, {1, 80}, {13, 2}, {13, 60}, {25, 1}, {25, 80}};
  for (const auto& [r, c] : cells) s.Put(r, c, 'x', Attribute(2, 5));
  vt.Feed(presenter.Present(s, STANDARD));
  EXPECT_EQ(vt.Written(), cells);
  ExpectShows(vt, s, STANDARD, presenter.Caps());
  // Close changes may rewrite the few cells between them; the picture stays right.
  for (int c = 30; c < 50; c += 3) s.Put(20, c, 'y', Attribute(2, 5));
  vt.Feed(presenter.Present(s, STANDARD));
  // The changed columns are 30, 33 and so on up to 48. Rewriting is allowed between the first and
  // the last of them, but not column 49 or another row.
  for (const auto& [r, c] : vt.Written()) EXPECT_TRUE(r == 20 && c >= 30 && c <= 48);
  ExpectShows(vt, s, STANDARD, presenter.Caps());
}

TEST(TerminalPresenter, ColoursSwapRedAndBlueAndBrightenByTheTerminalsMeans) {
  struct Case {
    int colors;
    int fore, back;
    int fg, bg;  // palette numbers the terminal is told
    bool bold;
  };
  // The expected numbers are the raw ones, before bold is counted as bright. PC 12 is 9 on 16
  // colours or more, but on 8 colours it is 1 with bold; PC 15 there is 7 with bold.
  const Case cases[] = {
      {256, 1, 4, 4, 1, false},   // blue on red
      {256, 4, 1, 1, 4, false},   // red on blue
      {256, 12, 0, 9, 0, false},  // light red: SGR 91
      {256, 9, 6, 12, 3, false},  // light blue on brown
      {16, 14, 3, 11, 6, false},  // yellow on cyan
      {8, 12, 0, 1, 0, true},     // light red: bold red
      {8, 15, 7, 7, 7, true},
      {8, 6, 2, 3, 2, false},
  };
  for (const Case& c : cases) {
    Presenter presenter(Caps(c.colors));
    VtScreen vt(25, 80);
    ScreenState s;
    s.Put(3, 4, 'Q', Attribute(c.fore, c.back));
    vt.Feed(presenter.Present(s, STANDARD));
    const VtScreen::Cell& cell = vt.At(3, 4);
    EXPECT_EQ(cell.fg, c.fg) << c.colors << " colours, " << c.fore << " on " << c.back;
    EXPECT_EQ(cell.bg, c.bg) << c.colors << " colours, " << c.fore << " on " << c.back;
    EXPECT_EQ(cell.bold, c.bold) << c.colors << " colours, " << c.fore << " on " << c.back;
  }
}

TEST(TerminalPresenter, BitSevenBlinksOrBrightensTheBackground) {
  for (int colors : {256, 8}) {
    Presenter presenter(Caps(colors));
    VtScreen vt(25, 80);
    ScreenState s;
    s.Put(2, 2, 'B', Attribute(7, 1, true));
    s.Put(2, 3, 'N', Attribute(7, 1));
    vt.Feed(presenter.Present(s, STANDARD));
    EXPECT_TRUE(vt.At(2, 2).blink);
    EXPECT_EQ(vt.At(2, 2).bg, 4);
    EXPECT_FALSE(vt.At(2, 3).blink);
    // Blink off: the same cells are drawn again, bit 7 now a bright background where there is one.
    s.blinkEnabled = false;
    // Nothing was put on the screen, yet a switch of the blink mode must redraw the cells with bit
    // 7 set. The cell without it looks the same in both modes and must not be sent again.
    vt.Feed(presenter.Present(s, STANDARD));
    EXPECT_TRUE(vt.Written().count({2, 2}));
    EXPECT_FALSE(vt.Written().count({2, 3}));
    EXPECT_FALSE(vt.At(2, 2).blink);
    // Without blinking the background is PC 9, bright blue, which swaps to 12. With 8 colours
    // there is no bright background and it stays 4.
    EXPECT_EQ(vt.At(2, 2).bg, colors >= 16 ? 12 : 4);
    ExpectShows(vt, s, STANDARD, presenter.Caps());
    s.blinkEnabled = true;
    vt.Feed(presenter.Present(s, STANDARD));
    EXPECT_TRUE(vt.At(2, 2).blink);
    ExpectShows(vt, s, STANDARD, presenter.Caps());
  }
}

TEST(TerminalPresenter, BorderValuesToTheNearestTerminalColour) {
  struct Case {
    int value, colors, expected;
  };
  // Bits 0 to 2 of a value add 170 to blue, green and red, and bits 3 to 5 add 85 to the same
  // three. So 36 = 32 + 4 is red 255, palette entry 196, while 20 = 16 + 4 is red 170 with green
  // 85, the brown that 16 colours have as 3.
  const Case cases[] = {
      {0, 256, 16},   {63, 256, 231}, {4, 256, 124},  {32, 256, 52},  {1, 256, 19},
      {7, 256, 248},  {56, 256, 240}, {36, 256, 196}, {0, 16, 0},     {63, 16, 15},
      {4, 16, 1},     {1, 16, 4},     {56, 16, 8},    {20, 16, 3},    {63, 8, 7},
      {4, 8, 1},      {2, 8, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestTerminalColor(c.value, c.colors), c.expected) << c.value << " on " << c.colors;
  }
  // The parentheses around the expected array are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas inside the braces.
  EXPECT_EQ(OverscanRgb(32), (std::array<int, 3>{85, 0, 0}));
  EXPECT_EQ(OverscanRgb(4), (std::array<int, 3>{170, 0, 0}));
  EXPECT_EQ(OverscanRgb(20), (std::array<int, 3>{170, 85, 0}));
}

TEST(TerminalPresenter, LargerTerminalCentresThePictureInItsBorder) {
  for (bool bce : {false, true}) {
    // For 26 x 81 both offsets round down to 0, so the whole margin is one row at the bottom and
    // one column at the right.
    for (const TerminalSize size : {TerminalSize{30, 100}, TerminalSize{26, 81}, TerminalSize{60, 200}}) {
      SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows) + (bce ? " bce" : ""));
      Presenter presenter(Caps(256, true, bce));
      VtScreen vt(size.rows, size.cols);
      ScreenState s = Busy();
      s.border = 4;
      vt.Feed(presenter.Present(s, size));
      // Border value 4 is entry 124 and value 32 below is entry 52, as in the table of nearest
      // colours. The screen's cells do not change in between, so the second frame tests the
      // margin's own repaint.
      ExpectShows(vt, s, size, presenter.Caps(), 124);
      EXPECT_EQ(Presenter::RowOffset(size), (size.rows - 25) / 2);
      // A new border colour repaints the margin.
      s.border = 32;
      vt.Feed(presenter.Present(s, size));
      ExpectShows(vt, s, size, presenter.Caps(), 52);
    }
  }
}

TEST(TerminalPresenter, ResizeRedrawsEverythingAtTheNewOffsets) {
  Presenter presenter;
  ScreenState s = Busy();
  s.border = 1;
  VtScreen first(25, 80);
  first.Feed(presenter.Present(s, STANDARD));
  // A terminal of the new size whose contents are anything: all of it is drawn.
  for (const TerminalSize size : {TerminalSize{31, 91}, TerminalSize{25, 80}, TerminalSize{27, 120}}) {
    VtScreen vt(size.rows, size.cols);
    vt.Feed(presenter.Present(s, size));
    ExpectShows(vt, s, size, presenter.Caps(), 19);
  }
}

TEST(TerminalPresenter, SmallTerminalShowsTheNoticeUntilItGrows) {
  Presenter presenter;
  ScreenState s = Busy();
  VtScreen small(20, 70);
  small.Feed(presenter.Present(s, TerminalSize{20, 70}));
  // The notice has 67 characters and fits on one row of 70. It names the columns first, while
  // TerminalSize takes the rows first.
  EXPECT_EQ(small.RowText(1).substr(0, 67), "Quorra needs a terminal of 80 x 25 characters; this one is 70 x 20.");
  EXPECT_FALSE(small.CursorVisible());
  EXPECT_TRUE(small.Faults().empty());
  // The program goes on drawing: nothing is sent while the size stays.
  s.Put(1, 1, 'Z', Attribute(1, 2));
  EXPECT_EQ(presenter.Present(s, TerminalSize{20, 70}), "");
  // Narrower still: the notice is wrapped at blanks.
  VtScreen narrow(10, 30);
  narrow.Feed(presenter.Present(s, TerminalSize{10, 30}));
  std::string text;
  for (int r = 1; r <= 10; ++r) {
    std::string line = narrow.RowText(r);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased and then skipped as empty.
    line.erase(line.find_last_not_of(' ') + 1);
    // The rows are joined again with one blank each. A word broken in the middle would gain a
    // blank and no longer match the notice.
    if (!line.empty()) text += (text.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(text, SmallTerminalNotice(TerminalSize{10, 30}));
  EXPECT_EQ(text, "Quorra needs a terminal of 80 x 25 characters; this one is 30 x 10.");
  // Grown enough: the picture, all of it.
  VtScreen grown(25, 80);
  grown.Feed(presenter.Present(s, STANDARD));
  // The cell changed while the terminal was too small must be in this frame, although nothing was
  // sent for it then.
  ExpectShows(grown, s, STANDARD, presenter.Caps());
}

TEST(TerminalPresenter, CursorEndsAtTheProgramsCursorShownAndShapedAsAsked) {
  Presenter presenter;
  // This size gives the offsets 2 and 5 that are added to each expected cursor position below. The
  // cursor starts on the last cell of the picture, row 25 and column 80.
  const TerminalSize size{29, 90};
  VtScreen vt(size.rows, size.cols);
  ScreenState s = Busy();
  s.cursorRow = 25;
  s.cursorCol = 80;
  vt.Feed(presenter.Present(s, size));
  EXPECT_EQ(vt.CursorRow(), 2 + 25);
  EXPECT_EQ(vt.CursorCol(), 5 + 80);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), 3);  // underline
  // Only the cursor changes: only cursor bytes are sent. A hidden cursor is not moved...
  s.cursorRow = 3;
  s.cursorCol = 7;
  s.cursorVisible = false;
  s.cursorShape = CursorShape::Block;
  // The hidden cursor's new place is not sent, but the change of visibility and of shape is, so
  // the output is short without being empty.
  const std::string bytes = presenter.Present(s, size);
  EXPECT_LT(bytes.size(), 30u);
  vt.Feed(bytes);
  EXPECT_TRUE(vt.Written().empty());
  EXPECT_EQ(vt.CursorRow(), 2 + 25);
  EXPECT_EQ(vt.CursorCol(), 5 + 80);
  EXPECT_FALSE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), 1);  // block
  // ... until a hand-over settles it where the program has it; shown, it goes there at once.
  vt.Feed(presenter.SettleCursor(s));
  EXPECT_EQ(vt.CursorRow(), 2 + 3);
  EXPECT_EQ(vt.CursorCol(), 5 + 7);
  EXPECT_EQ(presenter.SettleCursor(s), "") << "already there";
  s.cursorRow = 20;
  // The settled place is row 3 of the picture; a new row for a cursor still hidden must leave it
  // there. Showing the cursor makes the next frame move it to row 20.
  vt.Feed(presenter.Present(s, size));
  EXPECT_EQ(vt.CursorRow(), 2 + 3) << "hidden: not moved";
  s.cursorVisible = true;
  vt.Feed(presenter.Present(s, size));
  EXPECT_EQ(vt.CursorRow(), 2 + 20);
  EXPECT_TRUE(vt.CursorVisible());
  s.cursorVisible = false;
  // A later change leaves the cursor hidden, as the program has it.
  s.Put(4, 4, '*', 0x1E);
  vt.Feed(presenter.Present(s, size));
  EXPECT_FALSE(vt.CursorVisible());
  ExpectShows(vt, s, size, presenter.Caps(), 16);
}

TEST(TerminalPresenter, AfterAHandOverEverythingIsDrawnAgain) {
  Presenter presenter;
  ScreenState s = Busy();
  VtScreen vt(25, 80);
  vt.Feed(presenter.Present(s, STANDARD));
  // Release makes the cursor visible and sets shape 0, the terminal's default, for whoever uses
  // the terminal next.
  vt.Feed(presenter.Release());
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorShape(), 0);
  // An unchanged screen normally sends nothing, so the presenter has to be told that what it drew
  // no longer counts. The next frame must also set the cursor's shape again.
  presenter.Invalidate();
  VtScreen after(25, 80);  // what a child left: anything
  after.Feed(presenter.Present(s, STANDARD));
  ExpectShows(after, s, STANDARD, presenter.Caps());
  EXPECT_EQ(after.CursorShape(), 3);
}

TEST(TerminalPresenter, TerminalsOwnCursorAddressingIsUsedForEveryMove) {
  TerminalCaps caps;
  int calls = 0;
  // The counter is captured by reference, so copies of the capabilities count into the same
  // variable. The sequence ends in f where the usual one ends in H, which lets the output show
  // which of the two was used.
  caps.cursorAddress = [&calls](int row, int col) {
    ++calls;
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
  };
  Presenter presenter(caps);
  VtScreen vt(25, 80);
  ScreenState s = Busy();
  vt.Feed(presenter.Present(s, STANDARD));
  s.Put(9, 9, 'a', 7);
  s.Put(9, 20, 'b', 7);
  const std::string bytes = presenter.Present(s, STANDARD);
  vt.Feed(bytes);
  EXPECT_GE(calls, 25);
  // Only the second output can be searched like this: its two cells hold a and b, so an H or a C
  // could come only from a built-in cursor move. The full frame contains both letters as screen
  // characters.
  EXPECT_EQ(bytes.find('H'), std::string::npos);
  EXPECT_EQ(bytes.find('C'), std::string::npos);
  ExpectShows(vt, s, STANDARD, caps);
}

TEST(TerminalPresenter, NeverTheAlternateScreen) {
  Presenter presenter(Caps(256, true, true));
  std::string all;
  ScreenState s = Busy();
  // The sizes go through the plain picture, the margin, the notice and the picture again. Each is
  // presented twice, then released and redrawn, so the search covers all of these kinds of output.
  for (const TerminalSize size : {STANDARD, TerminalSize{30, 100}, TerminalSize{10, 10}, STANDARD}) {
    all += presenter.Present(s, size);
    s.Put(5, 5, 'k', 0x4F);
    all += presenter.Present(s, size);
  }
  all += presenter.Release();
  presenter.Invalidate();
  all += presenter.Present(s, STANDARD);
  // The last two strings are written in two parts because a hexadecimal escape would otherwise
  // take the digit as part of its number.
  for (const char* alt : {"?1049", "?1047", "?47h", "?47l", "\x1b" "7", "\x1b" "8"}) {
    EXPECT_EQ(all.find(alt), std::string::npos) << alt;
  }
}

// A screen of runs: rows of one line glyph and colour, blanks to the end of rows, blanks
// between words in the colours around them, blinking blanks, and single cells between.
ScreenState Runs() {
  ScreenState s;
  for (int r = 1; r <= 25; ++r) {
    const std::uint8_t frame = Attribute(14, 1), text = Attribute(0, 7);
    // This colour survives only in columns 1 and 80, since the next loop covers columns 2 to 79.
    // The row ends therefore differ from the run beside them.
    for (int c = 1; c <= 80; ++c) s.Put(r, c, ' ', Attribute(7, r % 8));
    for (int c = 2; c <= 79; ++c) s.Put(r, c, r % 3 == 0 ? 0xCD : 0xB1, frame);
    if (r % 2 == 0) {
      // Letters stand at columns 12, 18, 24 and 30 with blanks of the same colours between them.
      // The blanks from column 50 reach the row's end, where an erase to the end of the line can
      // serve.
      for (int c = 10; c <= 30; ++c) s.Put(r, c, c % 6 == 0 ? 'a' + c % 26 : ' ', text);
      for (int c = 50; c <= 80; ++c) s.Put(r, c, ' ', Attribute(15, 4));
    }
    if (r % 5 == 0) {
      for (int c = 35; c <= 45; ++c) s.Put(r, c, ' ', Attribute(15, 2, true));
    }
  }
  s.cursorRow = 12;
  s.cursorCol = 40;
  return s;
}

// Counts the sequences that have at most one number and end in X (erase characters) or K (erase in
// line). A colour sequence with several numbers stops the scan at its semicolon and is not
// counted.
std::size_t EraseCount(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end < bytes.size() && (bytes[end] == 'X' || bytes[end] == 'K')) ++count;
  }
  return count;
}

TEST(TerminalPresenter, RepeatsAndErasesShowTheSameCellsInFewerBytes) {
  struct Case {
    const char* name;
    bool repeat, eraseChars;
    const char* eraseLine;
    bool bce;
  };
  // The order matters: the sizes of the full frames are compared by index after the loop, with the
  // first case as the measure.
  const Case cases[] = {
      {"cell by cell", false, false, "", false},
      {"repeat", true, false, "", false},
      {"erases with background colour erase", false, true, "\x1b[K", true},
      {"erases without background colour erase", false, true, "\x1b[K", false},
      {"repeat and erases", true, true, "\x1b[K", true},
  };
  std::vector<std::size_t> fullBytes;
  for (const Case& c : cases) {
    for (const TerminalSize size : {STANDARD, TerminalSize{40, 132}}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.cols) + " columns");
      TerminalCaps caps = Caps(256, true, c.bce);
      caps.repeatChar = c.repeat;
      caps.eraseChars = c.eraseChars;
      caps.eraseLine = c.eraseLine;
      Presenter presenter(caps);
      VtScreen vt(size.rows, size.cols);
      ScreenState s = Runs();
      const std::string full = presenter.Present(s, size);
      vt.Feed(full);
      ExpectShows(vt, s, size, caps);
      // Only the standard size is recorded, so there is one entry for each case and the indexes
      // below match the table.
      if (size == STANDARD) fullBytes.push_back(full.size());
      if (!c.bce) {
        EXPECT_EQ(EraseCount(full), 0u) << "no erase where it would not paint the colours";
      }
      // Changes that start a run inside a row, break one, and blank a row's end.
      for (int col = 5; col <= 60; ++col) s.Put(9, col, 0xB1, Attribute(2, 0));
      s.Put(3, 40, 'q', Attribute(0, 7));
      for (int col = 20; col <= 80; ++col) s.Put(16, col, ' ', Attribute(7, 0));
      const std::string change = presenter.Present(s, size);
      vt.Feed(change);
      ExpectShows(vt, s, size, caps);
      EXPECT_EQ(presenter.Present(s, size), "");
    }
  }
  ASSERT_EQ(fullBytes.size(), 5u);
  EXPECT_LT(fullBytes[1], fullBytes[0]) << "repeated blanks and letters";
  EXPECT_LT(fullBytes[2], fullBytes[0]) << "erased blanks";
  // Equal length, not merely equal pictures: being able to erase must change nothing when erased
  // cells would not take the background colour.
  EXPECT_EQ(fullBytes[3], fullBytes[0]) << "nothing erased without bce";
  EXPECT_LT(fullBytes[4], fullBytes[1]) << "both";
}

// A one-step highlight move costs no more with the repeat and the erases than without them.
TEST(TerminalPresenter, AHighlightMoveIsNoLongerWithRepeatsAndErases) {
  std::vector<std::size_t> moveBytes;
  // The plain form runs first, so moveBytes[0] is the length that the short forms must not exceed.
  for (const bool shortForms : {false, true}) {
    TerminalCaps caps = Caps(256, true, shortForms);
    caps.repeatChar = caps.eraseChars = shortForms;
    caps.eraseLine = shortForms ? "\x1b[K" : "";
    Presenter presenter(caps);
    VtScreen vt(25, 80);
    ScreenState s = Runs();
    const std::uint8_t button = Attribute(0, 7), highlight = Attribute(14, 0, true);
    const std::string titles[] = {"WORD        ", "WRITE       "};
    for (int i = 0; i < 2; ++i) {
      for (int c = 0; c < 12; ++c) s.Put(3 + i, 3 + c, titles[i][c], i == 0 ? highlight : button);
    }
    vt.Feed(presenter.Present(s, STANDARD));
    // Only the colours of the two titles change places. Their trailing blanks, 8 in the first and
    // 7 in the second, are where a repeat or an erase could be used.
    for (int i = 0; i < 2; ++i) {
      for (int c = 0; c < 12; ++c) s.Put(3 + i, 3 + c, titles[i][c], i == 1 ? highlight : button);
    }
    const std::string move = presenter.Present(s, STANDARD);
    vt.Feed(move);
    ExpectShows(vt, s, STANDARD, caps);
    moveBytes.push_back(move.size());
  }
  EXPECT_LE(moveBytes[1], moveBytes[0]);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Runs of one glyph on terminals with REP: a character sent as one byte is repeated (the
// line-drawing set's too, as before, where the locale is not UTF-8); a multi-byte glyph goes out
// cell by cell.
TEST(TerminalPresenter, RepeatsOnlyOneByteCharactersNeverAMultiByteGlyph) {
  struct Case {
    const char* name;
    std::uint8_t ch;
    bool utf8;
    bool repeated;
  };
  const Case cases[] = {
      {"letter", 'A', true, true},          {"blank", ' ', true, true},
      {"dark shade in UTF-8", 0xB2, true, false}, {"double line in UTF-8", 0xCD, true, false},
      {"e acute in UTF-8", 0x82, true, false},    {"line in the line-drawing set", 0xC4, false, true},
      {"letter without UTF-8", 'A', false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalCaps caps = Caps(256, c.utf8);
    caps.repeatChar = true;
    // The string holds pairs: the name of a line-drawing character, then the byte to send for it.
    // Here q, the horizontal line, is sent as q between the two switching sequences, one byte and
    // so repeatable.
    caps.alternateChars = "qqxxaa";
    caps.enterAlternate = "\x1b(0";
    caps.leaveAlternate = "\x1b(B";
    Presenter presenter(caps);
    ScreenState s;
    for (int col = 11; col <= 60; ++col) s.Put(5, col, c.ch, Attribute(14, 1));
    const std::string full = presenter.Present(s, STANDARD);
    VtScreen vt(25, 80, c.utf8);
    vt.Feed(full);
    EXPECT_TRUE(vt.Faults().empty()) << vt.Faults().front();
    for (int col = 11; col <= 60; ++col) {
      const char32_t want = c.utf8 ? Cp437ToUnicode(c.ch) : c.ch == 0xC4 ? U'\u2500' : c.ch;
      ASSERT_EQ(vt.At(5, col).ch, want) << "column " << col;
    }
    // The run has 50 cells. The first is sent as the character itself and the repeat asks for the
    // other 49, so exactly this sequence must be present or absent.
    EXPECT_EQ(full.find("\x1b[49b") != std::string::npos, c.repeated);
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// An 80 x 24 terminal shows the picture without the screen's spare row, the rows below it one
// row higher: full frames, changes (nothing for the row left off) and the cursor; without a
// spare row, or one row shorter still, the notice.
TEST(TerminalPresenter, ATerminalOneRowShortLeavesOffTheSpareRow) {
  // The spare row is tried as the last row, inside the picture and as the first, where every row
  // on the terminal is moved up by one.
  for (const int spare : {25, 23, 1}) {
    for (const TerminalSize size : {TerminalSize{24, 80}, TerminalSize{24, 100}}) {
      SCOPED_TRACE("spare row " + std::to_string(spare) + ", " + std::to_string(size.cols) + " columns");
      const TerminalCaps caps = Caps(256);
      Presenter presenter(caps);
      VtScreen vt(size.rows, size.cols);
      ScreenState s = Busy();
      s.spareRow = spare;
      // The cursor must stand on a row that is shown, so it goes to 24 when 25 is left off. In the
      // other cases it is on 25, terminal row 24.
      s.cursorRow = spare == 25 ? 24 : 25;
      const auto expectRows = [&] {
        const int left = (size.cols - 80) / 2;
        int wrong = 0;
        for (int r = 1; r <= 24; ++r) {
          // With spare row 23, terminal row 22 shows screen row 22, while 23 and 24 show 24 and
          // 25.
          const int row = r < spare ? r : r + 1;
          for (int col = 1; col <= 80; ++col) {
            const std::uint8_t ch = s.Char(row, col);
            // The counter is raised only after a mismatch, because && stops at the first false
            // operand, and only the first three mismatches are printed.
            if (vt.At(r, left + col).ch != (ch == 0 ? U' ' : Cp437ToUnicode(ch)) && ++wrong <= 3) {
              ADD_FAILURE() << "terminal row " << r << " column " << col << " is not screen row " << row;
            }
          }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(vt.CursorRow(), s.cursorRow > spare ? s.cursorRow - 1 : s.cursorRow) << "below the spare row, one row higher";
        EXPECT_EQ(vt.CursorCol(), left + s.cursorCol);
        EXPECT_TRUE(vt.Faults().empty()) << vt.Faults().front();
      };
      vt.Feed(presenter.Present(s, size));
      expectRows();
      s.Put(spare, 7, 'Z', Attribute(14, 4));
      EXPECT_EQ(presenter.Present(s, size), "") << "the row left off is not drawn";
      s.Put(spare == 25 ? 24 : 25, 9, 'Y', Attribute(14, 4));
      vt.Feed(presenter.Present(s, size));
      expectRows();
    }
  }
  struct Notice {
    const char* name;
    int spareRow;
    TerminalSize size;
  };
  for (const Notice& n : {Notice{"no spare row", 0, {24, 80}}, Notice{"two rows short", 25, {23, 80}},
                          Notice{"too narrow", 25, {24, 79}}}) {
    Presenter presenter(Caps(256));
    ScreenState s = Busy();
    s.spareRow = n.spareRow;
    const std::string out = presenter.Present(s, n.size);
    // The notice can be searched for in one piece because 79 columns are enough to hold it without
    // wrapping.
    EXPECT_NE(out.find(SmallTerminalNotice(n.size)), std::string::npos) << n.name;
  }
}

// Where a click lands: the picture's rows as a terminal of this size shows them.
TEST(TerminalPresenter, PictureLayoutMapsTerminalRowsToScreenRows) {
  struct Case {
    TerminalSize size;
    int spare;
    int terminalRow, screenRow;
  };
  // For 31 rows the picture starts 3 rows down, so terminal row 4 is screen row 1; for 30 rows the
  // offset rounds down to 2. Each pair is checked in both directions, so the table holds only rows
  // that are shown.
  const Case cases[] = {
      {{25, 80}, 25, 25, 25}, {{24, 80}, 25, 24, 24}, {{24, 80}, 25, 1, 1},  {{24, 80}, 23, 23, 24},
      {{24, 80}, 23, 24, 25}, {{24, 80}, 23, 22, 22}, {{24, 80}, 1, 1, 2},   {{31, 100}, 25, 4, 1},
      {{30, 80}, 0, 3, 1},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = PictureLayout::For(c.size, c.spare);
    EXPECT_TRUE(layout.shown);
    EXPECT_EQ(layout.ScreenRow(c.terminalRow), c.screenRow) << c.size.rows << " rows, spare " << c.spare;
    EXPECT_EQ(layout.TerminalRow(c.screenRow), c.terminalRow) << c.size.rows << " rows, spare " << c.spare;
  }
}

}  // namespace
}  // namespace platform
