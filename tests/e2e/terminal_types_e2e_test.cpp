// The menu program on terminals of other kinds than the usual UTF-8 xterm: a VT100, whose
// terminfo strings carry delays; a locale without UTF-8, where lines, shades and blocks come
// from the terminal's line-drawing set; and terminals that cannot place the cursor at all.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;  // the date and time display, which changes every second

// A drive whose start-up shows the main screen without a banner.
void PrepareDrive(const QuorraDrive& drive) {
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
}

bool ShowsTheBottomLine(const Screen& s) { return s.RowHolding("ESC EXIT") == 24; }

// quorrax started with `variables` set before it (as `TERM=vt100 quorrax` in a shell), its
// screen once start-up is over.
testing::AssertionResult MainScreenWith(const std::vector<std::string>& variables, Screen& screen) {
  QuorraDrive drive;
  PrepareDrive(drive);
  SessionOptions options = drive.Quorrax("C:\\");
  options.command = {"/usr/bin/env"};
  options.command.insert(options.command.end(), variables.begin(), variables.end());
  options.command.push_back(QUORRAX_BINARY);
  auto session = TmuxSession::Start(options);
  if (!session) return testing::AssertionFailure() << "no session";
  if (auto shown = session->WaitFor("the bottom line", ShowsTheBottomLine); !shown) return shown;
  auto quiet = session->WaitForQuiet(400ms, {CLOCK_ROW});
  screen = session->Last();
  return quiet;
}

TEST(TerminalTypes, AVt100ShowsTheWholePictureWithoutDelayMarks) {
  Screen reference, vt100;
  ASSERT_TRUE(MainScreenWith({}, reference));
  ASSERT_TRUE(MainScreenWith({"TERM=vt100"}, vt100));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(vt100.Text(row).find("$<"), std::string::npos) << "row " << row << ": " << vt100.Text(row);
    if (row != CLOCK_ROW) {
      EXPECT_EQ(vt100.Text(row), reference.Text(row)) << "row " << row;
    }
  }
}

// What the line-drawing set shows for a glyph of the UTF-8 picture: the VT100 name of the
// nearest line-drawing character (the screen reader may show the name or its glyph), the
// character itself for ASCII, and '#' for the half blocks the set lacks.
struct LineDrawing {
  char32_t utf8;
  char name;
  char32_t glyph;
};
const LineDrawing LINE_DRAWING[] = {
    {U'─', 'q', U'─'}, {U'═', 'q', U'─'}, {U'│', 'x', U'│'}, {U'║', 'x', U'│'}, {U'╔', 'l', U'┌'},
    {U'┌', 'l', U'┌'}, {U'╗', 'k', U'┐'}, {U'┐', 'k', U'┐'}, {U'╚', 'm', U'└'}, {U'└', 'm', U'└'},
    {U'╝', 'j', U'┘'}, {U'┘', 'j', U'┘'}, {U'░', 'a', U'▒'}, {U'▒', 'a', U'▒'}, {U'▓', 'a', U'▒'},
    {U'█', '0', U'█'}, {U'◄', ',', U'←'}, {U'▀', '#', U'#'}, {U'▄', '#', U'#'}, {U'▌', '#', U'#'},
    {U'▐', '#', U'#'},
};

TEST(TerminalTypes, TheCLocaleDrawsLinesShadesAndBlocksWithTheLineDrawingSet) {
  Screen reference, plain;
  ASSERT_TRUE(MainScreenWith({}, reference));
  ASSERT_TRUE(MainScreenWith({"LANG=C"}, plain));
  std::map<char32_t, const LineDrawing*> expected;
  for (const LineDrawing& l : LINE_DRAWING) expected[l.utf8] = &l;
  int lines = 0, wrong = 0;
  for (int row = 1; row <= 25; ++row) {
    if (row == CLOCK_ROW) continue;
    for (int col = 1; col <= 80; ++col) {
      const char32_t want = reference.At(row, col).glyph, got = plain.At(row, col).glyph;
      bool right = got == want;
      if (want >= 0x80) {
        const auto it = expected.find(want);
        ASSERT_NE(it, expected.end()) << "no expectation for U+" << std::hex << static_cast<long>(want);
        right = got == static_cast<char32_t>(it->second->name) || got == it->second->glyph;
        if (it->second->name != '#') ++lines;
      }
      if (!right && ++wrong <= 5) {
        ADD_FAILURE() << "row " << row << " column " << col << ": U+" << std::hex << static_cast<long>(got)
                      << " for U+" << static_cast<long>(want);
      }
      if (!(plain.Colours(row, col) == reference.Colours(row, col)) && ++wrong <= 5) {
        ADD_FAILURE() << "row " << row << " column " << col << ": " << plain.Colours(row, col) << " for "
                      << reference.Colours(row, col);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lines, 1000) << "the picture's lines, shades and blocks";
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> variables;  // for env: -u removes a variable
  const char* shown;
};

// A case reads as its name in test listings.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class TerminalRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(TerminalRefused, WithAMessageNamingTermAndStatusTwo) {
  const RefusedCase& c = GetParam();
  QuorraDrive drive;
  PrepareDrive(drive);
  SessionOptions options = drive.Quorrax("C:\\", 200, 25);
  options.command = {"/usr/bin/env"};
  options.command.insert(options.command.end(), c.variables.begin(), c.variables.end());
  options.command.push_back(QUORRAX_BINARY);
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 2);
  const std::string message = std::string("quorrax: this terminal (") + c.shown +
                              ") cannot place the cursor; run Quorra in a terminal such as xterm, or set TERM to "
                              "the terminal's type";
  EXPECT_EQ(session->Last().RowHolding(message), 1) << session->Report();
}

INSTANTIATE_TEST_SUITE_P(
    TerminalTypes, TerminalRefused,
    testing::Values(RefusedCase{"Dumb", {"TERM=dumb"}, "TERM=dumb"},
                    RefusedCase{"Unset", {"-u", "TERM"}, "TERM not set"},
                    RefusedCase{"Unknown", {"TERM=no-such-terminal"},
                                "TERM=no-such-terminal, a type terminfo does not know"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
