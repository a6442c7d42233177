// How many cells a terminal gives a character: two for the wide and full-width characters of
// East Asian scripts and of emoji, none for combining marks and zero-width characters, one for
// every other.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

int TerminalCells(char32_t c);
// The cells of UTF-8 text.
std::size_t TerminalCells(std::string_view text);

}  // namespace platform
