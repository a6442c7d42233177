// The key decoder: characters (as UTF-8, whatever the terminal's encoding), Alt with a character, and the escape
// sequences of the xterm, VT, rxvt and Linux-console families into PC keys.
#include "platform/terminal/key_decoder.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

constexpr char ESC = '\x1b';
// An escape sequence longer than this is garbage: it is dropped.
constexpr std::size_t MAX_SEQUENCE = 64;

// PC extended codes.
constexpr int SHIFT_TAB = 15, KEYPAD_5 = 76, CTRL_KEYPAD_5 = 143, CTRL_NUL = 3;
constexpr int SHIFT_F11 = 135, CTRL_F11 = 137, ALT_F11 = 139;

// The xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
KeyModifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return KeyModifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

}  // namespace

Key CursorPadKey(int code, KeyModifiers m) {
  struct Codes {
    int plain, ctrl, alt;
  };
  static constexpr Codes TABLE[] = {
      {key::UP, 141, 152},   {key::DOWN, 145, 160}, {key::LEFT, 115, 155}, {key::RIGHT, 116, 157},
      {key::HOME, 119, 151}, {key::END, 117, 159},  {key::PGUP, 132, 153}, {key::PGDN, 118, 161},
      {key::INS, 146, 162},  {key::DEL, 147, 163},  {KEYPAD_5, CTRL_KEYPAD_5, KEYPAD_5},
  };
  for (const Codes& c : TABLE) {
    if (c.plain != code) continue;
    if (m.alt) return key::Extended(c.alt);
    if (m.ctrl) return key::Extended(c.ctrl);
    break;
  }
  return key::Extended(code);
}

Key FunctionKeyCode(int n, KeyModifiers m) {
  if (n <= 10) {
    const int base = m.alt ? key::ALT_F1 : m.ctrl ? key::CTRL_F1 : m.shift ? key::SHIFT_F1 : key::F1;
    return key::Extended(base + n - 1);
  }
  const int base = m.alt ? ALT_F11 : m.ctrl ? CTRL_F11 : m.shift ? SHIFT_F11 : key::F11;
  return key::Extended(base + n - 11);
}

namespace {

// A character key with modifiers (CSI u and the xterm "other keys" forms).
std::optional<Key> CharacterKey(int code, KeyModifiers m) {
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  if (code < 0x80) {
    char c = static_cast<char>(code);
    if (m.alt) {
      if (const auto alt = AltCode(static_cast<unsigned char>(c))) return key::Extended(*alt);
    }
    if (m.ctrl && ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'))) c = static_cast<char>(c & 0x1F);
    if (c == 0x7F) c = key::BACKSPACE;
    if (c == 0) return key::Extended(CTRL_NUL);
    return Key(1, c);
  }
  if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;
  return EncodeUtf8(static_cast<char32_t>(code));
}

// The number of CSI n ~ (and rxvt's n $, n ^, n @) as a key.
std::optional<Key> TildeKey(int n, KeyModifiers m) {
  switch (n) {
    case 1: case 7: return CursorPadKey(key::HOME, m);
    case 2: return CursorPadKey(key::INS, m);
    case 3: return CursorPadKey(key::DEL, m);
    case 4: case 8: return CursorPadKey(key::END, m);
    case 5: return CursorPadKey(key::PGUP, m);
    case 6: return CursorPadKey(key::PGDN, m);
    case 11: case 12: case 13: case 14: case 15: return FunctionKeyCode(n - 10, m);
    case 17: case 18: case 19: case 20: case 21: return FunctionKeyCode(n - 11, m);
    case 23: case 24: return FunctionKeyCode(n - 12, m);
    // F13-F20 of the rxvt and Linux-console keyboards are Shift with F3-F10.
    case 25: case 26: m.shift = true; return FunctionKeyCode(n - 22, m);
    case 28: case 29: m.shift = true; return FunctionKeyCode(n - 23, m);
    case 31: case 32: case 33: case 34: m.shift = true; return FunctionKeyCode(n - 24, m);
    default: return std::nullopt;
  }
}

// Cursor keys and F1-F4 by their final letter, common to CSI and SS3.
std::optional<Key> LetterKey(char final, KeyModifiers m) {
  switch (final) {
    case 'A': return CursorPadKey(key::UP, m);
    case 'B': return CursorPadKey(key::DOWN, m);
    case 'C': return CursorPadKey(key::RIGHT, m);
    case 'D': return CursorPadKey(key::LEFT, m);
    case 'H': return CursorPadKey(key::HOME, m);
    case 'F': return CursorPadKey(key::END, m);
    case 'E': case 'G': return CursorPadKey(KEYPAD_5, m);
    case 'P': case 'Q': case 'R': case 'S': return FunctionKeyCode(final - 'P' + 1, m);
    default: return std::nullopt;
  }
}

std::vector<int> SplitParameters(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 1'000'000);
      any = true;
    } else if (c == ';' || c == ':') {
      values.push_back(any ? value : -1);
      value = 0;
      any = false;
    }
  }
  if (any || !text.empty()) values.push_back(any ? value : -1);
  return values;
}

std::optional<Key> CsiKey(std::string_view parameters, char final) {
  if (!parameters.empty() && std::string_view("<=>?").find(parameters.front()) != std::string_view::npos) {
    return std::nullopt;  // mouse reports and answers to queries
  }
  const std::vector<int> p = SplitParameters(parameters);
  const auto at = [&p](std::size_t i, int fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; };
  switch (final) {
    case '~': {
      if (at(0, 0) == 27) return CharacterKey(at(2, 0), FromParameter(at(1, 1)));
      return TildeKey(at(0, 0), FromParameter(at(1, 1)));
    }
    case '$': return TildeKey(at(0, 0), KeyModifiers{true, false, false});
    case '^': return TildeKey(at(0, 0), KeyModifiers{false, false, true});
    case '@': return TildeKey(at(0, 0), KeyModifiers{true, false, true});
    case 'u': return CharacterKey(at(0, 0), FromParameter(at(1, 1)));
    case 'Z': return key::Extended(SHIFT_TAB);
    case 'a': return CursorPadKey(key::UP, KeyModifiers{true, false, false});
    case 'b': return CursorPadKey(key::DOWN, KeyModifiers{true, false, false});
    case 'c': return CursorPadKey(key::RIGHT, KeyModifiers{true, false, false});
    case 'd': return CursorPadKey(key::LEFT, KeyModifiers{true, false, false});
    default: return LetterKey(final, FromParameter(at(1, 1)));
  }
}

std::optional<Key> Ss3Key(std::string_view parameters, char final) {
  const std::vector<int> p = SplitParameters(parameters);
  const KeyModifiers m = FromParameter(p.empty() ? 1 : std::max(p.back(), 1));
  // The keypad in application mode gives its characters.
  if (final >= 'p' && final <= 'y') return Key(1, static_cast<char>('0' + (final - 'p')));
  switch (final) {
    case 'n': return Key(".");
    case 'M': return Key(1, key::ENTER);
    case 'j': return Key("*");
    case 'k': return Key("+");
    case 'l': return Key(",");
    case 'm': return Key("-");
    case 'o': return Key("/");
    case 'X': return Key("=");
    case 'I': return Key("\t");
    // rxvt: Ctrl with the arrows.
    case 'a': return CursorPadKey(key::UP, KeyModifiers{false, false, true});
    case 'b': return CursorPadKey(key::DOWN, KeyModifiers{false, false, true});
    case 'c': return CursorPadKey(key::RIGHT, KeyModifiers{false, false, true});
    case 'd': return CursorPadKey(key::LEFT, KeyModifiers{false, false, true});
    default: return LetterKey(final, m);
  }
}

// The parameters of an SGR mouse report (CSI < b ; x ; y M, or m for a release) as a mouse key.
// Motion reports and the buttons past the wheel are none of the program's business.
std::optional<Key> SgrMouseKey(std::string_view parameters, char final) {
  constexpr int MODIFIER_BITS = 4 | 8 | 16, MOTION = 32, WHEEL = 64, EXTRA_BUTTONS = 128;
  const std::vector<int> p = SplitParameters(parameters);
  if (p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return std::nullopt;
  const int code = p[0];
  if ((code & (MOTION | EXTRA_BUTTONS)) != 0 || code > (WHEEL | MODIFIER_BITS | 3)) return std::nullopt;
  MouseEvent event;
  event.press = final == 'M';
  const int button = code & 3;
  if ((code & WHEEL) != 0) {
    if (button > 1 || !event.press) return std::nullopt;  // sideways wheels; a wheel has no release
    event.button = button == 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN;
  } else {
    if (button == 3) return std::nullopt;
    event.button = button == 0 ? MouseButton::LEFT : button == 1 ? MouseButton::MIDDLE : MouseButton::RIGHT;
  }
  event.shift = (code & 4) != 0;
  event.alt = (code & 8) != 0;
  event.ctrl = (code & 16) != 0;
  event.col = p[1];
  event.row = p[2];
  return MouseKey(event);
}

// A single byte below 128 as the PC key it is.
Key ControlOrAscii(unsigned char c) {
  if (c == 0x7F) return Key(1, key::BACKSPACE);
  if (c == 0) return key::Extended(CTRL_NUL);
  return Key(1, static_cast<char>(c));
}

}  // namespace

std::optional<int> AltCode(unsigned char c) {
  static constexpr std::string_view TOP = "qwertyuiop";   // 16-25
  static constexpr std::string_view MIDDLE = "asdfghjkl";  // 30-38
  static constexpr std::string_view BOTTOM = "zxcvbnm";    // 44-50
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13) c = static_cast<unsigned char>(c + 'a' - 1);
  if (const auto i = TOP.find(static_cast<char>(c)); i != std::string_view::npos) return 16 + static_cast<int>(i);
  if (const auto i = MIDDLE.find(static_cast<char>(c)); i != std::string_view::npos) return 30 + static_cast<int>(i);
  if (const auto i = BOTTOM.find(static_cast<char>(c)); i != std::string_view::npos) return 44 + static_cast<int>(i);
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    case 0x7F: case 8: return 14;  // Backspace
    case 13: return 28;            // Enter
    case 9: return 165;            // Tab
    default: return std::nullopt;
  }
}

std::chrono::milliseconds EscapeDelayFrom(const char* setting) {
  if (setting == nullptr || *setting == '\0') return ESCAPE_TIMEOUT;
  long long ms = 0;
  for (const char* c = setting; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return ESCAPE_TIMEOUT;
    ms = ms * 10 + (*c - '0');
    if (ms > LONGEST_ESCAPE_DELAY.count()) return ESCAPE_TIMEOUT;
  }
  return std::chrono::milliseconds(ms);
}

KeyDecoder::KeyDecoder(bool utf8, std::vector<KeySequence> known, std::chrono::milliseconds escapeDelay)
    : utf8_(utf8), escapeDelay_(escapeDelay) {
  for (KeySequence& k : known) {
    if (k.bytes.size() >= 2 && k.bytes[0] == ESC && !k.key.empty()) known_.push_back(std::move(k));
  }
}

void KeyDecoder::Feed(std::string_view bytes, MonoTime at) {
  lastByte_ = at;
  buffer_.append(bytes);
  while (!buffer_.empty() && DecodeFront(false) == Step::Done) {
  }
}

std::optional<MonoTime> KeyDecoder::Deadline() const {
  if (!Pending()) return std::nullopt;
  return lastByte_ + escapeDelay_;
}

void KeyDecoder::TimeOut() {
  discarding_ = false;
  while (!buffer_.empty()) DecodeFront(true);
}

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void KeyDecoder::Swallow(std::size_t count, std::optional<Key> key) {
  buffer_.erase(0, count);
  if (key) Emit(std::move(*key));
}

const KeySequence* KeyDecoder::FindKnown(std::string_view bytes) const {
  for (const KeySequence& k : known_) {
    if (k.bytes == bytes) return &k;
  }
  return nullptr;
}

bool KeyDecoder::KnownContinues(std::string_view bytes) const {
  return std::any_of(known_.begin(), known_.end(), [bytes](const KeySequence& k) {
    return k.bytes.size() > bytes.size() && std::string_view(k.bytes).substr(0, bytes.size()) == bytes;
  });
}

KeyDecoder::Step KeyDecoder::Discard() {
  const auto c = static_cast<unsigned char>(buffer_[0]);
  if (c >= 0x20 && c <= 0x3F) {
    buffer_.erase(0, 1);
  } else {
    if (c >= 0x40 && c <= 0x7E) buffer_.erase(0, 1);  // the final byte ends the sequence
    discarding_ = false;
  }
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeFront(bool timedOut) {
  if (discarding_) return Discard();
  return buffer_[0] == ESC ? DecodeEscape(timedOut) : DecodeCharacter(timedOut);
}

KeyDecoder::Step KeyDecoder::DecodeCharacter(bool timedOut) {
  const auto lead = static_cast<unsigned char>(buffer_[0]);
  if (lead < 0x80) {
    Swallow(1, ControlOrAscii(lead));
    return Step::Done;
  }
  if (!utf8_) {
    // Latin-1; the C1 controls 0x80-0x9F are no characters.
    Swallow(1, lead >= 0xA0 ? std::optional<Key>(EncodeUtf8(lead)) : std::nullopt);
    return Step::Done;
  }
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0) {
    Swallow(1, std::nullopt);  // not a lead byte
    return Step::Done;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= buffer_.size()) {
      if (!timedOut) return Step::NeedMore;
      Swallow(buffer_.size(), std::nullopt);
      return Step::Done;
    }
    const auto next = static_cast<unsigned char>(buffer_[i]);
    if ((next & 0xC0) != 0x80) {
      Swallow(i, std::nullopt);  // broken character: what follows is decoded afresh
      return Step::Done;
    }
  }
  // The character as typed; overlong forms and surrogates are no characters.
  const bool character = CharacterAt(buffer_, 0).length == length;
  Swallow(length, character ? std::optional<Key>(buffer_.substr(0, length)) : std::nullopt);
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool timedOut) {
  if (buffer_.size() == 1) {
    if (!timedOut) return Step::NeedMore;
    Swallow(1, Key(1, key::ESC));
    return Step::Done;
  }
  const char second = buffer_[1];
  if (second == '[') return DecodeCsi(timedOut);
  if (second == 'O') return DecodeSs3(timedOut);
  if (second == ESC) {
    // Two Escape presses in quick succession (a held key repeats): the first is Escape.
    Swallow(1, Key(1, key::ESC));
    return Step::Done;
  }
  // The terminal's own strings that begin with ESC and another character.
  for (std::size_t n = buffer_.size(); n >= 2; --n) {
    if (const KeySequence* k = FindKnown(std::string_view(buffer_).substr(0, n))) {
      if (n == buffer_.size() && KnownContinues(buffer_) && !timedOut) return Step::NeedMore;
      Swallow(n, k->key);
      return Step::Done;
    }
  }
  if (KnownContinues(buffer_) && !timedOut) return Step::NeedMore;
  const auto c = static_cast<unsigned char>(second);
  if (c >= 0x80) {
    Swallow(1, std::nullopt);  // Alt with a non-ASCII character: the character alone
    return Step::Done;
  }
  if (const auto alt = AltCode(c)) {
    Swallow(2, key::Extended(*alt));
  } else {
    Swallow(2, ControlOrAscii(c));
  }
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::DecodeCsi(bool timedOut) {
  // ESC [ alone, nothing after it in time: Alt with "[".
  if (buffer_.size() == 2) {
    if (!timedOut) return Step::NeedMore;
    Swallow(2, key::Extended(*AltCode('[')));
    return Step::Done;
  }
  // Linux console F1-F5: ESC [ [ A-E.
  if (buffer_[2] == '[') {
    if (buffer_.size() < 4) {
      if (!timedOut) return Step::NeedMore;
      Swallow(buffer_.size(), std::nullopt);
      return Step::Done;
    }
    const char final = buffer_[3];
    std::optional<Key> k;
    if (final >= 'A' && final <= 'E') k = FunctionKeyCode(final - 'A' + 1, KeyModifiers{});
    Swallow(4, k);
    return Step::Done;
  }
  std::size_t i = 2;
  while (i < buffer_.size() && buffer_[i] >= 0x30 && buffer_[i] <= 0x3F) ++i;
  const std::size_t parametersEnd = i;
  // Intermediate bytes; rxvt's "$" ends a key sequence as a final byte would.
  while (i < buffer_.size() && buffer_[i] >= 0x20 && buffer_[i] <= 0x2F && buffer_[i] != '$') ++i;
  if (const auto ended = EndWithoutFinal(i, timedOut, true)) return *ended;
  const char final = buffer_[i];
  const std::string_view parameters = std::string_view(buffer_).substr(2, parametersEnd - 2);
  if (final == 'M' && parameters.empty() && i == 2) {
    // An X10 mouse report: three more bytes follow, each 32 or more; a control character
    // (ESC beginning the next report) breaks it off and is decoded afresh.
    std::size_t end = 3;
    while (end < 6 && end < buffer_.size() && static_cast<unsigned char>(buffer_[end]) >= 0x20) ++end;
    if (end < 6 && end == buffer_.size() && !timedOut) return Step::NeedMore;
    Swallow(end, std::nullopt);
    return Step::Done;
  }
  if (parametersEnd == i && !parameters.empty() && parameters.front() == '<' && (final == 'M' || final == 'm')) {
    Swallow(i + 1, SgrMouseKey(parameters.substr(1), final));
    return Step::Done;
  }
  std::optional<Key> k;
  if (parametersEnd == i) k = CsiKey(parameters, final);
  if (!k) {
    if (const KeySequence* known = FindKnown(std::string_view(buffer_).substr(0, i + 1))) k = known->key;
  }
  Swallow(i + 1, k);
  return Step::Done;
}

std::optional<KeyDecoder::Step> KeyDecoder::EndWithoutFinal(std::size_t i, bool timedOut, bool csi) {
  if (i >= MAX_SEQUENCE) {
    Swallow(i, std::nullopt);
    discarding_ = true;
    return Step::Done;
  }
  if (i >= buffer_.size()) {
    if (!timedOut) return Step::NeedMore;
    Swallow(buffer_.size(), std::nullopt);
    return Step::Done;
  }
  const char final = buffer_[i];
  if (!(final >= 0x40 && final <= 0x7E) && !(csi && final == '$')) {
    // A parameter or intermediate byte out of place in a CSI sequence (ESC [ < - 1 ; 5 M): it
    // is malformed, and dropped whole, up to its final byte, so its tail is not typed.
    // Broken off by anything else (a control character, ESC, a non-ASCII byte): dropped, and
    // what follows is decoded afresh.
    Swallow(i, std::nullopt);
    discarding_ = csi && final >= 0x20 && final <= 0x3F;
    return Step::Done;
  }
  return std::nullopt;
}

KeyDecoder::Step KeyDecoder::DecodeSs3(bool timedOut) {
  if (buffer_.size() == 2) {
    if (!timedOut) return Step::NeedMore;
    Swallow(2, key::Extended(*AltCode('O')));
    return Step::Done;
  }
  std::size_t i = 2;
  while (i < buffer_.size() && ((buffer_[i] >= '0' && buffer_[i] <= '9') || buffer_[i] == ';')) ++i;
  if (const auto ended = EndWithoutFinal(i, timedOut, false)) return *ended;
  const char final = buffer_[i];
  std::optional<Key> k = Ss3Key(std::string_view(buffer_).substr(2, i - 2), final);
  if (!k) {
    if (const KeySequence* known = FindKnown(std::string_view(buffer_).substr(0, i + 1))) k = known->key;
  }
  Swallow(i + 1, k);
  return Step::Done;
}

}  // namespace platform
