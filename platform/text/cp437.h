// Code page 437: the IBM PC's glyph for every byte, as Unicode, UTF-8 and an ASCII stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The Unicode character of a byte's glyph (the IBM glyphs, also for 0-31 and 127).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The same glyph as UTF-8.
std::string_view Cp437Utf8(std::uint8_t byte);
// A printable ASCII stand-in for terminals without UTF-8.
char Cp437Ascii(std::uint8_t byte);
// The byte whose glyph is this character, if any.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

}  // namespace platform
