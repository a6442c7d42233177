// The double-line frame with a drop shadow that every pop-up panel is drawn with.
#pragma once

#include "platform/console/console.h"

namespace menu {

// Frame in fore on back from (top, left) to (bottom, right); the shadow darkens the column to
// the right and the row below. Leaves the colours set to the frame's. Nothing outside the
// screen is written.
void DrawShadowBox(platform::Console& console, int fore, int back, int left, int right, int top, int bottom);

}  // namespace menu
