// The terminal's description read through ncursesw's terminfo level (setupterm, tigetnum,
// tigetstr, tiparm); the curses screen layer is never started. Delays in the strings are
// turned into pad characters here, so that the presenter only ever sends plain bytes.
#include "platform/terminal/terminfo.h"

#include <cstdlib>
#include <optional>

#include "platform/console/console.h"
#include "platform/environment.h"

// Last, and without the curses macros: term.h defines a macro for every capability name.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

constexpr int NO_TERMINAL = -1;
constexpr std::string_view ANSI_CURSOR_ADDRESS = "\x1b[%i%p1%d;%p2%dH";
// DECSCUSR shapes: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int SHAPE_BLOCK = 1, SHAPE_UNDERLINE = 3;
// Bits a character takes on the line, as curses counts them for pad characters.
constexpr long BITS_PER_PAD = 9;

std::optional<std::string> Raw(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::string Expand(const std::string& pattern, int a) {
  const char* s = tiparm(pattern.c_str(), a);
  return s ? std::string(s) : std::string();
}

void AddKey(std::vector<KeySequence>& keys, const char* name, Key key) {
  if (const auto bytes = Raw(name)) keys.push_back({*bytes, std::move(key)});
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

Padding ReadPadding(int baud) {
  Padding p;
  p.xon = tigetflag("xon") > 0;
  p.padBaud = std::max(tigetnum("pb"), 0);
  p.baud = baud;
  if (const auto pad = Raw("pad"); pad && !pad->empty()) p.padChar = (*pad)[0];
  p.noPadChar = tigetflag("npc") > 0;
  return p;
}

std::string CannotPlaceTheCursor(const std::string& term, bool known) {
  const std::string which = term.empty() ? "TERM not set"
                            : known      ? "TERM=" + Visible(term)
                                         : "TERM=" + Visible(term) + ", a type terminfo does not know";
  return "this terminal (" + which +
         ") cannot place the cursor; run Quorra in a terminal such as xterm, or set TERM to the "
         "terminal's type";
}

}  // namespace

std::string ApplyPadding(std::string_view text, const Padding& padding, int affected) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t mark = text.find("$<", i);
    if (mark == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, mark - i));
    // $< digits [. digit] [*] [/] >, in tenths of a millisecond here.
    std::size_t j = mark + 2;
    long tenths = 0;
    bool digits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      tenths = std::min(tenths * 10 + (text[j++] - '0'), 10'000'000L);
      digits = true;
    }
    tenths *= 10;
    if (j < text.size() && text[j] == '.') {
      ++j;
      if (j < text.size() && text[j] >= '0' && text[j] <= '9') tenths += text[j++] - '0';
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    }
    bool perLine = false, mandatory = false;
    while (j < text.size() && (text[j] == '*' || text[j] == '/')) (text[j++] == '*' ? perLine : mandatory) = true;
    if (!digits || j >= text.size() || text[j] != '>') {
      i = mark + 2;  // not a delay after all: the mark alone is dropped
      continue;
    }
    i = j + 1;
    if (perLine) tenths *= std::max(affected, 1);
    const bool applies = mandatory || (!padding.xon && padding.padBaud > 0 && padding.baud >= padding.padBaud);
    if (!applies || padding.noPadChar) continue;
    const long count = tenths * padding.baud / (BITS_PER_PAD * 10'000);
    out.append(static_cast<std::size_t>(count), padding.padChar);
  }
  return out;
}

TerminalHints HintsFromEnvironment(std::string_view term) {
  TerminalHints hints;
  hints.gnuScreen = std::getenv("STY") != nullptr || (term.starts_with("screen") && std::getenv("TMUX") == nullptr);
  return hints;
}

TerminalDescription DescribeTerminal(const std::string& term, std::string_view codeset, int baud,
                                     const TerminalHints& hints) {
  TerminalDescription d;
  d.caps.utf8 = codeset == "UTF-8";
  d.caps.latin1 = codeset == "ISO-8859-1";
  int status = 0;
  // Only the entry is ncurses's to read: it gets no terminal, as the device reads and sets the
  // modes and the size itself and the padding follows the line speed given (six calls fewer).
  use_env(FALSE);
  if (term.empty() || setupterm(term.c_str(), NO_TERMINAL, &status) != 0) {
    d.problem = CannotPlaceTheCursor(term, false);
    return d;
  }
  d.known = true;
  const Padding padding = ReadPadding(baud);
  const auto String = [&padding](const char* name) -> std::optional<std::string> {
    auto value = Raw(name);
    if (value) value = ApplyPadding(*value, padding);
    return value;
  };
  const auto cup = Raw("cup");
  if (!cup) {
    d.problem = CannotPlaceTheCursor(term, true);
    del_curterm(cur_term);
    return d;
  }
  // Not in GNU screen, where Escape would wait for the next key with any mouse mode on.
  d.mouse = Raw("kmous").has_value() && !hints.gnuScreen;
  d.keypadTransmit = String("smkx").value_or("");
  d.keypadLocal = String("rmkx").value_or("");
  // The delay comes after tiparm has filled in the parameters; an ANSI pattern whose delay
  // sends nothing is plain ANSI, with its shorter relative moves.
  if (ApplyPadding(*cup, padding) != ANSI_CURSOR_ADDRESS) {
    d.caps.cursorAddress = [pattern = *cup, padding](int row, int col) {
      const char* s = tiparm(pattern.c_str(), row - 1, col - 1);
      return s ? ApplyPadding(s, padding) : std::string();
    };
  }
  // No colours at all (a VT100): the ANSI colours are sent all the same.
  const int paletteSize = tigetnum("colors");
  d.caps.colors = paletteSize >= 8 ? paletteSize : 8;
  d.caps.backColorErase = tigetflag("bce") > 0;
  d.caps.brightBlocksByNumber = d.caps.colors < 16 && term.rfind("mlterm", 0) == 0;
  // The repeat and the erase of blanks where they are the ANSI sequences the presenter writes.
  if (const auto rep = Raw("rep")) {
    const char* s = tiparm(rep->c_str(), 'x', 5);
    d.caps.repeatChar = s != nullptr && std::string_view(s) == "x\x1b[4b";
  }
  if (const auto ech = Raw("ech")) d.caps.eraseChars = Expand(*ech, 5) == "\x1b[5X";
  if (auto s = String("el")) d.caps.eraseLine = *s;
  // GNU screen under another terminal's name: it ignores REP and erases in the default colours
  // (a program of its own type, tmux inside screen, answers for itself).
  const bool ownType = term.rfind("screen", 0) == 0 || term.rfind("tmux", 0) == 0;
  if (hints.gnuScreen && !ownType) {
    d.caps.repeatChar = false;
    d.caps.backColorErase = false;
  }
  if (auto s = String("civis")) d.caps.cursorInvisible = *s;
  if (auto s = String("cnorm")) d.caps.cursorVisible = *s;
  if (auto s = String("sgr0")) d.caps.resetAttributes = *s;
  if (term.rfind("linux", 0) == 0) {
    d.caps.cursorUnderline = d.caps.cursorBlock = d.caps.cursorShapeReset = "";
  } else if (auto ss = Raw("Ss")) {
    d.caps.cursorUnderline = ApplyPadding(Expand(*ss, SHAPE_UNDERLINE), padding);
    d.caps.cursorBlock = ApplyPadding(Expand(*ss, SHAPE_BLOCK), padding);
    const auto se = String("Se");
    d.caps.cursorShapeReset = se ? *se : ApplyPadding(Expand(*ss, 0), padding);
  }
  const auto acsc = String("acsc"), smacs = String("smacs"), rmacs = String("rmacs");
  if (acsc && smacs && rmacs) {
    d.caps.alternateChars = *acsc;
    d.caps.enterAlternate = *smacs;
    d.caps.leaveAlternate = *rmacs;
    d.caps.enableAlternate = String("enacs").value_or("");
  }
  d.keys = ReadKeys();
  // Everything needed has been copied out; tiparm needs no loaded entry.
  del_curterm(cur_term);
  return d;
}

}  // namespace platform
