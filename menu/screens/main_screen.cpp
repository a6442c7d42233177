// The main screen picture, assembled at compile time from its rows, and its one-copy draw.
#include "menu/screens/main_screen.h"

#include <string_view>

namespace menu {
namespace {

using platform::ScreenImage;

// Code page 437 characters of the picture.
constexpr std::uint8_t LEFT_TRIANGLE = 17, LIGHT = 176, MEDIUM = 177, DARK = 178, CORNER_UP_LEFT = 188;
constexpr std::uint8_t LINE = 196, CORNER_DOWN_RIGHT = 201, DOUBLE = 205, FULL = 219, LOWER = 220;
constexpr std::uint8_t LEFT_HALF = 221, UPPER = 223, BLANK = ' ';

constexpr std::string_view TITLE = "Q U O R R A  Ver 4.0";
// The banner box: three lines of at most 11 characters.
constexpr std::string_view BANNER[3] = {" Velmark's", "  QUORRA", " Home Menu"};

struct Picture {
  ScreenImage cells{};

  constexpr void Put(int row, int col, std::uint8_t ch, int fore, int back) {
    // Row-major, two bytes to a cell: the character, then its attribute. Row 2, column 1 gives (80
    // + 0) * 2 = 160, and row 25, column 80 gives 3998 with its attribute at 3999. Nothing is
    // clipped here, so column 81 would land in column 1 of the next row.
    const int at = ((row - 1) * 80 + (col - 1)) * 2;
    cells[at] = ch;
    // Background in the high four bits, foreground in the low four: 15 on 7 is 7 * 16 + 15 = 127.
    cells[at + 1] = static_cast<std::uint8_t>(back * 16 + fore);
  }
  // Both ends are included; with `from` beyond `to` nothing is drawn.
  constexpr void Fill(int row, int from, int to, std::uint8_t ch, int fore, int back) {
    for (int col = from; col <= to; ++col) Put(row, col, ch, fore, back);
  }
  // Text from `col`, filled with blanks up to `width` characters.
  constexpr void Text(int row, int col, std::string_view text, int fore, int back, int width = 0) {
    // A width also cuts text that is longer than it. " Velmark's" has 10 characters, so at width
    // 11 it gets one blank after it.
    const int length = width > 0 ? width : static_cast<int>(text.size());
    for (int i = 0; i < length; ++i) {
      Put(row, col + i, i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : BLANK, fore, back);
    }
  }
  // A run of different characters in one colour.
  constexpr void Chars(int row, int col, std::string_view chars, int fore, int back) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(chars[i]), fore, back);
    }
  }
};

// Where char is signed, these codes turn negative (178 becomes -78); the cast back to std::uint8_t
// in Chars restores them.
constexpr char C(std::uint8_t code) { return static_cast<char>(code); }
// The closing 0 ends the string when the array becomes a string_view and is not drawn, so each run
// fills six cells.
constexpr char SHADES_UP[] = {C(DARK), C(DARK), C(MEDIUM), C(MEDIUM), C(LIGHT), C(LIGHT), 0};
constexpr char SHADES_DOWN[] = {C(LIGHT), C(LIGHT), C(MEDIUM), C(MEDIUM), C(DARK), C(DARK), 0};

constexpr void DrawFrameAndTitle(Picture& s) {
  for (int row = 1; row <= 25; ++row) {
    s.Put(row, 1, LEFT_HALF, 12, 4);
    if (row == 1 || row == 25) {
      s.Put(row, 80, BLANK, 0, 4);
    } else {
      s.Put(row, 80, LEFT_HALF, 12, 4);
    }
  }
  s.Fill(1, 2, 19, LINE, 0, 4);
  s.Chars(1, 20, SHADES_UP, 4, 0);
  // Centres the title in the 30 columns 26-55: its 20 characters leave 5 blanks before it, so it
  // covers 31-50. A title over 30 characters would run out of the field.
  const int before = (30 - static_cast<int>(TITLE.size())) / 2;
  s.Fill(1, 26, 55, BLANK, 14, 0);
  s.Text(1, 26 + before, TITLE, 14, 0);
  s.Chars(1, 56, SHADES_DOWN, 4, 0);
  s.Fill(1, 62, 79, LINE, 0, 4);
}

constexpr void DrawPageTabs(Picture& s) {
  // The fifth tab is cut off by the frame after its first 14 columns.
  for (int page = 1; page <= 5; ++page) {
    // Tabs are 16 columns wide and start at 2, 18, 34, 50 and 66.
    const int b = 2 + 16 * (page - 1);
    // Nine characters, as many as the loop below draws; the digit arithmetic holds for pages 1-9
    // only.
    const char label[] = {'M', 'e', 'n', 'u', ' ', static_cast<char>('0' + page), ' ', ' ', ' ', 0};
    const int last = page == 5 ? 79 : b + 15;
    // The fifth tab would reach column 81. This check drops its last two columns, which Put would
    // otherwise write over the frame and into the next row.
    auto put = [&](int row, int col, std::uint8_t ch, int fore, int back) {
      if (col <= last) s.Put(row, col, ch, fore, back);
    };
    put(2, b, FULL, 15, 7);
    for (int c = b + 1; c <= b + 3; ++c) put(2, c, BLANK, 15, 7);
    for (int i = 0; i < 9; ++i) put(2, b + 4 + i, static_cast<std::uint8_t>(label[i]), 4, 7);
    put(2, b + 13, BLANK, 7, 0);
    put(2, b + 14, DOUBLE, 3, 0);
    put(2, b + 15, DOUBLE, 11, 0);
    put(3, b, UPPER, 15, 7);
    for (int c = b + 1; c <= b + 12; ++c) put(3, c, UPPER, 7, 0);
    put(3, b + 13, BLANK, 7, 0);
    put(3, b + 14, DARK, 7, 0);
    put(3, b + 15, DARK, 15, 0);
    put(4, b, DARK, 15, 0);
    put(4, b + 1, DARK, 15, 0);
    for (int c = b + 2; c <= b + 14; ++c) put(4, c, DARK, 7, 0);
    put(4, b + 15, DARK, 15, 0);
  }
}

constexpr void DrawBannerBox(Picture& s) {
  s.Put(17, 5, FULL, 15, 7);
  s.Fill(17, 6, 18, UPPER, 15, 7);
  s.Put(17, 19, UPPER, 7, 0);
  for (int row = 18; row <= 20; ++row) {
    s.Put(row, 5, FULL, 15, 7);
    s.Fill(row, 6, 7, BLANK, 15, 7);
    // Width 11 fills columns 8-18, up to the edge cell at 19, whatever the length of the line.
    s.Text(row, 8, BANNER[row - 18], 0, 7, 11);
    s.Put(row, 19, BLANK, 7, 0);
  }
  for (int row = 18; row <= 21; ++row) s.Put(row, 20, DARK, 7, 0);
  s.Put(21, 5, UPPER, 15, 7);
  s.Fill(21, 6, 18, UPPER, 7, 0);
  s.Put(21, 19, BLANK, 7, 0);
  // The shadow is set off from the box: it starts two columns in from the left edge and runs one
  // column past the right one.
  s.Fill(22, 7, 20, DARK, 7, 0);
}

constexpr void DrawInstructionBox(Picture& s) {
  constexpr std::string_view LINES[3] = {" Use Arrow Keys or Alpha-Quick", " Search a Task by beginning to",
                                         " type its title. <ENTER> to Run"};
  s.Put(17, 23, FULL, 7, 0);
  s.Fill(17, 24, 56, UPPER, 7, 0);
  s.Put(17, 57, LOWER, 8, 7);
  for (int row = 18; row <= 20; ++row) {
    s.Put(row, 23, FULL, 7, 0);
    s.Put(row, 24, BLANK, 7, 0);
    // Width 32 covers columns 25-56 and stops just short of the right edge at 57; the longest line
    // has 31 characters.
    s.Text(row, 25, LINES[row - 18], 11, 0, 32);
  }
  for (int row = 18; row <= 21; ++row) {
    s.Put(row, 57, FULL, 8, 0);
    s.Put(row, 58, DARK, 7, 0);
  }
  s.Put(21, 23, FULL, 7, 0);
  s.Fill(21, 24, 56, LOWER, 8, 0);
  s.Fill(22, 25, 58, DARK, 7, 0);
}

// The key is L-shaped: rows 17 and 18 start at column 64, rows 19-21 reach left to column 61.
constexpr void DrawEnterKey(Picture& s) {
  s.Put(17, 64, FULL, 15, 0);
  s.Fill(17, 65, 74, UPPER, 15, 7);
  s.Put(17, 75, UPPER, 7, 0);
  s.Put(18, 64, FULL, 15, 0);
  s.Fill(18, 65, 69, BLANK, 15, 7);
  s.Put(18, 70, CORNER_DOWN_RIGHT, 0, 7);
  s.Fill(18, 71, 74, BLANK, 0, 7);
  s.Put(19, 61, FULL, 15, 7);
  s.Fill(19, 62, 64, UPPER, 15, 7);
  s.Fill(19, 65, 67, BLANK, 15, 7);
  // Drawn at columns 68-70, so that its last character lies right under the corner put at row 18,
  // column 70, and the two join into one bent arrow.
  const char arrow[] = {C(LEFT_TRIANGLE), C(DOUBLE), C(CORNER_UP_LEFT), 0};
  s.Chars(19, 68, arrow, 0, 7);
  s.Fill(19, 71, 74, FULL, 7, 0);
  s.Put(20, 61, FULL, 15, 7);
  s.Fill(20, 62, 63, BLANK, 15, 7);
  s.Text(20, 64, "To Select", 0, 7);
  s.Fill(20, 73, 74, FULL, 7, 0);
  s.Put(21, 61, UPPER, 15, 7);
  s.Fill(21, 62, 74, UPPER, 7, 0);
  for (int row = 18; row <= 21; ++row) {
    s.Put(row, 75, BLANK, 7, 0);
    s.Put(row, 76, DARK, 7, 0);
  }
  s.Fill(22, 63, 76, DARK, 7, 0);
}

// Two empty boxes of 17 columns, 23-39 and 41-57. The dividers at 22, 40 and 58 line up with those
// of the key legend below.
constexpr void DrawDisplayBoxes(Picture& s) {
  s.Fill(23, 2, 21, DARK, 15, 0);
  s.Put(23, 22, LEFT_HALF, 15, 7);
  s.Fill(23, 23, 39, BLANK, 14, 0);
  s.Put(23, 40, LEFT_HALF, 15, 7);
  s.Fill(23, 41, 57, BLANK, 14, 0);
  s.Put(23, 58, LEFT_HALF, 15, 7);
  s.Fill(23, 59, 79, DARK, 15, 0);
}

// The pieces together cover columns 2-79 without a gap; a text that changes length needs its
// neighbours moved or the blanks beside it adjusted.
constexpr void DrawKeyLegend(Picture& s) {
  auto separator = [&](int col) { s.Put(24, col, LEFT_HALF, 15, 7); };
  s.Text(24, 2, " ESC ", 15, 0);
  s.Text(24, 7, "EXIT ", 11, 0);
  separator(12);
  s.Text(24, 13, " F1", 15, 0);
  s.Put(24, 16, BLANK, 14, 0);
  s.Text(24, 17, "HELP", 11, 0);
  s.Put(24, 21, BLANK, 15, 0);
  separator(22);
  s.Put(24, 23, BLANK, 7, 0);
  s.Put(24, 24, BLANK, 15, 0);
  s.Text(24, 25, "ALARMS: NONE  ", 7, 0);
  s.Put(24, 39, BLANK, 15, 0);
  separator(40);
  s.Fill(24, 41, 42, BLANK, 15, 0);
  s.Text(24, 43, "EVENTS: NONE", 7, 0);
  s.Put(24, 55, BLANK, 11, 0);
  s.Fill(24, 56, 57, BLANK, 15, 0);
  separator(58);
  s.Text(24, 59, " F2 ", 15, 0);
  s.Text(24, 63, "ALARM", 11, 0);
  s.Put(24, 68, BLANK, 15, 0);
  separator(69);
  s.Text(24, 70, " F3 ", 15, 0);
  s.Text(24, 74, "CALDR ", 11, 0);
}

constexpr void DrawBottomLine(Picture& s) {
  s.Fill(25, 2, 16, LINE, 0, 4);
  s.Chars(25, 17, SHADES_UP, 4, 0);
  s.Fill(25, 23, 57, BLANK, 4, 0);
  // These three cells differ from the fill in foreground only, which a blank doesn't show. They
  // must come after the fill, which would reset them.
  s.Put(25, 25, BLANK, 15, 0);
  s.Put(25, 54, BLANK, 15, 0);
  s.Put(25, 26, BLANK, 11, 0);
  s.Chars(25, 58, SHADES_DOWN, 4, 0);
  s.Fill(25, 64, 79, LINE, 0, 4);
}

constexpr ScreenImage BuildMainScreen() {
  // The cells start as zeros, so a cell that no step draws would stay character 0 in black on
  // black.
  Picture s;
  // The shaded ground of the menu area and of the panel rows; the panels go over it.
  for (int row = 5; row <= 22; ++row) s.Fill(row, 2, 79, DARK, 15, 0);
  // Later steps overwrite earlier ones. The panels lie in rows 17-22 of the shaded ground and so
  // must follow it; the other steps cover rows 1-4 and 23-25 completely.
  DrawFrameAndTitle(s);
  DrawPageTabs(s);
  DrawBannerBox(s);
  DrawInstructionBox(s);
  DrawEnterKey(s);
  DrawDisplayBoxes(s);
  DrawKeyLegend(s);
  DrawBottomLine(s);
  return s.cells;
}

}  // namespace

// Being constexpr, the build runs every Put at compile time: an index outside the image stops
// compilation, but a column too far that still falls inside the image does not.
constexpr ScreenImage MAIN_SCREEN_IMAGE_DATA = BuildMainScreen();
// The header's extern declaration gives this one external linkage; the constexpr object above
// stays local to this source.
const ScreenImage MAIN_SCREEN_IMAGE = MAIN_SCREEN_IMAGE_DATA;

void DrawMainScreen(platform::Platform& p) {
  p.console.WriteScreen(MAIN_SCREEN_IMAGE);
  p.console.SetSpareRow(MAIN_SCREEN_SPARE_ROW);
}

}  // namespace menu
