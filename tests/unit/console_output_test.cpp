// The console's screen side: window and cursor rules, colours, printing, numbers, clearing.
#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "platform/headless/headless.h"

namespace platform {
namespace {

// Drives a Console over a headless device and reads the outcome back from the screen held in
// memory: characters, attributes, border and cursor. Screen() speaks in positions of the whole 25
// by 80 screen, while Locate, CursorRow and CursorCol count from the window's top left corner, so
// expectations for the same cell can differ by the window's offset. The fixture is built anew for
// each test, so window, colours and cursor start from their defaults. The number formatting cases
// need no console and stand outside the fixture.
class ConsoleOutput : public ::testing::Test {
 protected:
  // Both end columns are included, and positions are the screen's own, so a window set on the
  // console does not shift them.
  std::string Row(int row, int from, int to) const {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(console.Screen().Char(row, c));
    return text;
  }
  // Members are initialised in the order declared: the device needs the clock, and the console
  // needs both.
  HeadlessClock clock;
  HeadlessDevice device{clock};
  Console console{device, clock};
};

TEST_F(ConsoleOutput, WindowsAndPositionsOutsideTheirLimitsAreError5) {
  struct Case {
    int top, bottom, left, right;
    int error;
  };
  for (const Case& c : {Case{1, 25, 1, 80, 0}, Case{9, 18, 21, 61, 0}, Case{5, 5, 7, 7, 0},
                        Case{0, 25, 1, 80, 5}, Case{1, 26, 1, 80, 5}, Case{10, 9, 1, 80, 5},
                        Case{1, 25, 0, 80, 5}, Case{1, 25, 1, 81, 5}, Case{1, 25, 40, 39, 5}}) {
    // The same console takes all the cases. Window 5-5, 7-7 is accepted although it lies outside
    // the one set just before, so the limits are the screen's, not the previous window's.
    EXPECT_EQ(ErrorOf([&] { console.SetWindow(c.top, c.bottom, c.left, c.right); }), c.error)
        << c.top << " " << c.bottom << " " << c.left << " " << c.right;
  }
  console.SetWindow(9, 18, 21, 60);
  EXPECT_EQ(console.Screen().cursorRow, 9);
  EXPECT_EQ(console.Screen().cursorCol, 21);
  // Window row 2 is screen row 9 + 2 - 1 = 10, and window column 3 is screen column 21 + 3 - 1 =
  // 23.
  console.Locate(2, 3);
  EXPECT_EQ(console.Screen().cursorRow, 10);
  EXPECT_EQ(console.Screen().cursorCol, 23);
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorCol(), 3);
  // With the row left out the cursor stays on screen row 10; column 40 is the window's last, 21 +
  // 40 - 1 = 60.
  console.Locate(std::nullopt, 40);
  EXPECT_EQ(console.Screen().cursorRow, 10);
  EXPECT_EQ(console.Screen().cursorCol, 60);
  // The window has 10 rows and 40 columns, so 11 and 41 are refused although the whole screen has
  // room for them.
  EXPECT_EQ(ErrorOf([&] { console.Locate(11, 1); }), 5);
  EXPECT_EQ(ErrorOf([&] { console.Locate(1, 41); }), 5);
  EXPECT_EQ(ErrorOf([&] { console.Locate(0, 1); }), 5);
}

TEST_F(ConsoleOutput, ColoursFollowTheTextModeRules) {
  struct Case {
    std::optional<int> fore, back, border;
    int error;
    int attribute;  // of printed text, when no error
    int borderValue;
  };
  for (const Case& c : {
           Case{15, 0, std::nullopt, 0, 0x0F, 0},
           Case{14, 4, std::nullopt, 0, 0x4E, 0},
           Case{30, 0, std::nullopt, 0, 0x8E, 0},   // 16-31: the same colour, blinking
           Case{16, 7, std::nullopt, 0, 0xF0, 0},
           Case{7, 9, std::nullopt, 0, 0x17, 0},    // backgrounds 8-15 act as 0-7
           Case{7, 0, 6, 0, 0x07, 20},              // border through the default palette
           Case{7, 0, 8, 0, 0x07, 56},
           Case{32, 0, std::nullopt, 5, 0, 0},
           Case{-1, 0, std::nullopt, 5, 0, 0},
           Case{7, 16, std::nullopt, 5, 0, 0},
           Case{7, 0, 16, 5, 0, 0},
       }) {
    // A new console for each case keeps colours and border of an earlier case from leaking into
    // the next.
    HeadlessClock fresh;
    HeadlessDevice dev{fresh};
    Console con{dev, fresh};
    int error = 0;
    try {
      con.SetColor(c.fore, c.back, c.border);
    } catch (const DosError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.error) << *c.fore;
    if (error != 0) continue;
    con.Print("x");
    // The foreground is in the low four bits, the background in the next three and blinking in the
    // top one: 30 is 16 + 14, which gives 0x80 + 0x0E = 0x8E.
    EXPECT_EQ(con.Screen().Attr(1, 1), c.attribute) << *c.fore;
    EXPECT_EQ(con.Screen().border, c.borderValue) << *c.fore;
  }
}

TEST_F(ConsoleOutput, ColoursLeftOutKeepTheirValues) {
  console.SetColor(14, 1);
  console.SetColor(std::nullopt, 3);
  console.Print("a");
  EXPECT_EQ(console.Screen().Attr(1, 1), Attribute(14, 3));
  console.SetColor(2);
  console.Print("b");
  EXPECT_EQ(console.Screen().Attr(1, 2), Attribute(2, 3));
}

TEST_F(ConsoleOutput, PrintingWrapsAtTheWindowAndScrollsAtItsBottom) {
  console.SetColor(7, 0);
  console.SetWindow(9, 10, 21, 25);
  console.Print("ABCDEFG");
  EXPECT_EQ(Row(9, 21, 25), "ABCDE");
  EXPECT_EQ(Row(10, 21, 25), "FG   ");
  console.SetColor(15, 1);
  // HIJ completes row 10 as FGHIJ; K then forces the scroll that lifts that row to row 9, and L
  // and M follow K.
  console.Print("HIJKL");  // fills row 10 and goes on past the bottom
  console.Print("M");
  EXPECT_EQ(Row(9, 21, 25), "FGHIJ");
  EXPECT_EQ(Row(10, 21, 25), "KLM  ");
  EXPECT_EQ(console.Screen().Attr(10, 25), Attribute(15, 1)) << "the new row is blank in the current colours";
  EXPECT_EQ(Row(9, 20, 20), " ");
  EXPECT_EQ(Row(11, 21, 25), "     ") << "nothing outside the window moves";
}

TEST_F(ConsoleOutput, ALineThatFillsTheWindowThenANewLineLeavesNoEmptyRow) {
  console.SetWindow(1, 25, 1, 10);
  console.Print("0123456789");
  // The wrap is held back after the tenth character, so the cursor still stands on column 10 and
  // NewLine goes to row 2 instead of row 3.
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorCol(), 10);
  console.NewLine();
  console.Print("next");
  EXPECT_EQ(Row(2, 1, 4), "next");
}

TEST_F(ConsoleOutput, ALastColumnWrittenAtTheBottomRightScrollsOnlyWhenMoreFollows) {
  console.Locate(25, 80);
  console.Print("Z");
  EXPECT_EQ(console.Screen().Char(25, 80), 'Z');
  // Z alone must not scroll the screen; the next character does, which lifts Z to row 24 and puts
  // Y at the start of row 25.
  console.Print("Y");
  EXPECT_EQ(console.Screen().Char(24, 80), 'Z');
  EXPECT_EQ(console.Screen().Char(25, 1), 'Y');
}

TEST_F(ConsoleOutput, TabsAdvanceToTheNextEighthColumn) {
  // The stops here are columns 9 and 17: after "ab" the cursor is on 3 and jumps to 9, and after
  // "c" it goes from 10 to 17.
  console.Print("ab\tc\td");
  EXPECT_EQ(Row(1, 1, 17), "ab      c       d");
}

TEST(NumberFormat, SignDigitsAndMask) {
  struct Case {
    long long value;
    const char* plain;
    const char* mask;
  };
  // The mask gives a blank and a field two wide, where a minus sign takes one place. A number too
  // long for it is printed whole after a percent sign, as 100 is.
  for (const Case& c : {Case{53, " 53 ", " 53"}, Case{1234, " 1234 ", " %1234"}, Case{0, " 0 ", "  0"},
                        Case{-7, "-7 ", " -7"}, Case{5, " 5 ", "  5"}, Case{12, " 12 ", " 12"},
                        Case{100, " 100 ", " %100"}, Case{4294967295LL, " 4294967295 ", " %4294967295"}}) {
    EXPECT_EQ(FormatNumber(c.value), c.plain) << c.value;
    EXPECT_EQ(FormatNumber2(c.value), c.mask) << c.value;
  }
}

TEST_F(ConsoleOutput, ClearingFillsTheWindowInTheCurrentColoursAndHomesTheCursor) {
  // Fills rows 1 to 3 in the default colours, so that cells next to the window have something to
  // lose.
  console.Print(std::string(80 * 3, 'x'));
  console.SetColor(15, 1);
  console.SetWindow(2, 3, 5, 8);
  console.Locate(2, 3);
  console.ClearWindow();
  EXPECT_EQ(Row(2, 4, 9), "x    x");
  EXPECT_EQ(Row(3, 4, 9), "x    x");
  EXPECT_EQ(Row(1, 5, 8), "xxxx");
  EXPECT_EQ(console.Screen().Attr(3, 8), Attribute(15, 1));
  EXPECT_EQ(console.Screen().Attr(3, 9), Attribute(7, 0));
  EXPECT_EQ(console.Screen().cursorRow, 2);
  EXPECT_EQ(console.Screen().cursorCol, 5);
}

TEST_F(ConsoleOutput, TheScreenBufferIsReadAndWrittenWholeWithCursorAndColoursKept) {
  console.SetColor(14, 0);
  console.Locate(5, 6);
  ScreenImage image{};
  // A cell is two bytes, character then attribute, and i / 2 is its number counted from 0 along
  // the rows. Row 2, column 1 is therefore cell 80 and holds character 80.
  for (int i = 0; i < SCREEN_BYTES; i += 2) {
    image[i] = static_cast<std::uint8_t>(i / 2 % 256);
    image[i + 1] = static_cast<std::uint8_t>(i / 2 % 128);
  }
  console.WriteScreen(image);
  EXPECT_EQ(console.ReadScreen(), image);
  EXPECT_EQ(console.Screen().Char(2, 1), 80);
  EXPECT_EQ(console.CursorRow(), 5);
  EXPECT_EQ(console.CursorCol(), 6);
  EXPECT_EQ(console.Fore(), 14);
}

TEST_F(ConsoleOutput, BorderValuesGoToTheScreenUnchanged) {
  // 32 would be refused as a border colour by SetColor, which also translates colours through the
  // palette; here the value is stored as given.
  console.SetBorder(32);
  EXPECT_EQ(console.Screen().border, 32);
  console.SetBorder(0);
  EXPECT_EQ(console.Screen().border, 0);
}

}  // namespace
}  // namespace platform
