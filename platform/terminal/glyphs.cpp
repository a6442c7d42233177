// The glyph table for a terminal: the character set the locale gives, then the terminal's
// alternate set for lines, shades, blocks, arrows and symbols, then ASCII stand-ins.
#include "platform/terminal/glyphs.h"

#include <algorithm>

#include "platform/text/cp437.h"

namespace platform {
namespace {

// Code page 437 bytes and their nearest VT100 line-drawing names (curses' ACS_ names:
// l k m j corners, t u v w tees, q x lines, n cross, a checker board, 0 block, + , - .
// arrows, ~ bullet, ` diamond, f degree, g plus-minus, y z less and greater or equal,
// { pi, } pound). Double lines take the single line of the same shape.
struct AlternateOf {
  std::uint8_t byte;
  std::string_view names;
};
constexpr AlternateOf ALTERNATES[] = {
    {0x04, "`"},  {0x07, "~"},  {0x10, "+"},  {0x11, ","},  {0x18, "-"},  {0x19, "."},
    {0x1A, "+"},  {0x1B, ","},  {0x1E, "-"},  {0x1F, "."},  {0x9C, "}"},  {0xB0, "a"},
    {0xB1, "a"},  {0xB2, "a"},  {0xB3, "x"},  {0xB4, "u"},  {0xB5, "u"},  {0xB6, "u"},
    {0xB7, "k"},  {0xB8, "k"},  {0xB9, "u"},  {0xBA, "x"},  {0xBB, "k"},  {0xBC, "j"},
    {0xBD, "j"},  {0xBE, "j"},  {0xBF, "k"},  {0xC0, "m"},  {0xC1, "v"},  {0xC2, "w"},
    {0xC3, "t"},  {0xC4, "q"},  {0xC5, "n"},  {0xC6, "t"},  {0xC7, "t"},  {0xC8, "m"},
    {0xC9, "l"},  {0xCA, "v"},  {0xCB, "w"},  {0xCC, "t"},  {0xCD, "q"},  {0xCE, "n"},
    {0xCF, "v"},  {0xD0, "v"},  {0xD1, "w"},  {0xD2, "w"},  {0xD3, "m"},  {0xD4, "m"},
    {0xD5, "l"},  {0xD6, "l"},  {0xD7, "n"},  {0xD8, "n"},  {0xD9, "j"},  {0xDA, "l"},
    // A full block: the terminal's block, else its checker board, which is nearer than '#'.
    {0xDB, "0a"}, {0xE3, "{"},  {0xF1, "g"},  {0xF2, "z"},  {0xF3, "y"},  {0xF8, "f"},
    {0xF9, "~"},  {0xFA, "~"},  {0xFE, "0"},
};

TerminalGlyph Single(char c, bool alternate = false) {
  TerminalGlyph g;
  g.bytes[0] = c;
  g.size = 1;
  g.alternate = alternate;
  return g;
}

}  // namespace

std::string_view AlternateNamesFor(std::uint8_t byte) {
  const auto it = std::find_if(std::begin(ALTERNATES), std::end(ALTERNATES),
                               [byte](const AlternateOf& a) { return a.byte == byte; });
  return it == std::end(ALTERNATES) ? std::string_view() : it->names;
}

GlyphTable MakeGlyphTable(bool utf8, bool latin1, std::string_view alternateChars) {
  GlyphTable table;
  // What the terminal sends for each VT100 name; 0 where it has none.
  std::array<char, 128> sends{};
  for (std::size_t i = 0; i + 1 < alternateChars.size(); i += 2) {
    const auto name = static_cast<unsigned char>(alternateChars[i]);
    if (name < sends.size()) sends[name] = alternateChars[i + 1];
  }
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    TerminalGlyph& g = table[byte];
    if (utf8) {
      const std::string_view bytes = Cp437Utf8(byte);
      std::copy(bytes.begin(), bytes.end(), g.bytes.begin());
      g.size = static_cast<std::uint8_t>(bytes.size());
      continue;
    }
    const char32_t unicode = byte == 0 ? U' ' : Cp437ToUnicode(byte);
    if (unicode >= 0x20 && unicode < 0x7F) {
      g = Single(static_cast<char>(unicode));
      continue;
    }
    if (latin1 && unicode >= 0xA0 && unicode <= 0xFF) {
      g = Single(static_cast<char>(unicode));
      continue;
    }
    g = Single(Cp437Ascii(byte));
    for (char name : AlternateNamesFor(byte)) {
      if (const char c = sends[static_cast<unsigned char>(name)]) {
        g = Single(c, true);
        break;
      }
    }
  }
  return table;
}

}  // namespace platform
