// The terminal's description from terminfo: colours, erase, cursor strings and shapes, the
// alternate character set, the locale's character set, delays turned into padding, and the
// terminals that cannot place the cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

constexpr int PTY_BAUD = 38400;  // what a pseudo-terminal reports

TEST(TerminalTerminfo, CommonTerminalsAreDescribedAsTheirEntriesSay) {
  struct Case {
    const char* term;
    int colors;
    bool bce;
    const char* cursorVisible;
    const char* underline;
    const char* block;
    const char* shapeReset;
    const char* enterAlternate;
    const char* leaveAlternate;
  };
  const Case cases[] = {
      {"xterm-256color", 256, true, "\x1b[?12l\x1b[?25h", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q", "\x1b(0", "\x1b(B"},
      {"tmux-256color", 256, false, "\x1b[34h\x1b[?25h", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q", "\x0e", "\x0f"},
      {"xterm", 8, true, "\x1b[?12l\x1b[?25h", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q", "\x1b(0", "\x1b(B"},
      // The Linux console has no DECSCUSR: its cursor shape is left alone.
      {"linux", 8, true, "\x1b[?25h\x1b[?0c", "", "", "", "\x0e", "\x0f"},
  };
  for (const Case& c : cases) {
    const TerminalDescription d = DescribeTerminal(c.term, "UTF-8", PTY_BAUD);
    ASSERT_TRUE(d.known) << c.term;
    EXPECT_TRUE(d.problem.empty()) << c.term;
    EXPECT_EQ(d.caps.colors, c.colors) << c.term;
    EXPECT_EQ(d.caps.backColorErase, c.bce) << c.term;
    EXPECT_EQ(d.caps.cursorInvisible.find("\x1b[?25l"), 0u) << c.term;
    EXPECT_EQ(d.caps.cursorVisible, c.cursorVisible) << c.term;
    EXPECT_EQ(d.caps.cursorUnderline, c.underline) << c.term;
    EXPECT_EQ(d.caps.cursorBlock, c.block) << c.term;
    EXPECT_EQ(d.caps.cursorShapeReset, c.shapeReset) << c.term;
    EXPECT_EQ(d.caps.enterAlternate, c.enterAlternate) << c.term;
    EXPECT_EQ(d.caps.leaveAlternate, c.leaveAlternate) << c.term;
    EXPECT_NE(d.caps.alternateChars.find("qq"), std::string::npos) << c.term << " draws lines";
    EXPECT_NE(d.caps.alternateChars.find("xx"), std::string::npos) << c.term << " draws lines";
    EXPECT_FALSE(d.caps.cursorAddress) << c.term << " addresses the cursor the ANSI way";
    EXPECT_TRUE(d.caps.utf8);
  }
}

// The repeat and the erases in the current colours, for each common terminal under its own TERM
// and under a TERM=xterm-256color set by hand inside GNU screen, which has neither.
TEST(TerminalTerminfo, RepeatAndColourErasesOnlyWhereTheTerminalThatDrawsHasThem) {
  struct Case {
    const char* term;
    bool insideScreen;
    bool repeat, bce, eraseChars;
  };
  const Case cases[] = {
      {"xterm-256color", false, true, true, true},   {"xterm", false, true, true, true},
      {"rxvt-unicode-256color", false, false, true, true}, {"vte-256color", false, true, true, true},
      {"tmux-256color", false, false, false, false},  {"screen-256color", true, false, false, false},
      {"screen", true, false, false, false},          {"xterm-256color", true, false, false, true},
      {"tmux-256color", true, false, false, false},   {"st-256color", false, false, true, true},
      {"mlterm", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.insideScreen ? " inside screen" : ""));
    TerminalHints hints;
    hints.gnuScreen = c.insideScreen;
    const TerminalDescription d = DescribeTerminal(c.term, "UTF-8", PTY_BAUD, hints);
    ASSERT_TRUE(d.known);
    EXPECT_EQ(d.caps.repeatChar, c.repeat);
    EXPECT_EQ(d.caps.backColorErase, c.bce);
    EXPECT_EQ(d.caps.eraseChars, c.eraseChars);
  }
}

// GNU screen is known by its session variable, or by its TERM outside tmux (which some set up
// with TERM=screen too).
TEST(TerminalTerminfo, GnuScreenIsToldFromItsVariableOrItsTypeOutsideTmux) {
  struct Case {
    const char* term;
    const char* sty;
    const char* tmux;
    bool screen;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, false},   {"xterm-256color", "9.pts-1.host", nullptr, true},
      {"screen-256color", nullptr, nullptr, true},   {"screen-256color", nullptr, "/tmp/tmux-0/default,1,0", false},
      {"tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", false}, {"screen", "9.pts-1.host", nullptr, true},
  };
  const char* savedSty = std::getenv("STY");
  const char* savedTmux = std::getenv("TMUX");
  const std::string sty = savedSty ? savedSty : "", tmux = savedTmux ? savedTmux : "";
  for (const Case& c : cases) {
    c.sty ? setenv("STY", c.sty, 1) : unsetenv("STY");
    c.tmux ? setenv("TMUX", c.tmux, 1) : unsetenv("TMUX");
    EXPECT_EQ(HintsFromEnvironment(c.term).gnuScreen, c.screen) << c.term << (c.sty ? " STY" : "") << (c.tmux ? " TMUX" : "");
  }
  savedSty ? setenv("STY", sty.c_str(), 1) : unsetenv("STY");
  savedTmux ? setenv("TMUX", tmux.c_str(), 1) : unsetenv("TMUX");
}

TEST(TerminalTerminfo, TheLocalesCharacterSetChoosesUtf8Latin1OrNeither) {
  struct Case {
    const char* codeset;
    bool utf8, latin1;
  };
  const Case cases[] = {
      {"UTF-8", true, false},
      {"ISO-8859-1", false, true},
      {"ANSI_X3.4-1968", false, false},  // LANG=C and POSIX
      {"ISO-8859-15", false, false},     // the euro's Latin-9 differs from Latin-1 in eight places
  };
  for (const Case& c : cases) {
    const TerminalDescription d = DescribeTerminal("xterm-256color", c.codeset, PTY_BAUD);
    EXPECT_EQ(d.caps.utf8, c.utf8) << c.codeset;
    EXPECT_EQ(d.caps.latin1, c.latin1) << c.codeset;
  }
}

TEST(TerminalTerminfo, TerminalsThatCannotPlaceTheCursorAreRefusedByName) {
  struct Case {
    const char* term;
    bool known;
    const char* problem;
  };
  const Case cases[] = {
      {"dumb", true,
       "this terminal (TERM=dumb) cannot place the cursor; run Quorra in a terminal such as xterm, or set "
       "TERM to the terminal's type"},
      {"", false,
       "this terminal (TERM not set) cannot place the cursor; run Quorra in a terminal such as xterm, or set "
       "TERM to the terminal's type"},
      {"no-such-terminal", false,
       "this terminal (TERM=no-such-terminal, a type terminfo does not know) cannot place the cursor; run "
       "Quorra in a terminal such as xterm, or set TERM to the terminal's type"},
      // A control sequence in TERM is shown, not sent: it would retitle the window.
      {"\x1b]2;PWNED\x07", false,
       "this terminal (TERM=\\x1b]2;PWNED\\x07, a type terminfo does not know) cannot place the cursor; run "
       "Quorra in a terminal such as xterm, or set TERM to the terminal's type"},
  };
  for (const Case& c : cases) {
    const TerminalDescription d = DescribeTerminal(c.term, "UTF-8", PTY_BAUD);
    EXPECT_EQ(d.known, c.known) << c.term;
    EXPECT_EQ(d.problem, c.problem);
  }
}

TEST(TerminalTerminfo, DelaysBecomePadCharactersOnlyWhereTheyApply) {
  Padding flowControl;
  flowControl.xon = true;
  flowControl.baud = PTY_BAUD;
  Padding slowOnly;  // pads from 9600 baud up, no flow control
  slowOnly.padBaud = 9600;
  slowOnly.baud = PTY_BAUD;
  Padding below = slowOnly;
  below.baud = 4800;
  Padding starPad = slowOnly;
  starPad.padChar = '*';
  Padding noPadChar = slowOnly;
  noPadChar.noPadChar = true;
  struct Case {
    const char* name;
    std::string text;
    Padding padding;
    int affected;
    std::string expected;
  };
  const Case cases[] = {
      {"flow control drops a plain delay", "\x1b[H$<5>", flowControl, 1, "\x1b[H"},
      {"flow control keeps a mandatory one", "\x1b[H$<5/>", flowControl, 1, "\x1b[H" + std::string(21, '\0')},
      {"fast line without flow control", "a$<9>b", slowOnly, 1, "a" + std::string(38, '\0') + "b"},
      {"below the padding speed", "a$<9>b", below, 1, "ab"},
      {"tenths of a millisecond", "$<2.5>", slowOnly, 1, std::string(10, '\0')},
      {"per line affected", "$<1*>", slowOnly, 3, std::string(12, '\0')},
      {"the terminal's pad character", "$<1>", starPad, 1, "****"},
      {"no pad character: dropped", "x$<5/>", noPadChar, 1, "x"},
      {"unknown speed: nothing to send", "x$<5/>", Padding{}, 1, "x"},
      {"two delays", "$<1>\x0f$<1>", starPad, 1, "****\x0f****"},
      {"a broken mark is dropped", "a$<b>c$<", slowOnly, 1, "ab>c"},
      {"no delay at all", "\x1b(0", slowOnly, 1, "\x1b(0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyPadding(c.text, c.padding, c.affected), c.expected) << c.name;
  }
}

// Every string the presenter will send, with the cursor placed at 1,1 and 25,80.
std::string AllStrings(const TerminalCaps& caps) {
  std::string all = caps.cursorInvisible + caps.cursorVisible + caps.cursorUnderline + caps.cursorBlock +
                    caps.cursorShapeReset + caps.resetAttributes + caps.enterAlternate + caps.leaveAlternate +
                    caps.enableAlternate;
  if (caps.cursorAddress) all += caps.cursorAddress(1, 1) + caps.cursorAddress(25, 80);
  return all;
}

TEST(TerminalTerminfo, PaddedEntriesLeaveNoDelayMarksAndPadAsTheEntrySays) {
  // A VT100 has flow control: its delays go, and its cursor addressing is plain ANSI.
  const TerminalDescription vt100 = DescribeTerminal("vt100", "ANSI_X3.4-1968", PTY_BAUD);
  ASSERT_TRUE(vt100.problem.empty()) << vt100.problem;
  EXPECT_EQ(AllStrings(vt100.caps).find("$<"), std::string::npos);
  EXPECT_FALSE(vt100.caps.cursorAddress);
  EXPECT_EQ(vt100.caps.resetAttributes, "\x1b[m\x0f");
  EXPECT_EQ(vt100.caps.enterAlternate, "\x0e");
  EXPECT_EQ(vt100.caps.leaveAlternate, "\x0f");
  EXPECT_EQ(vt100.caps.enableAlternate, "\x1b(B\x1b)0");

  // A VT131's delays are mandatory: 5 ms after a move is 21 pad characters at 38400 baud.
  const TerminalDescription vt131 = DescribeTerminal("vt131", "UTF-8", PTY_BAUD);
  ASSERT_TRUE(vt131.caps.cursorAddress);
  EXPECT_EQ(vt131.caps.cursorAddress(3, 7), "\x1b[3;7H" + std::string(21, '\0'));
  EXPECT_EQ(vt131.caps.resetAttributes, "\x1b[m" + std::string(8, '\0'));
  EXPECT_EQ(AllStrings(vt131.caps).find("$<"), std::string::npos);

  // An HP 2648 pads from 9600 baud up: its 20 ms after a move at 38400, nothing at 4800.
  const TerminalDescription fast = DescribeTerminal("hp2648", "UTF-8", PTY_BAUD);
  const TerminalDescription slow = DescribeTerminal("hp2648", "UTF-8", 4800);
  ASSERT_TRUE(fast.caps.cursorAddress);
  ASSERT_TRUE(slow.caps.cursorAddress);
  EXPECT_EQ(fast.caps.cursorAddress(1, 1), "\x1b&a0c0Y" + std::string(85, '\0'));
  EXPECT_EQ(slow.caps.cursorAddress(25, 80), "\x1b&a79c24Y");
  EXPECT_EQ(AllStrings(slow.caps).find("$<"), std::string::npos);
}

}  // namespace
}  // namespace platform
