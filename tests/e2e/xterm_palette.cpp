// The xterm 256-colour palette and the PC's overscan colour values.
#include "tests/e2e/xterm_palette.h"

#include <array>
#include <limits>

namespace e2e {
namespace {

constexpr std::array<Rgb, 16> SYSTEM_COLOURS = {{
    {0, 0, 0}, {205, 0, 0}, {0, 205, 0}, {205, 205, 0},
    {0, 0, 238}, {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
    {127, 127, 127}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// The six intensities of each axis of the colour cube.
constexpr std::array<int, 6> CUBE_LEVELS = {0, 95, 135, 175, 215, 255};

}  // namespace

Rgb Xterm256Rgb(int index) {
  if (index < 0 || index > 255) return {};
  if (index < 16) return SYSTEM_COLOURS[static_cast<std::size_t>(index)];
  if (index < 232) {
    const int cube = index - 16;
    return {CUBE_LEVELS[static_cast<std::size_t>(cube / 36)], CUBE_LEVELS[static_cast<std::size_t>(cube / 6 % 6)],
            CUBE_LEVELS[static_cast<std::size_t>(cube % 6)]};
  }
  const int grey = 8 + 10 * (index - 232);
  return {grey, grey, grey};
}

int NearestXterm256(Rgb colour) {
  int best = 16;
  long bestDistance = std::numeric_limits<long>::max();
  for (int index = 16; index < 256; ++index) {
    const Rgb entry = Xterm256Rgb(index);
    const long dr = entry.r - colour.r, dg = entry.g - colour.g, db = entry.b - colour.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = index;
    }
  }
  return best;
}

Rgb VgaOverscanRgb(int value) {
  auto channel = [value](int highBit, int lowBit) {
    return ((value >> highBit) & 1) * 170 + ((value >> lowBit) & 1) * 85;
  };
  // Bit 2 R, bit 1 G, bit 0 B (two thirds); bit 5 r, bit 4 g, bit 3 b (one third).
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

}  // namespace e2e
