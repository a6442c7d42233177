// The presenter on terminals whose locale is not UTF-8 (LANG=C, POSIX, Latin-1): lines, shades,
// blocks and symbols through the terminal's alternate character set as its terminfo entry
// describes it, Latin-1 bytes where Latin-1 has the glyph, ASCII stand-ins for the rest, the
// alternate set entered around runs and left after every frame, and UTF-8 output unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/terminal/presenter.h"
#include "platform/terminal/terminfo.h"
#include "platform/text/cp437.h"
#include "vt_screen.h"

namespace platform {
namespace {

constexpr const char* C_LOCALE = "ANSI_X3.4-1968";  // nl_langinfo(CODESET) under LANG=C and POSIX
constexpr int PTY_BAUD = 38400;
const TerminalSize STANDARD{25, 80};

TerminalCaps CapsOf(const char* term, const char* codeset = C_LOCALE) {
  const TerminalDescription d = DescribeTerminal(term, codeset, PTY_BAUD);
  EXPECT_TRUE(d.problem.empty()) << term << ": " << d.problem;
  return d.caps;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// One glyph per cell along row 3, from column 2 on.
ScreenState RowOf(const std::vector<std::uint8_t>& bytes) {
  ScreenState s;
  for (std::size_t i = 0; i < bytes.size(); ++i) s.Put(3, 2 + static_cast<int>(i), bytes[i], Attribute(7, 1));
  return s;
}

struct Shown {
  std::uint8_t byte;
  char32_t xterm;  // what an xterm (and a VT100: the same line-drawing set) shows under LANG=C
};

// The nearest glyph each terminal can show: the single line for the double, the checker board
// for shades and (where there is no block) the full block, DEC's own symbols, and ASCII for
// what its set lacks (arrows, accented letters, half blocks).
const Shown SHOWN[] = {
    {0xC9, 0x250C}, {0xCD, 0x2500}, {0xBB, 0x2510}, {0xBA, 0x2502}, {0xC8, 0x2514}, {0xBC, 0x2518},
    {0xDA, 0x250C}, {0xC4, 0x2500}, {0xB3, 0x2502}, {0xC3, 0x251C}, {0xB4, 0x2524}, {0xC1, 0x2534},
    {0xC2, 0x252C}, {0xC5, 0x253C}, {0xCE, 0x253C}, {0xCC, 0x251C}, {0xB9, 0x2524}, {0xD1, 0x252C},
    {0xB0, 0x2592}, {0xB1, 0x2592}, {0xB2, 0x2592}, {0xDB, 0x2592}, {0xF8, 0x00B0}, {0xF1, 0x00B1},
    {0xF3, 0x2264}, {0xF2, 0x2265}, {0xE3, 0x03C0}, {0x9C, 0x00A3}, {0x04, 0x25C6}, {0x07, 0x00B7},
    {0x18, U'^'},   {0x1A, U'>'},   {0x10, U'>'},   {0x82, U'e'},   {0xDC, U'#'},   {U'A', U'A'},
};

TEST(TerminalCharsets, WithoutUtf8LinesShadesAndSymbolsComeFromTheAlternateSet) {
  std::vector<std::uint8_t> bytes;
  for (const Shown& s : SHOWN) bytes.push_back(s.byte);
  const ScreenState screen = RowOf(bytes);
  for (const char* term : {"xterm", "xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    Presenter presenter(CapsOf(term));
    VtScreen vt(25, 80, false);
    const std::string frame = presenter.Present(screen, STANDARD);
    vt.Feed(frame);
    for (std::size_t i = 0; i < std::size(SHOWN); ++i) {
      EXPECT_EQ(static_cast<long>(vt.At(3, 2 + static_cast<int>(i)).ch), static_cast<long>(SHOWN[i].xterm))
          << "byte " << static_cast<int>(SHOWN[i].byte);
    }
    EXPECT_TRUE(vt.Faults().empty()) << vt.Faults().front();
    EXPECT_FALSE(vt.InLineDrawing()) << "the frame leaves the normal set";
    EXPECT_EQ(frame.find("$<"), std::string::npos);
    for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "seven-bit bytes only under LANG=C";
  }
}

TEST(TerminalCharsets, TheLinuxConsoleGetsItsOwnBlockAndArrows) {
  Presenter presenter(CapsOf("linux"));
  ScreenState s;
  const std::string first = presenter.Present(s, STANDARD);
  EXPECT_EQ(Count(first, "\x1b)0"), 1u) << "G1 made the line-drawing set";
  struct Case {
    std::uint8_t byte;
    const char* sent;
  };
  const Case cases[] = {
      {0xDB, "\x0e" "0\x0f"}, {0x18, "\x0e-\x0f"}, {0x19, "\x0e.\x0f"}, {0x1B, "\x0e,\x0f"},
      {0x1A, "\x0e+\x0f"},    {0xC9, "\x0el\x0f"}, {0xB1, "\x0e" "a\x0f"}, {0x82, "e"},
  };
  for (const Case& c : cases) {
    s.Put(5, 5, c.byte, Attribute(7, 0));
    const std::string bytes = presenter.Present(s, STANDARD);
    EXPECT_NE(bytes.find(std::string("\x1b[5;5H") + c.sent), std::string::npos) << "byte " << static_cast<int>(c.byte);
  }
}

TEST(TerminalCharsets, TheAlternateSetIsEnteredOncePerRunAndLeftAfterEveryFrame) {
  Presenter presenter(CapsOf("xterm-256color"));
  // A frame line with a title in it: two runs of lines.
  std::vector<std::uint8_t> row = {0xC9};
  for (int i = 0; i < 20; ++i) row.push_back(0xCD);
  for (char c : std::string(" Title ")) row.push_back(static_cast<std::uint8_t>(c));
  for (int i = 0; i < 20; ++i) row.push_back(0xCD);
  row.push_back(0xBB);
  ScreenState s = RowOf(row);
  const std::string frame = presenter.Present(s, STANDARD);
  EXPECT_EQ(Count(frame, "\x1b(0"), 2u);
  // (xterm repeats a character with REP: each run of twenty lines is one line and 19 more.)
  EXPECT_NE(frame.find("\x1b(0lq\x1b[19b\x1b(B Title \x1b(0q\x1b[19bk"), std::string::npos);
  // One line cell changed: it alone, inside the set and out again.
  s.Put(3, 10, 0xCB, Attribute(7, 1));
  EXPECT_EQ(presenter.Present(s, STANDARD), "\x1b[3;10H\x1b[44m\x1b(0w\x1b(B\x1b[H");
  // Handed back: the normal set, whatever the last frame did.
  EXPECT_EQ(presenter.Release().find("\x1b(B"), 0u);
}

TEST(TerminalCharsets, AfterAHandOverTheLineDrawingSetIsMadeAvailableAgain) {
  Presenter presenter(CapsOf("vt100"));
  const ScreenState s = RowOf({0xC9, 0xCD, 0xBB});
  const std::string first = presenter.Present(s, STANDARD);
  EXPECT_EQ(Count(first, "\x1b(B\x1b)0"), 1u);
  EXPECT_EQ(presenter.Present(s, STANDARD), "");
  presenter.Invalidate();
  VtScreen after(25, 80, false);
  after.Feed("\x1b)B\x0e");  // what a child left: G1 plain and shifted in
  const std::string again = presenter.Present(s, STANDARD);
  after.Feed(again);
  EXPECT_EQ(Count(again, "\x1b(B\x1b)0"), 1u);
  EXPECT_EQ(static_cast<long>(after.At(3, 2).ch), 0x250C);
  EXPECT_EQ(static_cast<long>(after.At(3, 5).ch), U' ');
  EXPECT_FALSE(after.InLineDrawing());
}

TEST(TerminalCharsets, ALatin1LocaleGetsLatin1BytesForWhatLatin1Has) {
  // Accented letters and the Latin-1 symbols of code page 437; lines still from the alternate set.
  const std::vector<std::uint8_t> latin = {0x82, 0x81, 0x87, 0xA4, 0xA5, 0x9C, 0x9D, 0xAB, 0xAC, 0xAE, 0xAF, 0xF1,
                                           0xFA, 0xE1, 0xE6, 0xAA, 0xFD, 0xF8, 0xA6, 0xA7, 0xAD, 0xA8, 0x9B, 0x14,
                                           0x15, 0xF6};
  std::vector<std::uint8_t> row = latin;
  row.push_back(0xCD);
  row.push_back(0xF3);  // less or equal: not in Latin-1, in the line-drawing set
  row.push_back(0xDF);  // upper half block: in neither
  Presenter presenter(CapsOf("xterm-256color", "ISO-8859-1"));
  VtScreen vt(25, 80, false);
  const std::string frame = presenter.Present(RowOf(row), STANDARD);
  vt.Feed(frame);
  for (std::size_t i = 0; i < latin.size(); ++i) {
    const char32_t glyph = Cp437ToUnicode(latin[i]);
    ASSERT_LE(glyph, 0xFFu);
    EXPECT_EQ(static_cast<long>(vt.At(3, 2 + static_cast<int>(i)).ch), static_cast<long>(glyph))
        << "byte " << static_cast<int>(latin[i]);
  }
  const int after = 2 + static_cast<int>(latin.size());
  EXPECT_EQ(static_cast<long>(vt.At(3, after).ch), 0x2500);
  EXPECT_EQ(static_cast<long>(vt.At(3, after + 1).ch), 0x2264);
  EXPECT_EQ(static_cast<long>(vt.At(3, after + 2).ch), U'#');
  EXPECT_NE(frame.find("\xe9\xfc\xe7\xf1\xd1\xa3\xa5\xbd\xbc\xab\xbb\xb1\xb7"), std::string::npos);
  EXPECT_TRUE(vt.Faults().empty()) << vt.Faults().front();
}

// The strings of the alternate set change nothing where the locale is UTF-8.
TEST(TerminalCharsets, Utf8OutputIsTheSameWithOrWithoutAnAlternateSet) {
  const TerminalCaps withSet = CapsOf("xterm-256color", "UTF-8");
  ASSERT_FALSE(withSet.enterAlternate.empty());
  TerminalCaps without = withSet;
  without.alternateChars = without.enterAlternate = without.leaveAlternate = without.enableAlternate = "";
  ScreenState s;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      s.Put(r, c, static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r * 7 + c));
    }
  }
  Presenter a(withSet), b(without);
  EXPECT_EQ(a.Present(s, STANDARD), b.Present(s, STANDARD));
  s.Put(4, 4, 0xCD, 0x1F);
  s.Put(4, 6, 0xB0, 0x1F);
  EXPECT_EQ(a.Present(s, STANDARD), b.Present(s, STANDARD));
  EXPECT_EQ(a.Release(), b.Release());
}

// An ANSI.SYS-like terminal selects its line-drawing font with an SGR, which a reset undoes:
// the font is selected again after every reset that precedes a line.
TEST(TerminalCharsets, AnAlternateSetSelectedBySgrSurvivesAttributeResets) {
  const TerminalCaps caps = CapsOf("ansi");
  ASSERT_EQ(caps.enterAlternate, "\x1b[11m");
  Presenter presenter(caps);
  ScreenState s;
  for (int c = 1; c <= 8; ++c) s.Put(2, c, 0xCD, c % 2 ? Attribute(15, 1) : Attribute(7, 1));
  const std::string frame = presenter.Present(s, STANDARD);
  const std::string line = caps.alternateChars.substr(caps.alternateChars.find('q') + 1, 1);
  bool font = false;
  int lines = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame.compare(i, 5, "\x1b[11m") == 0) font = true;
    if (frame.compare(i, 5, "\x1b[10m") == 0) font = false;
    if (frame.compare(i, 3, "\x1b[0") == 0 || frame.compare(i, 3, "\x1b[m") == 0) font = false;
    if (frame[i] == line[0]) {
      EXPECT_TRUE(font) << "line at byte " << i;
      ++lines;
    }
  }
  EXPECT_EQ(lines, 8);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Eight colours: bright foregrounds are bold, but mlterm does not brighten block and shade
// glyphs for bold, so there they go out as the bright colours themselves (the main screen's
// dark grey shadow, a full block in 8 on 0, would vanish). Text stays bold everywhere, and
// xterm's 8-colour entry, which brightens every glyph, keeps bold for blocks too.
TEST(TerminalCharsets, OnMltermBrightBlocksAndShadesShowTheirOwnColour) {
  struct Case {
    const char* term;
    std::uint8_t ch;
    int fore, back;
    int fg;    // the colour the terminal is sent
    bool bold;
  };
  const Case cases[] = {
      {"mlterm", 0xDB, 8, 0, 8, false}, {"mlterm", 0xDC, 8, 7, 8, false}, {"mlterm", 0xB2, 15, 0, 15, false},
      {"mlterm", 'A', 14, 0, 3, true},  {"mlterm", 0xDB, 7, 0, 7, false}, {"xterm", 0xDB, 8, 0, 0, true},
      {"xterm-256color", 0xDB, 8, 0, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " glyph " + std::to_string(c.ch) + " in " + std::to_string(c.fore));
    const TerminalCaps caps = CapsOf(c.term, "UTF-8");
    Presenter presenter(caps);
    ScreenState s;
    s.Put(4, 10, c.ch, Attribute(c.fore, c.back));
    VtScreen vt(25, 80);
    vt.Feed(presenter.Present(s, STANDARD));
    EXPECT_TRUE(vt.Faults().empty()) << vt.Faults().front();
    EXPECT_EQ(vt.At(4, 10).fg, c.fg);
    EXPECT_EQ(vt.At(4, 10).bold, c.bold);
  }
}

}  // namespace
}  // namespace platform
