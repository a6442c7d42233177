// The installer's picture, assembled at compile time from its rows and columns, and the two
// key-trap routines.
#include "installer/installer_screen.h"

#include <string_view>

namespace installer {
namespace {

using platform::ScreenImage;

// Character codes of code page 437. The four _DS corners join a double horizontal line to a single
// vertical one.
constexpr std::uint8_t LIGHT = 176, MEDIUM = 177, DARK = 178, VERTICAL = 179, TOP_RIGHT_DS = 184;
constexpr std::uint8_t BOTTOM_RIGHT_DS = 190, TOP_RIGHT = 191, BOTTOM_LEFT = 192, HORIZONTAL = 196;
constexpr std::uint8_t DOUBLE = 205, BOTTOM_LEFT_DS = 212, TOP_LEFT_DS = 213, BOTTOM_RIGHT = 217;
constexpr std::uint8_t TOP_LEFT = 218, FULL = 219, LEFT_HALF = 221, RIGHT_HALF = 222, BLANK = ' ';

constexpr std::string_view TITLE = "Installation Utility for Velmark's Quorra";

// The picture as text-mode memory holds it: two bytes a cell, the character and then its colours,
// with rows and columns counted from 1. Put(2, 1, ...) writes at byte 160, and white 15 on red 4
// gives the colour byte 79.
struct Picture {
  ScreenImage cells{};
  constexpr void Put(int row, int col, std::uint8_t ch, int fore, int back) {
    const int at = ((row - 1) * 80 + (col - 1)) * 2;
    cells[at] = ch;
    cells[at + 1] = static_cast<std::uint8_t>(back * 16 + fore);
  }
  // Both ends are included: 2 to 78 fills 77 cells.
  constexpr void Fill(int row, int from, int to, std::uint8_t ch, int fore, int back) {
    for (int col = from; col <= to; ++col) Put(row, col, ch, fore, back);
  }
  constexpr void Text(int row, int col, std::string_view text, int fore, int back) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), fore, back);
    }
  }
};

// The shading of the boxes left and right of the panel darkens from top to bottom.
constexpr std::uint8_t BoxShade(int row) { return row <= 11 ? LIGHT : row <= 14 ? MEDIUM : DARK; }
// One step darker than BoxShade on the same row, for column 69, where the panel's shadow falls on
// the right box.
constexpr std::uint8_t DarkerBoxShade(int row) { return row <= 11 ? MEDIUM : row <= 14 ? DARK : FULL; }

// Draws rows 1 to 5 and 20 to 24 and blanks column 80; the rows between belong to DrawPanelRow and
// row 25 to DrawKeyLegend.
constexpr void DrawFrameRows(Picture& s) {
  s.Put(1, 1, LEFT_HALF, 12, 4);
  s.Fill(1, 2, 78, BLANK, 15, 4);
  s.Text(1, 17, TITLE, 15, 4);
  s.Put(1, 79, RIGHT_HALF, 8, 4);
  s.Put(2, 1, TOP_LEFT_DS, 15, 0);
  s.Fill(2, 2, 78, DOUBLE, 15, 0);
  s.Put(2, 79, TOP_RIGHT_DS, 15, 0);
  for (const int row : {3, 4, 5, 20, 21, 22, 23}) {
    s.Put(row, 1, VERTICAL, 15, 0);
    s.Fill(row, 2, 78, DARK, 15, 0);
    s.Put(row, 79, VERTICAL, 15, 0);
  }
  // Goes over the dark filling just drawn. The panel spans columns 12 to 68, so a band on 14 to
  // 70, one row below it, looks like a shadow cast to the right.
  s.Fill(20, 14, 70, MEDIUM, 15, 0);  // the band under the panel
  s.Put(24, 1, BOTTOM_LEFT_DS, 15, 0);
  s.Fill(24, 2, 78, DOUBLE, 15, 0);
  s.Put(24, 79, BOTTOM_RIGHT_DS, 15, 0);
  for (int row = 1; row <= 25; ++row) s.Put(row, 80, BLANK, 15, 0);
}

constexpr void DrawPanelRow(Picture& s, int row) {
  const bool plain = row == 6 || row == 7 || row == 8 || row == 18 || row == 19;
  // The right side of the same shadow. Row 6 has none, because the shadow starts a row below the
  // panel's top.
  const bool band = row == 7 || row == 8 || row == 18 || row == 19;  // columns 69 and 70
  s.Put(row, 1, VERTICAL, 15, 0);
  s.Put(row, 79, VERTICAL, 15, 0);
  // The left box, columns 2 to 11, and the right box, columns 69 to 78, on rows 9 to 17.
  if (plain) {
    s.Fill(row, 2, 11, DARK, 15, 0);
    s.Fill(row, 69, 78, DARK, 15, 0);
    if (band) s.Fill(row, 69, 70, MEDIUM, 15, 0);
  } else if (row == 9) {
    s.Put(row, 2, TOP_LEFT, 15, 0);
    s.Fill(row, 3, 11, HORIZONTAL, 15, 0);
    s.Put(row, 69, HORIZONTAL, 8, 0);
    s.Fill(row, 70, 77, HORIZONTAL, 15, 0);
    s.Put(row, 78, TOP_RIGHT, 7, 0);
  } else if (row == 17) {
    s.Put(row, 2, BOTTOM_LEFT, 15, 0);
    s.Fill(row, 3, 11, HORIZONTAL, 7, 0);
    s.Put(row, 69, HORIZONTAL, 8, 0);
    s.Fill(row, 70, 77, HORIZONTAL, 7, 0);
    s.Put(row, 78, BOTTOM_RIGHT, 7, 0);
  } else {
    s.Put(row, 2, VERTICAL, 15, 0);
    // Black on red, so a denser shade character looks darker.
    s.Fill(row, 3, 11, BoxShade(row), 0, 4);
    s.Put(row, 69, DarkerBoxShade(row), 0, 4);
    s.Fill(row, 70, 77, BoxShade(row), 0, 4);
    s.Put(row, 78, VERTICAL, 7, 0);
  }
  // The blue panel, columns 12 to 68.
  s.Put(row, 12, LEFT_HALF, 9, 1);
  // The outer edge is light blue on the left and black on the right, while the thin frame inside
  // has these colours the other way round. That makes the panel look raised with a sunken middle.
  s.Put(row, 68, RIGHT_HALF, 0, 1);
  if (row == 6) {
    s.Put(row, 13, TOP_LEFT, 0, 1);
    s.Fill(row, 14, 66, HORIZONTAL, 0, 1);
    s.Put(row, 67, TOP_RIGHT, 9, 1);
  } else if (row == 19) {
    s.Put(row, 13, BOTTOM_LEFT, 0, 1);
    s.Fill(row, 14, 66, HORIZONTAL, 9, 1);
    s.Put(row, 67, BOTTOM_RIGHT, 9, 1);
  } else {
    s.Put(row, 13, VERTICAL, 0, 1);
    s.Fill(row, 14, 66, BLANK, 15, 1);
    s.Put(row, 67, VERTICAL, 9, 1);
  }
}

// DrawKeyLegend and PanelClickKeys share these texts and columns, so a click lands on what is
// drawn. The half blocks beside the keys have fixed columns: F1=HELP fills 6 to 14 between blocks
// at 5 and 15, so a longer text needs its right block moved too.
constexpr int PANEL_ROW = 25;
constexpr const char* HELP_KEY = " F1=HELP ";
constexpr const char* ABORT_KEY = " F2=ABORT ";
constexpr const char* ENTER_KEY = " [ENTER] to confirm Selection ";
constexpr int HELP_KEY_COL = 6, ABORT_KEY_COL = 18, ENTER_KEY_COL = 45;

constexpr void DrawKeyLegend(Picture& s) {
  s.Put(25, 1, LEFT_HALF, 12, 4);
  // Has to come before the edges and key texts, which it would otherwise wipe out.
  s.Fill(25, 2, 78, BLANK, 15, 4);
  s.Put(25, 5, RIGHT_HALF, 12, 4);
  s.Text(25, HELP_KEY_COL, HELP_KEY, 15, 4);
  s.Put(25, 15, RIGHT_HALF, 8, 4);
  s.Put(25, 17, RIGHT_HALF, 12, 4);
  s.Text(25, ABORT_KEY_COL, ABORT_KEY, 15, 4);
  s.Put(25, 28, RIGHT_HALF, 8, 4);
  s.Put(25, 44, RIGHT_HALF, 12, 4);
  s.Text(25, ENTER_KEY_COL, ENTER_KEY, 15, 4);
  s.Put(25, 75, RIGHT_HALF, 8, 4);
  s.Put(25, 79, RIGHT_HALF, 8, 4);
}

constexpr ScreenImage BuildInstallerScreen() {
  Picture s;
  DrawFrameRows(s);
  for (int row = 6; row <= 19; ++row) DrawPanelRow(s, row);
  DrawKeyLegend(s);
  for (int row = 1; row <= 25; ++row) s.Put(row, 80, BLANK, 15, 0);
  return s.cells;
}

}  // namespace

// Being constexpr, the picture is worked out by the compiler, and a Put outside the cells stops
// the build instead of writing past them.
constexpr ScreenImage INSTALLER_SCREEN_IMAGE_DATA = BuildInstallerScreen();
const ScreenImage INSTALLER_SCREEN_IMAGE = INSTALLER_SCREEN_IMAGE_DATA;

void DrawInstallerScreen(platform::Platform& p) {
  p.console.WriteScreen(INSTALLER_SCREEN_IMAGE);
  p.console.SetSpareRow(INSTALLER_SPARE_ROW);
}

std::vector<platform::Console::ClickKey> PanelClickKeys() {
  namespace key = platform::key;
  // The last column is included in the range: F1=HELP with its two spaces has 9 characters, so
  // from column 6 it ends at 14.
  const auto last = [](int col, const char* text) { return col + static_cast<int>(std::string_view(text).size()) - 1; };
  return {{PANEL_ROW, HELP_KEY_COL, last(HELP_KEY_COL, HELP_KEY), key::Extended(key::F1)},
          {PANEL_ROW, ABORT_KEY_COL, last(ABORT_KEY_COL, ABORT_KEY), key::Extended(key::F1 + 1)},
          {PANEL_ROW, ENTER_KEY_COL, last(ENTER_KEY_COL, ENTER_KEY), platform::Key(1, '\r')}};
}

// Runs as the F1 trap and does not go back to the step it interrupted: Restart abandons the pass,
// and the destination is asked for again.
void ShowInstallerHelp(platform::Platform& p) {
  platform::Console& console = p.console;
  console.SetWindow(7, 18, 20, 60);
  console.ClearWindow();
  // The window starts one row higher for the title, which goes on the panel's top line, and is set
  // back to row 7 before the wait.
  console.SetWindow(6, 18, 20, 60);
  console.Locate(std::nullopt, 18);
  console.ShowCursor(false);
  console.Print(HELP_TITLE);
  console.NewLine();
  const std::size_t count = std::size(HELP_LINES);
  for (std::size_t i = 0; i < count; ++i) {
    console.Print(HELP_LINES[i]);
    if (i + 1 < count) console.NewLine();
  }
  console.SetWindow(7, 18, 20, 60);
  console.FieldInput();
  console.ClearWindow();
  throw platform::Restart{};
}

// Serves both the F2 trap and the normal end, so an abort also gives exit status 0.
void EndInstaller(platform::Platform& p) {
  platform::Console& console = p.console;
  console.ClearWindow();
  // The first clearing covered just the current window; without the reset the second would too,
  // and the rest of the picture would stay on the screen.
  console.ResetWindow();
  console.SetColor(std::nullopt, 0);
  console.ClearWindow();
  console.Locate(24, std::nullopt);
  console.ShowCursor(false);
  // An abort can leave a step halfway, so files are closed here before the exception unwinds to
  // RunInstaller.
  p.dos.CloseAll();
  throw platform::ProgramEnd{0};
}

}  // namespace installer
