// The mouse key's bytes: character 0, a code no PC key has, then the button, the flags and the
// row and column in two bytes each.
#include "platform/console/mouse.h"

#include "platform/console/screen.h"

namespace platform {
namespace {

// MouseKey writes and AsMouse reads the same eight bytes, so a change to these constants or to the
// byte order must suit both.
constexpr char MOUSE_CODE = '\xFF';
constexpr std::size_t MOUSE_KEY_SIZE = 8;
constexpr int PRESS = 1, SHIFT = 2, ALT = 4, CTRL = 8;
constexpr int LARGEST_CELL = 0xFFFF;

// Clamps to 0-65535 so the value fits two bytes, high byte first: 300 is stored as 1 and 44.
void PutNumber(Key& k, int value) {
  value = value < 0 ? 0 : value > LARGEST_CELL ? LARGEST_CELL : value;
  k += static_cast<char>(value >> 8);
  k += static_cast<char>(value & 0xFF);
}

int GetNumber(const Key& k, std::size_t at) {
  // The casts stop a byte of 128 or more from being sign-extended where char is signed, which
  // would spoil the other bits.
  return (static_cast<unsigned char>(k[at]) << 8) | static_cast<unsigned char>(k[at + 1]);
}

}  // namespace

Key MouseKey(const MouseEvent& event) {
  Key k{'\0', MOUSE_CODE, static_cast<char>(event.button),
        static_cast<char>((event.press ? PRESS : 0) | (event.shift ? SHIFT : 0) | (event.alt ? ALT : 0) |
                          (event.ctrl ? CTRL : 0))};
  PutNumber(k, event.row);
  PutNumber(k, event.col);
  return k;
}

std::optional<MouseEvent> AsMouse(const Key& k) {
  // The size test comes first, so the indexing up to k[7] below stays inside the key.
  if (k.size() != MOUSE_KEY_SIZE || k[0] != '\0' || k[1] != MOUSE_CODE) return std::nullopt;
  const int button = static_cast<unsigned char>(k[2]);
  // Checked before the cast, so no value outside the enumeration reaches event.button.
  if (button > static_cast<int>(MouseButton::WHEEL_DOWN)) return std::nullopt;
  const int flags = static_cast<unsigned char>(k[3]);
  MouseEvent event;
  event.button = static_cast<MouseButton>(button);
  event.press = (flags & PRESS) != 0;
  event.shift = (flags & SHIFT) != 0;
  event.alt = (flags & ALT) != 0;
  event.ctrl = (flags & CTRL) != 0;
  event.row = GetNumber(k, 4);
  event.col = GetNumber(k, 6);
  return event;
}

// With a row offset of 2, terminal row 3 becomes screen row 1, and terminal row 2 becomes 0 and is
// dropped.
std::optional<MouseEvent> OnScreen(MouseEvent event, int rowOffset, int colOffset) {
  event.row -= rowOffset;
  event.col -= colOffset;
  if (event.row < 1 || event.row > SCREEN_ROWS || event.col < 1 || event.col > SCREEN_COLS) return std::nullopt;
  return event;
}

}  // namespace platform
