// The console's screen side: text window, cursor, colours, printing with wrap and scroll,
// number printing, clearing, and direct access to the screen buffer.
#include <algorithm>
#include <string>

#include "platform/console/console.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

// The overscan values of text colours 0-15 in the PC's default palette.
constexpr int DEFAULT_PALETTE[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr int TAB_WIDTH = 8;

}  // namespace

// The device's cursor position is copied from row_ and col_ at once, so screen_ agrees with them
// before anything is printed.
Console::Console(Device& device, Clock& clock) : device_(device), clock_(clock) { SyncCursor(); }

// Bounds are absolute, 1-based and inclusive. They are checked before anything is stored, so a
// rejected call leaves the old window and cursor as they were.
void Console::SetWindow(int top, int bottom, int left, int right, const std::source_location& where) {
  if (top < 1 || bottom > SCREEN_ROWS || top > bottom || left < 1 || right > SCREEN_COLS || left > right) {
    RaiseError(err::BAD_ARGUMENT, where);
  }
  window_ = TextWindow{top, bottom, left, right};
  row_ = top;
  col_ = left;
  wrapPending_ = false;
  SyncCursor();
}

void Console::ResetWindow() { SetWindow(1, SCREEN_ROWS, 1, SCREEN_COLS); }

// Row and column count from 1 within the window, and an omitted one keeps its place. In a window
// whose top is 5, row 3 becomes absolute row 5 + 3 - 1 = 7. Both are checked before either is
// stored.
void Console::Locate(std::optional<int> row, std::optional<int> col, const std::source_location& where) {
  const int newRow = row ? window_.top + *row - 1 : row_;
  const int newCol = col ? window_.left + *col - 1 : col_;
  if (newRow < window_.top || newRow > window_.bottom || newCol < window_.left || newCol > window_.right) {
    RaiseError(err::BAD_ARGUMENT, where);
  }
  row_ = newRow;
  col_ = newCol;
  // Without this, a character printed after the move would first wrap to the next row instead of
  // landing at the chosen cell.
  wrapPending_ = false;
  SyncCursor();
}

int Console::CursorRow() const { return row_ - window_.top + 1; }
int Console::CursorCol() const { return col_ - window_.left + 1; }

void Console::ShowCursor(bool visible) { screen_.cursorVisible = visible; }
void Console::SetBlockCursor() { screen_.cursorShape = CursorShape::Block; }
void Console::SetNormalCursor() { screen_.cursorShape = CursorShape::Normal; }

void Console::SetColor(std::optional<int> fore, std::optional<int> back, std::optional<int> border,
                       const std::source_location& where) {
  if ((fore && (*fore < 0 || *fore > 31)) || (back && (*back < 0 || *back > 15)) ||
      (border && (*border < 0 || *border > 15))) {
    RaiseError(err::BAD_ARGUMENT, where);
  }
  if (fore) fore_ = *fore;
  // The attribute byte has three background bits, so 8-15 fold onto 0-7: 12 is stored as 4.
  if (back) back_ = *back & 7;
  if (border) screen_.border = DEFAULT_PALETTE[*border];
}

// Foregrounds 16-31 are colours 0-15 with blink: 20 on background 1 gives 4 + 16 + 128 = 148.
std::uint8_t Console::CurrentAttribute() const { return Attribute(fore_ & 15, back_, fore_ >= 16); }

void Console::SyncCursor() {
  screen_.cursorRow = row_;
  screen_.cursorCol = col_;
}

void Console::ScrollWindow() {
  const std::uint8_t attr = CurrentAttribute();
  // Rows are copied from the top down, so each is read before it is overwritten. In a one-row
  // window nothing is copied and the row is just blanked.
  for (int r = window_.top; r < window_.bottom; ++r) {
    for (int c = window_.left; c <= window_.right; ++c) {
      screen_.Put(r, c, screen_.Char(r + 1, c), screen_.Attr(r + 1, c));
    }
  }
  for (int c = window_.left; c <= window_.right; ++c) screen_.Put(window_.bottom, c, ' ', attr);
}

// Moves the row only; callers set the column and call SyncCursor afterwards.
void Console::AdvanceRow() {
  if (row_ == window_.bottom) {
    ScrollWindow();
  } else {
    ++row_;
  }
}

// Writing the window's last column leaves the wrap pending, so that a line that exactly fills
// the window followed by a new line does not leave an empty row.
void Console::PutChar(std::uint8_t ch) {
  // The wrap owed by the previous character happens only now, and may scroll the window.
  if (wrapPending_) {
    wrapPending_ = false;
    AdvanceRow();
    col_ = window_.left;
  }
  screen_.Put(row_, col_, ch, CurrentAttribute());
  if (col_ == window_.right) {
    wrapPending_ = true;
  } else {
    ++col_;
  }
  SyncCursor();
}

void Console::Print(std::string_view text) {
  for (const char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case 7:  // bell: the speaker is not the console's
        break;
      case 9: {
        // Stops lie at window columns 9, 17, 25 and so on: from column 3 the target is (2 / 8 + 1)
        // * 8 + 1 = 9. From column 75 of an 80-column window it is 81, which the cursor cannot
        // reach, so wrapPending_ ends the loop at the edge.
        const int target = ((CursorCol() - 1) / TAB_WIDTH + 1) * TAB_WIDTH + 1;
        do {
          PutChar(' ');
        } while (!wrapPending_ && CursorCol() < target);
        break;
      }
      case 10:
      case 13:
        NewLine();
        break;
      default:
        PutChar(ch);
    }
  }
}

// Bytes go straight to PutChar, so values such as 7, 9, 10 and 13 are drawn as characters here,
// not acted on as in Print.
void Console::PrintText(std::string_view text) {
  for (const char glyph : GlyphsOf(text)) PutChar(static_cast<std::uint8_t>(glyph));
}

void Console::NewLine() {
  wrapPending_ = false;
  AdvanceRow();
  col_ = window_.left;
  SyncCursor();
}

std::string FormatNumber(long long value) {
  // The sign is dropped in unsigned arithmetic because negating the smallest long long would
  // overflow.
  const std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                      : static_cast<unsigned long long>(value));
  return (value < 0 ? "-" : " ") + digits + " ";
}

std::string FormatNumber2(long long value) {
  std::string number = std::to_string(value);
  // Must come before the padding, where 2 - number.size() would wrap around for longer text. The
  // sign counts as a character: 7 gives two spaces and 7, while -12 gives " %-12".
  if (number.size() > 2) return " %" + number;
  return " " + std::string(2 - number.size(), ' ') + number;
}

void Console::PrintNumber(long long value) { Print(FormatNumber(value)); }
void Console::PrintNumber2(long long value) { Print(FormatNumber2(value)); }

void Console::ClearWindow() {
  const std::uint8_t attr = CurrentAttribute();
  for (int r = window_.top; r <= window_.bottom; ++r) {
    for (int c = window_.left; c <= window_.right; ++c) screen_.Put(r, c, ' ', attr);
  }
  row_ = window_.top;
  col_ = window_.left;
  wrapPending_ = false;
  SyncCursor();
}

// Replaces all 25 rows whatever the window is, and leaves cursor and colours alone.
void Console::WriteScreen(const ScreenImage& image) { screen_.cells = image; }

// Takes the raw overscan value, whereas SetColor translates a colour number through
// DEFAULT_PALETTE.
void Console::SetBorder(int value) { screen_.border = value & 0xFF; }

void Console::EnableBlink() { screen_.blinkEnabled = true; }

}  // namespace platform
