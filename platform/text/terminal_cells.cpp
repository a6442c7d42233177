// The cell widths of characters as the C library's wcwidth gives them in a UTF-8 locale, the
// table terminals and tmux follow. The program's own locale may be any (or none was loaded), so
// the widths come from C.UTF-8, which every glibc carries, set for this thread for the call.
#include "platform/text/terminal_cells.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

#include <algorithm>

#include "platform/text/text_encoding.h"

namespace platform {

int TerminalCells(char32_t c) {
  if (c < 0x7F) return 1;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return 1;
  const locale_t previous = uselocale(utf8);
  const int cells = wcwidth(static_cast<wchar_t>(c));
  uselocale(previous);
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

}  // namespace platform
