// The terminal's description read through ncursesw's terminfo level (setupterm, tigetnum,
// tigetstr, tiparm); the curses screen layer is never started.
#include "platform/terminal/terminfo.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console.h"

// Last, and without the curses macros: term.h defines a macro for every capability name.
#define NCURSES_NOMACROS
#include <term.h>

namespace platform {
namespace {

constexpr std::string_view ANSI_CURSOR_ADDRESS = "\x1b[%i%p1%d;%p2%dH";
// DECSCUSR shapes: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int SHAPE_BLOCK = 1, SHAPE_UNDERLINE = 3;

std::optional<std::string> String(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::string Expand(const std::string& pattern, int a) {
  const char* s = tiparm(pattern.c_str(), a);
  return s ? std::string(s) : std::string();
}

void AddKey(std::vector<KeySequence>& keys, const char* name, Key key) {
  if (const auto bytes = String(name)) keys.push_back({*bytes, std::move(key)});
}

std::vector<KeySequence> ReadKeys() {
  std::vector<KeySequence> keys;
  struct CursorCap {
    const char* plain;
    const char* shifted;
    const char* extended;  // base of the modified names (kUP5 and so on)
    int code;
  };
  static constexpr CursorCap CURSOR[] = {
      {"kcuu1", "kri", "kUP", key::UP},      {"kcud1", "kind", "kDN", key::DOWN},
      {"kcub1", "kLFT", "kLFT", key::LEFT},  {"kcuf1", "kRIT", "kRIT", key::RIGHT},
      {"khome", "kHOM", "kHOM", key::HOME},  {"kend", "kEND", "kEND", key::END},
      {"kpp", "kPRV", "kPRV", key::PGUP},    {"knp", "kNXT", "kNXT", key::PGDN},
      {"kich1", "kIC", "kIC", key::INS},     {"kdch1", "kDC", "kDC", key::DEL},
  };
  for (const CursorCap& c : CURSOR) {
    AddKey(keys, c.plain, CursorPadKey(c.code, {}));
    AddKey(keys, c.shifted, CursorPadKey(c.code, {true, false, false}));
    // xterm's suffixes: the modifier parameter (2 shift, 3 alt, 4 shift+alt, 5 ctrl ...).
    for (int parameter = 2; parameter <= 8; ++parameter) {
      const std::string name = std::string(c.extended) + std::to_string(parameter);
      const int bits = parameter - 1;
      AddKey(keys, name.c_str(), CursorPadKey(c.code, {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}));
    }
  }
  AddKey(keys, "kcbt", key::Extended(15));
  AddKey(keys, "kent", Key(1, key::ENTER));
  // kf1-kf12 plain, then twelve each with Shift, Ctrl, Ctrl+Shift and Alt (the xterm order).
  for (int n = 1; n <= 60; ++n) {
    const int group = (n - 1) / 12;
    const KeyModifiers m{group == 1 || group == 3, group == 4, group == 2 || group == 3};
    AddKey(keys, ("kf" + std::to_string(n)).c_str(), FunctionKeyCode((n - 1) % 12 + 1, m));
  }
  return keys;
}

}  // namespace

TerminalDescription DescribeTerminal(const std::string& term, bool utf8) {
  TerminalDescription d;
  d.caps.utf8 = utf8;
  const bool linuxConsole = term.rfind("linux", 0) == 0;
  if (linuxConsole) d.caps.cursorUnderline = d.caps.cursorBlock = d.caps.cursorShapeReset = "";
  int status = 0;
  if (term.empty() || setupterm(term.c_str(), STDOUT_FILENO, &status) != 0) {
    // Unknown to terminfo: the ANSI forms, with as many colours as the name promises.
    const char* colorTerm = std::getenv("COLORTERM");
    const bool many = term.find("256") != std::string::npos || (colorTerm && *colorTerm);
    d.caps.colors = many ? 256 : 8;
    return d;
  }
  d.known = true;
  // No colours at all (a VT100): the ANSI colours are sent all the same.
  const int paletteSize = tigetnum("colors");
  d.caps.colors = paletteSize >= 8 ? paletteSize : 8;
  d.caps.backColorErase = tigetflag("bce") > 0;
  if (auto s = String("civis")) d.caps.cursorInvisible = *s;
  if (auto s = String("cnorm")) d.caps.cursorVisible = *s;
  if (auto s = String("sgr0")) d.caps.resetAttributes = *s;
  if (auto ss = String("Ss")) {
    d.caps.cursorUnderline = Expand(*ss, SHAPE_UNDERLINE);
    d.caps.cursorBlock = Expand(*ss, SHAPE_BLOCK);
    const auto se = String("Se");
    d.caps.cursorShapeReset = se ? *se : Expand(*ss, 0);
  }
  const auto cup = String("cup");
  if (!cup) {
    d.problem = "This terminal (" + term + ") cannot place the cursor; Quorra needs one that can.";
  } else if (*cup != ANSI_CURSOR_ADDRESS) {
    const std::string pattern = *cup;
    d.caps.cursorAddress = [pattern](int row, int col) {
      const char* s = tiparm(pattern.c_str(), row - 1, col - 1);
      return s ? std::string(s) : std::string();
    };
  }
  d.keys = ReadKeys();
  // Everything needed has been copied out; tiparm needs no loaded entry.
  del_curterm(cur_term);
  return d;
}

}  // namespace platform
