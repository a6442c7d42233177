// platform/text/: text as the programs hold it (UTF-8) and as DOS stored it (code page 437).
// Text: the program's strings hold the user's characters in UTF-8; files are decoded once when
// read (valid UTF-8 is UTF-8, anything else is code page 437 bytes from DOS) and encoded back in
// the encoding they came in; a character becomes a code page 437 glyph only to fill a cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TextEncoding { Utf8, Cp437 };

// The cell drawn for a character that has no code page 437 glyph (a small square, as fonts
// draw a missing glyph).
inline constexpr std::uint8_t STAND_IN_GLYPH = 0xFE;

// One character of UTF-8 text: its code point and how many bytes it takes. A byte that does
// not begin a valid character is one character of its own, U+FFFD.
struct Utf8Character {
  char32_t code;
  std::size_t length;
};
Utf8Character CharacterAt(std::string_view text, std::size_t at);

// A character's UTF-8 bytes, at compile time as at run time.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
  constexpr std::string_view View() const { return {bytes.data(), size}; }
};
constexpr Utf8Bytes Utf8BytesOf(char32_t c) {
  Utf8Bytes u;
  const auto put = [&u](unsigned value) { u.bytes[u.size++] = static_cast<char>(value); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return u;
}
std::string EncodeUtf8(char32_t c);
bool IsValidUtf8(std::string_view bytes);
bool IsAscii(std::string_view bytes);

// Counting and cutting by characters, never by bytes.
std::size_t CharacterCount(std::string_view text);
// The first `count` characters.
std::string_view FirstCharacters(std::string_view text, std::size_t count);
// Exactly `count` characters: cut, or padded with blanks.
std::string FitCharacters(std::string_view text, std::size_t count);
// Removes the last character (nothing when empty).
void DropLastCharacter(std::string& text);

// File contents as characters: UTF-8 when valid, else code page 437 bytes, whose control bytes
// (0-31, 127) stay control characters.
TextEncoding EncodingOf(std::string_view bytes);
std::string DecodeText(std::string_view bytes, TextEncoding encoding);
// Characters into bytes of the encoding; nullopt when code page 437 has no byte for one of them.
std::optional<std::string> EncodeText(std::string_view text, TextEncoding encoding);

// The lines of a text file as characters, and the encoding to write them back in: UTF-8 for valid
// UTF-8 with a character past ASCII, code page 437 for anything else but pure ASCII, and for pure
// ASCII (or nothing) the encoding of a new file.
struct TextLines {
  std::vector<std::string> lines;
  TextEncoding encoding;
};
TextLines DecodeLines(std::vector<std::string> bytes);
// The lines as bytes of `encoding`; where code page 437 cannot hold one of their characters, or
// its bytes would read back as UTF-8, all go out in UTF-8 instead, and `encoding` says so: a
// character is never lost or read back as another.
std::vector<std::string> EncodeLines(const std::vector<std::string>& lines, TextEncoding& encoding);

// The glyph that draws a character in a cell: printable ASCII as itself, a control character as
// a blank (it never moves the cursor), anything else its code page 437 glyph or the stand-in.
std::uint8_t GlyphOf(char32_t c);
// One glyph per character.
std::string GlyphsOf(std::string_view text);

// Upper case as DOS shows titles: the ASCII letters and the accented letters whose capital has
// a code page 437 glyph (é É, ü Ü, ä Ä, ö Ö, å Å, æ Æ, ç Ç, ñ Ñ); every other character as it is.
std::string UpperCaseText(std::string_view text);

// The ASCII letters in upper case, every other character as it is: DOS names.
std::string UpperCaseAscii(std::string_view text);
// The ASCII letters in lower case, every other character as it is: the spelling host programs
// are given.
std::string LowerCaseAscii(std::string_view text);

// Whether the user's locale (LC_ALL, else LC_CTYPE, else LANG) is UTF-8; the host's text
// (command lines, file names, new files) is UTF-8 there and code page 437 bytes elsewhere.
bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);
bool LocaleIsUtf8();
// The character set of the user's locale as nl_langinfo(CODESET) names it ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968"). A name that says UTF-8 is taken at its word, as the host's
// text is, and nothing is loaded; for any other the program's LC_CTYPE becomes the user's and
// the C library answers (a name it has no locale for is the C locale's ASCII).
std::string LocaleCodeset();
TextEncoding NewFileEncoding();

}  // namespace platform
