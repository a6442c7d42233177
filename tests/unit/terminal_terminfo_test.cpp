// The terminal's description from terminfo: colours, erase, cursor strings and shapes, and the
// ANSI forms for a terminal terminfo does not know.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

TEST(TerminalTerminfo, CommonTerminalsAreDescribedAsTheirEntriesSay) {
  struct Case {
    const char* term;
    int colors;
    bool bce;
    const char* cursorVisible;
    const char* underline;
    const char* block;
    const char* shapeReset;
  };
  const Case cases[] = {
      {"xterm-256color", 256, true, "\x1b[?12l\x1b[?25h", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q"},
      {"tmux-256color", 256, false, "\x1b[34h\x1b[?25h", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q"},
      {"xterm", 8, true, "\x1b[?12l\x1b[?25h", "\x1b[3 q", "\x1b[1 q", "\x1b[2 q"},
      // The Linux console has no DECSCUSR: its cursor shape is left alone.
      {"linux", 8, true, "\x1b[?25h\x1b[?0c", "", "", ""},
  };
  for (const Case& c : cases) {
    const TerminalDescription d = DescribeTerminal(c.term, true);
    ASSERT_TRUE(d.known) << c.term;
    EXPECT_TRUE(d.problem.empty()) << c.term;
    EXPECT_EQ(d.caps.colors, c.colors) << c.term;
    EXPECT_EQ(d.caps.backColorErase, c.bce) << c.term;
    EXPECT_EQ(d.caps.cursorInvisible.find("\x1b[?25l"), 0u) << c.term;
    EXPECT_EQ(d.caps.cursorVisible, c.cursorVisible) << c.term;
    EXPECT_EQ(d.caps.cursorUnderline, c.underline) << c.term;
    EXPECT_EQ(d.caps.cursorBlock, c.block) << c.term;
    EXPECT_EQ(d.caps.cursorShapeReset, c.shapeReset) << c.term;
    EXPECT_FALSE(d.caps.cursorAddress) << c.term << " addresses the cursor the ANSI way";
    EXPECT_TRUE(d.caps.utf8);
  }
  EXPECT_FALSE(DescribeTerminal("xterm-256color", false).caps.utf8);
}

TEST(TerminalTerminfo, UnknownTerminalGetsTheAnsiForms) {
  const char* previous = std::getenv("COLORTERM");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  unsetenv("COLORTERM");
  const TerminalDescription plain = DescribeTerminal("no-such-terminal", true);
  const TerminalDescription many = DescribeTerminal("no-such-terminal-256color", true);
  setenv("COLORTERM", "truecolor", 1);
  const TerminalDescription promised = DescribeTerminal("no-such-terminal", true);
  if (saved) {
    setenv("COLORTERM", saved->c_str(), 1);
  } else {
    unsetenv("COLORTERM");
  }
  EXPECT_FALSE(plain.known);
  EXPECT_TRUE(plain.problem.empty());
  EXPECT_EQ(plain.caps.colors, 8);
  EXPECT_EQ(many.caps.colors, 256);
  EXPECT_EQ(promised.caps.colors, 256);
  EXPECT_EQ(plain.caps.cursorVisible, "\x1b[?25h");
  EXPECT_TRUE(plain.keys.empty());
  EXPECT_FALSE(DescribeTerminal("", true).known);
}

TEST(TerminalTerminfo, TerminalThatCannotPlaceTheCursorIsRefused) {
  const TerminalDescription d = DescribeTerminal("dumb", true);
  EXPECT_TRUE(d.known);
  EXPECT_NE(d.problem.find("cannot place the cursor"), std::string::npos) << d.problem;
}

}  // namespace
}  // namespace platform
