// Cell widths and capitals as the C library gives them in a UTF-8 locale, the tables terminals
// and tmux follow too. The program's own locale may be any (or none was loaded), so they come
// from C.UTF-8, which every glibc carries, set for this thread for the call.
#include "platform/text/character_properties.h"

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/text/text_encoding.h"

namespace platform {
namespace {

// Where no valid character begins, the byte itself, above every code point.
constexpr char32_t LONE_BYTE_BASE = 0x110000;

locale_t Utf8Locale() {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return utf8;
}

// Runs `ask` with C.UTF-8 as this thread's locale; nullopt where the host has none.
template <typename Ask>
auto InUtf8Locale(Ask ask) -> std::optional<decltype(ask())> {
  const locale_t utf8 = Utf8Locale();
  if (utf8 == static_cast<locale_t>(nullptr)) return std::nullopt;
  const locale_t previous = uselocale(utf8);
  const auto answer = ask();
  uselocale(previous);
  return answer;
}

}  // namespace

int TerminalCells(char32_t c) {
  if (c < 0x7F) return 1;
  const int cells = InUtf8Locale([c] { return wcwidth(static_cast<wchar_t>(c)); }).value_or(1);
  return cells < 0 ? 1 : cells;
}

std::size_t TerminalCells(std::string_view text) {
  std::size_t cells = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = CharacterAt(text, at);
    cells += static_cast<std::size_t>(TerminalCells(c.code));
    at += std::max<std::size_t>(c.length, 1);
  }
  return cells;
}

char32_t CapitalOf(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  if (c >= LONE_BYTE_BASE) return c;
  return InUtf8Locale([c] { return static_cast<char32_t>(towupper(static_cast<wint_t>(c))); }).value_or(c);
}

std::u32string CapitalsOf(std::string_view text) {
  std::u32string capitals;
  capitals.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = CharacterAt(text, at);
    const bool lone = c.code == U'\uFFFD' && c.length == 1;
    capitals += lone ? LONE_BYTE_BASE + static_cast<unsigned char>(text[at]) : CapitalOf(c.code);
    at += std::max<std::size_t>(c.length, 1);
  }
  return capitals;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return CapitalOf(static_cast<unsigned char>(x)) == CapitalOf(static_cast<unsigned char>(y));
           });
  }
  return CapitalsOf(a) == CapitalsOf(b);
}

}  // namespace platform
