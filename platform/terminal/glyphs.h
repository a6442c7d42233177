// How each code page 437 byte goes out on a terminal: UTF-8; or, in a locale without it, a
// Latin-1 byte, a character of the terminal's alternate (line-drawing) set, or an ASCII
// stand-in, in that order of preference.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

struct TerminalGlyph {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  bool alternate = false;  // sent inside the alternate character set
  std::string_view View() const { return std::string_view(bytes.data(), size); }
};

using GlyphTable = std::array<TerminalGlyph, 256>;

// alternateChars: terminfo's acsc, pairs of a VT100 line-drawing name and the character the
// terminal wants for it (empty: no alternate set).
GlyphTable MakeGlyphTable(bool utf8, bool latin1, std::string_view alternateChars);

// The VT100 line-drawing name (acsc's first of a pair: 'q' horizontal line, 'a' checker
// board ...) nearest to a byte's glyph, in order of preference; empty where none is near.
std::string_view AlternateNamesFor(std::uint8_t byte);

}  // namespace platform
