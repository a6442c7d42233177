// UTF-8 characters, code page 437 files, the glyph of a character, DOS's upper case of titles
// and the locale's encoding.
#include "platform/text/text_encoding.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "platform/text/cp437.h"

namespace platform {
namespace {

// Turns UTF-8 text into code points, code page 437 bytes and glyphs, and back. CharacterAt is the
// one decoder: counting, cutting, validating, encoding and upper-casing by character step through
// text by the length it returns, which is at least 1, so malformed input cannot stall them. Files
// come in through DecodeLines, which picks one encoding for the whole file, and go out through
// EncodeLines, which may change that choice to UTF-8. The locale functions settle the encoding
// where the bytes leave it open.
constexpr char32_t REPLACEMENT = 0xFFFD;

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The code page 437 byte that holds exactly this character in a text file.
std::optional<std::uint8_t> TextByteOf(char32_t c) {
  // Control characters keep their own byte here, where GlyphOf would blank them.
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  const auto byte = UnicodeToCp437(c);
  // Stricter than GlyphOf, since the byte must decode to the same character. U+263A maps to byte
  // 1, which a file reads as a control character, and Greek beta maps to 0xE1, which comes back as
  // sharp s; both are refused.
  if (!byte || *byte < 0x80 || Cp437ToUnicode(*byte) != c) return std::nullopt;
  return byte;
}

// "C.UTF-8", "de_DE.utf8": the codeset after the dot, in any case, with or without the dash.
bool NamesUtf8(std::string_view setting) {
  const std::size_t dot = setting.find('.');
  if (dot == std::string_view::npos) return false;
  std::string codeset;
  for (const char c : setting.substr(dot + 1)) {
    // A modifier such as "@euro" is not part of the codeset.
    if (c == '@') break;
    if (c != '-') codeset += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return codeset == "utf8";
}

}  // namespace

// Needs `at` below text.size(). A malformed sequence uses up only its first byte, so decoding
// resumes at the very next one.
Utf8Character CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  // 0xC0 and 0xC1 could only begin overlong two-byte forms, so the check further down needs to
  // cover just lengths 3 and 4.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {REPLACEMENT, 1};
  // Keeps the lead byte's payload: five bits for length 2, four for 3, three for 4. For C3 A9,
  // 0xC3 gives 3, then (3 << 6) | 0x29 is 0xE9, é.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {REPLACEMENT, 1};
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not characters.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {REPLACEMENT, 1};
  return {code, length};
}

std::string EncodeUtf8(char32_t c) { return std::string(Utf8BytesOf(c).View()); }

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Character c = CharacterAt(bytes, at);
    // The length tells a bad byte from a genuine U+FFFD in the text, which takes three bytes and
    // is valid.
    if (c.code == REPLACEMENT && c.length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
    at += c.length;
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).length) ++count;
  return count;
}

// The result is a view into `text` and lives no longer than its storage.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (; at < text.size() && count > 0; --count) at += CharacterAt(text, at).length;
  return text.substr(0, at);
}

std::string FitCharacters(std::string_view text, std::size_t count) {
  std::string fitted(FirstCharacters(text, count));
  const std::size_t have = CharacterCount(fitted);
  if (have < count) fitted.append(count - have, ' ');
  return fitted;
}

void DropLastCharacter(std::string& text) {
  if (text.empty()) return;
  std::size_t last = 0;
  // Walks from the front so that the cut falls where CharacterAt puts it, even after stray bytes.
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).length) last = at;
  text.erase(last);
}

TextEncoding EncodingOf(std::string_view bytes) {
  return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp437;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (const char b : bytes) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (byte < 0x80) {
      // Cp437Utf8 would turn control bytes into pictures: a tab, byte 9, would become U+25CB.
      text += b;
    } else {
      text += Cp437Utf8(byte);
    }
  }
  return text;
}

std::optional<std::string> EncodeText(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return std::string(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = CharacterAt(text, at);
    const auto byte = TextByteOf(c.code);
    // Malformed UTF-8 ends here too, because U+FFFD has no byte in code page 437.
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    at += c.length;
  }
  return bytes;
}

TextLines DecodeLines(std::vector<std::string> bytes) {
  bool ascii = true, utf8 = true;
  for (const std::string& line : bytes) {
    ascii = ascii && IsAscii(line);
    utf8 = utf8 && IsValidUtf8(line);
  }
  TextLines decoded{std::move(bytes), ascii ? NewFileEncoding() : utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437};
  // One invalid line makes every line code page 437, even those that were valid UTF-8 by
  // themselves.
  if (!ascii && !utf8) {
    for (std::string& line : decoded.lines) line = DecodeText(line, TextEncoding::Cp437);
  }
  return decoded;
}

std::vector<std::string> EncodeLines(const std::vector<std::string>& lines, TextEncoding& encoding) {
  std::vector<std::string> bytes;
  bytes.reserve(lines.size());
  bool ascii = true, utf8 = true;
  for (const std::string& line : lines) {
    auto encoded = EncodeText(line, encoding);
    if (!encoded) {
      encoding = TextEncoding::Utf8;
      // Returns all lines unconverted, dropping those already encoded, so that the file never
      // mixes encodings.
      return lines;
    }
    ascii = ascii && IsAscii(*encoded);
    utf8 = utf8 && IsValidUtf8(*encoded);
    bytes.push_back(std::move(*encoded));
  }
  // Code page 437 bytes that happen to be well-formed UTF-8 (the lines that would have told
  // them apart gone) would read back as other characters: the lines go out in UTF-8 instead.
  if (encoding == TextEncoding::Cp437 && !ascii && utf8) {
    encoding = TextEncoding::Utf8;
    return lines;
  }
  return bytes;
}

std::uint8_t GlyphOf(char32_t c) {
  if (IsControl(c)) return ' ';
  return UnicodeToCp437(c).value_or(STAND_IN_GLYPH);
}

std::string GlyphsOf(std::string_view text) {
  std::string glyphs;
  glyphs.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = CharacterAt(text, at);
    glyphs += static_cast<char>(GlyphOf(c.code));
    at += c.length;
  }
  return glyphs;
}

std::string UpperCaseText(std::string_view text) {
  // Latin-1 capitals are 0x20 below their small letters; these are the ones code page 437 has.
  static constexpr std::u32string_view CP437_SMALL = U"\u00E4\u00E5\u00E6\u00E7\u00E9\u00F1\u00F6\u00FC";
  std::string upper;
  upper.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = CharacterAt(text, at);
    if (c.code >= 'a' && c.code <= 'z') {
      upper += static_cast<char>(c.code - 'a' + 'A');
    } else if (CP437_SMALL.find(c.code) != std::u32string_view::npos) {
      upper += EncodeUtf8(c.code - 0x20);
    } else {
      // Copies the source bytes rather than re-encoding the code, so a malformed byte survives
      // instead of becoming U+FFFD.
      upper.append(text.substr(at, c.length));
    }
    at += c.length;
  }
  return upper;
}

std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool LocaleIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* setting : {lcAll, lcCtype, lang}) {
    // The first setting that is present and not empty decides alone: LC_ALL "C" gives false even
    // when LANG is "C.UTF-8".
    if (setting != nullptr && *setting != '\0') return NamesUtf8(setting);
  }
  return false;
}

bool LocaleIsUtf8() { return LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")); }

std::string LocaleCodeset() {
  if (LocaleIsUtf8()) return "UTF-8";
  // nl_langinfo describes the current locale, so the user's must be loaded first. This changes
  // LC_CTYPE for the whole process.
  std::setlocale(LC_CTYPE, "");
  return nl_langinfo(CODESET);
}

TextEncoding NewFileEncoding() { return LocaleIsUtf8() ? TextEncoding::Utf8 : TextEncoding::Cp437; }

}  // namespace platform
