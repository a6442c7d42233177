// What the host knows of each character, whatever locale the program runs in: how many cells a
// terminal gives it, and its capital letter for names compared without regard to case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Two cells for the wide and full-width characters of East Asian scripts and of emoji, none
// for combining marks and zero-width characters, one for every other.
int TerminalCells(char32_t c);
// The cells of UTF-8 text.
std::size_t TerminalCells(std::string_view text);

// A letter's capital (Unicode's simple upper case: ü Ü, é É, ω Ω; ß stays ß); any other
// character as it is.
char32_t CapitalOf(char32_t c);
// UTF-8 names compared character by character without regard to case, as DOS compares names. A
// byte that begins no valid character is compared as that byte, never as another one.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// The characters of a name as CapitalOf gives them, a byte of no valid character as its own.
std::u32string CapitalsOf(std::string_view text);

}  // namespace platform
