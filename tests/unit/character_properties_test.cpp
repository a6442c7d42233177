// The cells a terminal gives each character and the capitals names are compared by, whatever
// locale the program runs in.
#include "platform/text/character_properties.h"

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

TEST(EqualIgnoringCase, ComparesLettersOfEveryScriptWithTheirCapitals) {
  std::setlocale(LC_ALL, "C");
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"readme.txt", "README.TXT", true},  {"GRÜßE.TXT", "grüße.txt", true},  {"ÄRGER", "ärger", true},
      {"école", "ÉCOLE", true},            {"ΩΜΕΓΑ", "ωμεγα", true},          {"日本.txt", "日本.TXT", true},
      {"grüße", "GRÜSSE", false},          {"a.txt", "b.txt", false},         {"ab", "abc", false},
      {"caf\xE9", "CAF\xE9", true},      {"caf\xE9", "caf\xE8", false},    {"\xEF\xBF\xBD", "\xE9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
}  // namespace platform
