// A screen picture built in a test from layout tables, cell by cell, to compare with a
// program's picture; cells no table describes keep a mark that no real cell carries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/console/screen.h"

namespace testing_support {

// No cell of the pictures carries this attribute: it marks the cells left undescribed, so that
// a test can tell that its tables cover the whole screen.
inline constexpr std::uint8_t UNDESCRIBED = 0xFF;

class Picture {
 public:
  Picture() {
    for (int r = 1; r <= platform::SCREEN_ROWS; ++r)
      for (int c = 1; c <= platform::SCREEN_COLS; ++c) Put(r, c, 0, UNDESCRIBED);
  }
  void Put(int row, int col, int ch, std::uint8_t attr) {
    cells[platform::ScreenState::Offset(row, col)] = static_cast<std::uint8_t>(ch);
    cells[platform::ScreenState::Offset(row, col) + 1] = attr;
  }
  void Fill(int row, int from, int to, int ch, int fore, int back) {
    for (int c = from; c <= to; ++c) Put(row, c, ch, platform::Attribute(fore, back));
  }
  void Chars(int row, int col, std::initializer_list<int> chars, int fore, int back) {
    for (const int ch : chars) Put(row, col++, ch, platform::Attribute(fore, back));
  }
  void Text(int row, int col, std::string_view text, int fore, int back) {
    for (const char ch : text) Put(row, col++, static_cast<unsigned char>(ch), platform::Attribute(fore, back));
  }
  platform::ScreenImage cells{};
};

}  // namespace testing_support
