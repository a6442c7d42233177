// The xterm 256-colour palette and the PC's overscan (border) colour values, so that a test can
// work out which terminal colour a border should be painted in.
#pragma once

#include <cstdint>

namespace e2e {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour of xterm's palette entry 0-255 (the 16 system colours as xterm's defaults, then the
// 6 x 6 x 6 cube and the 24-step grey ramp).
Rgb Xterm256Rgb(int index);

// The entry of the fixed part of the palette (16-255) nearest to `colour`, by squared distance.
int NearestXterm256(Rgb colour);

// A VGA overscan value (bits 5-0 = r g b R G B; the upper-case bits two thirds, the lower-case
// bits one third of full intensity) as a colour: 32 is dark red 85,0,0.
Rgb VgaOverscanRgb(int value);

}  // namespace e2e
