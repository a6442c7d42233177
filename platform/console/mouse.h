// Mouse reports as keys: a press or release of a button, or a turn of the wheel, at a cell.
// The key matches no key's text and is no character, so code that does not look for the
// mouse passes over it.
#pragma once

#include <optional>

#include "platform/console/device.h"

namespace platform {

enum class MouseButton { LEFT, MIDDLE, RIGHT, WHEEL_UP, WHEEL_DOWN };

struct MouseEvent {
  MouseButton button = MouseButton::LEFT;
  bool press = true;  // false: the button was let go
  int row = 1, col = 1;  // 1-based: terminal cells from the decoder, screen cells in a program
  bool shift = false, alt = false, ctrl = false;
  bool operator==(const MouseEvent&) const = default;
};

// The key that carries a mouse event.
Key MouseKey(const MouseEvent& event);
// The event a key carries, if it is a mouse key.
std::optional<MouseEvent> AsMouse(const Key& k);
// A report in terminal cells as screen cells, the picture's top-left corner being at these
// 0-based offsets; nothing when the cell is outside the 80 x 25 picture.
std::optional<MouseEvent> OnScreen(MouseEvent event, int rowOffset, int colOffset);

}  // namespace platform
