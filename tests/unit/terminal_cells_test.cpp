// The cells a terminal gives each character, whatever locale the program runs in.
#include "platform/text/terminal_cells.h"

#include <clocale>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TerminalCells, AreOneTwoOrNoneForEachKindOfCharacter) {
  // The program may run in the C locale, where the C library knows no widths itself.
  std::setlocale(LC_ALL, "C");
  const struct {
    const char* text;
    std::size_t cells;
  } cases[] = {
      {"a", 1},        {"é", 1},         {"ß€", 2},        {"日本語", 6},   {"가", 2},
      {"Ａ", 2},       {"e\u0301", 1},   {"a\u200Bb", 2},  {"😀", 2},       {"▓░", 2},
      {"", 0},         {"C:\\>日", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalCells(c.text), c.cells) << c.text;
}

}  // namespace
}  // namespace platform
