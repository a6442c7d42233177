// The key decoder fed bytes and time-outs: every key in its terminal forms, split sequences,
// the lone Escape, Alt, UTF-8, unknown sequences, and the terminfo key strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

Key Ext(int code) { return key::Extended(code); }
Key Ch(char c) { return Key(1, c); }

std::string Show(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& k : keys) {
    if (!text.empty()) text += ' ';
    if (const auto m = AsMouse(k)) {
      text += "mouse" + std::to_string(static_cast<int>(m->button)) + (m->press ? "down" : "up") + "@" +
              std::to_string(m->row) + "," + std::to_string(m->col);
    } else if (k.size() == 2 && k[0] == '\0') {
      text += "ext" + std::to_string(static_cast<unsigned char>(k[1]));
    } else {
      text += "chr";  // every byte of the character
      for (const char c : k) text += std::to_string(static_cast<unsigned char>(c)) + ".";
    }
  }
  return text;
}

std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1b') {
      text += "ESC ";
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      text += "\\x" + std::to_string(static_cast<unsigned char>(c)) + " ";
    } else {
      text += c;
    }
  }
  return text;
}

std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto k = decoder.Next()) keys.push_back(*k);
  return keys;
}

// Everything fed at once (or byte by byte, as a slow link delivers it), then the time-out.
std::vector<Key> Decode(std::string_view bytes, bool byteByByte, KeyDecoder decoder = KeyDecoder()) {
  if (byteByByte) {
    for (char c : bytes) decoder.Feed(std::string_view(&c, 1));
  } else {
    decoder.Feed(bytes);
  }
  decoder.TimeOut();
  return Drain(decoder);
}

struct KeyCase {
  std::string bytes;
  std::vector<Key> keys;
};

const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      // Characters and the control keys.
      {"a", {Ch('a')}}, {"Z", {Ch('Z')}}, {" ", {Ch(' ')}},
      {"\r", {Ch(key::ENTER)}}, {"\x7f", {Ch(key::BACKSPACE)}}, {"\x08", {Ch(key::BACKSPACE)}},
      {"\t", {Ch('\t')}}, {"\x01", {Ch('\x01')}}, {std::string(1, '\0'), {Ext(3)}},
      {"\x1b", {Ch(key::ESC)}},
      // Cursor keys: normal and application mode.
      {"\x1b[A", {Ext(key::UP)}}, {"\x1b[B", {Ext(key::DOWN)}},
      {"\x1b[C", {Ext(key::RIGHT)}}, {"\x1b[D", {Ext(key::LEFT)}},
      {"\x1bOA", {Ext(key::UP)}}, {"\x1bOB", {Ext(key::DOWN)}},
      {"\x1bOC", {Ext(key::RIGHT)}}, {"\x1bOD", {Ext(key::LEFT)}},
      // Home and End in their xterm, VT220, rxvt and application forms.
      {"\x1b[H", {Ext(key::HOME)}}, {"\x1b[F", {Ext(key::END)}},
      {"\x1bOH", {Ext(key::HOME)}}, {"\x1bOF", {Ext(key::END)}},
      {"\x1b[1~", {Ext(key::HOME)}}, {"\x1b[4~", {Ext(key::END)}},
      {"\x1b[7~", {Ext(key::HOME)}}, {"\x1b[8~", {Ext(key::END)}},
      {"\x1b[5~", {Ext(key::PGUP)}}, {"\x1b[6~", {Ext(key::PGDN)}},
      {"\x1b[2~", {Ext(key::INS)}}, {"\x1b[3~", {Ext(key::DEL)}},
      // F1-F12: SS3, VT220 and Linux-console forms.
      {"\x1bOP", {Ext(59)}}, {"\x1bOQ", {Ext(60)}}, {"\x1bOR", {Ext(61)}}, {"\x1bOS", {Ext(62)}},
      {"\x1b[11~", {Ext(59)}}, {"\x1b[12~", {Ext(60)}}, {"\x1b[13~", {Ext(61)}}, {"\x1b[14~", {Ext(62)}},
      {"\x1b[[A", {Ext(59)}}, {"\x1b[[B", {Ext(60)}}, {"\x1b[[C", {Ext(61)}}, {"\x1b[[D", {Ext(62)}},
      {"\x1b[[E", {Ext(63)}}, {"\x1b[15~", {Ext(63)}}, {"\x1b[17~", {Ext(64)}},
      {"\x1b[18~", {Ext(65)}}, {"\x1b[19~", {Ext(66)}}, {"\x1b[20~", {Ext(67)}},
      {"\x1b[21~", {Ext(68)}}, {"\x1b[23~", {Ext(133)}}, {"\x1b[24~", {Ext(134)}},
      // Shift, Ctrl and Alt with the function keys (xterm modifier parameters).
      {"\x1b[1;2P", {Ext(84)}}, {"\x1b[1;2S", {Ext(87)}}, {"\x1b[15;2~", {Ext(88)}},
      {"\x1b[21;2~", {Ext(93)}}, {"\x1b[23;2~", {Ext(135)}}, {"\x1b[24;2~", {Ext(136)}},
      {"\x1bO2P", {Ext(84)}},
      {"\x1b[1;5P", {Ext(94)}}, {"\x1b[21;5~", {Ext(103)}}, {"\x1b[23;5~", {Ext(137)}},
      {"\x1b[24;5~", {Ext(138)}}, {"\x1b[1;3P", {Ext(104)}}, {"\x1b[21;3~", {Ext(113)}},
      {"\x1b[23;3~", {Ext(139)}}, {"\x1b[24;3~", {Ext(140)}},
      {"\x1b[1;6P", {Ext(94)}}, {"\x1b[1;7P", {Ext(104)}},  // Ctrl+Shift, Ctrl+Alt
      // rxvt and the Linux console: F13-F20 are Shift+F3-F10; $ ^ @ carry the modifiers.
      {"\x1b[25~", {Ext(86)}}, {"\x1b[26~", {Ext(87)}}, {"\x1b[28~", {Ext(88)}},
      {"\x1b[34~", {Ext(93)}}, {"\x1b[23$", {Ext(135)}}, {"\x1b[11^", {Ext(94)}},
      {"\x1b[24^", {Ext(138)}}, {"\x1b[7$", {Ext(key::HOME)}}, {"\x1b[7^", {Ext(119)}},
      // Ctrl and Alt with the cursor pad; Shift gives the plain key, as on the PC.
      {"\x1b[1;5A", {Ext(141)}}, {"\x1b[1;5B", {Ext(145)}}, {"\x1b[1;5D", {Ext(115)}},
      {"\x1b[1;5C", {Ext(116)}}, {"\x1b[1;5H", {Ext(119)}}, {"\x1b[1;5F", {Ext(117)}},
      {"\x1b[5;5~", {Ext(132)}}, {"\x1b[6;5~", {Ext(118)}}, {"\x1b[2;5~", {Ext(146)}},
      {"\x1b[3;5~", {Ext(147)}}, {"\x1bOa", {Ext(141)}}, {"\x1bOd", {Ext(115)}},
      {"\x1b[1;3A", {Ext(152)}}, {"\x1b[1;3D", {Ext(155)}}, {"\x1b[1;3H", {Ext(151)}},
      {"\x1b[3;3~", {Ext(163)}}, {"\x1b[1;2A", {Ext(key::UP)}}, {"\x1b[a", {Ext(key::UP)}},
      {"\x1b[d", {Ext(key::LEFT)}}, {"\x1b[Z", {Ext(15)}},
      // The keypad in application mode (tmux) gives its characters; numeric mode plain.
      {"\x1bOp", {Ch('0')}}, {"\x1bOq", {Ch('1')}}, {"\x1bOr", {Ch('2')}}, {"\x1bOs", {Ch('3')}},
      {"\x1bOt", {Ch('4')}}, {"\x1bOu", {Ch('5')}}, {"\x1bOv", {Ch('6')}}, {"\x1bOw", {Ch('7')}},
      {"\x1bOx", {Ch('8')}}, {"\x1bOy", {Ch('9')}}, {"\x1bOn", {Ch('.')}},
      {"\x1bOM", {Ch(key::ENTER)}}, {"\x1bOk", {Ch('+')}}, {"\x1bOm", {Ch('-')}},
      {"\x1bOj", {Ch('*')}}, {"\x1bOo", {Ch('/')}}, {"7.", {Ch('7'), Ch('.')}},
      {"\x1b[E", {Ext(76)}}, {"\x1b[G", {Ext(76)}},
      // Alt with a character: the PC's Alt codes.
      {"\x1bx", {Ext(45)}}, {"\x1bX", {Ext(45)}}, {"\x1bq", {Ext(16)}}, {"\x1b" "a", {Ext(30)}},
      {"\x1bm", {Ext(50)}}, {"\x1b" "1", {Ext(120)}}, {"\x1b" "9", {Ext(128)}}, {"\x1b" "0", {Ext(129)}},
      {"\x1b-", {Ext(130)}}, {"\x1b=", {Ext(131)}}, {"\x1b\x7f", {Ext(14)}}, {"\x1b\r", {Ext(28)}},
      {"\x1b!", {Ch('!')}}, {"\x1b[", {Ext(26)}}, {"\x1bO", {Ext(24)}},
      {"\x1b\x1b", {Ch(key::ESC), Ch(key::ESC)}}, {"\x1b\x1b[A", {Ch(key::ESC), Ext(key::UP)}},
      // The CSI u and "other keys" forms of character keys.
      {"\x1b[97;3u", {Ext(30)}}, {"\x1b[27;5;97~", {Ch('\x01')}}, {"\x1b[8364u", {"\u20ac"}},
      {"\x1b[233;1u", {"\u00e9"}}, {"\x1b[55296u", {}},
      // UTF-8 characters are keys as typed, with or without a code page 437 glyph; broken and
      // overlong forms are dropped and what follows is decoded afresh.
      {"\xc3\xa9", {"\u00e9"}}, {"\xc3\x9f", {"\u00df"}}, {"\xe2\x96\x91", {"\u2591"}},
      {"\xe2\x82\xac", {"\u20ac"}}, {"\xe6\x97\xa5x", {"\u65e5", Ch('x')}},
      {"\xf0\x9f\x98\x80x", {"\U0001f600", Ch('x')}}, {"\xe0\x80\xafz", {Ch('z')}},
      {"\xed\xa0\x80z", {Ch('z')}},
      {"\xc3", {}}, {"\xa9z", {Ch('z')}}, {"\xc3z", {Ch('z')}}, {"\x1b\xc3\xa9", {"\u00e9"}},
      // Unknown or foreign sequences are swallowed whole.
      {"\x1b[99~", {}}, {"\x1b[200~ab\x1b[201~", {Ch('a'), Ch('b')}}, {"\x1b[?1;2c", {}},
      {"\x1b[<0;10;5M", {MouseKey(MouseEvent{MouseButton::LEFT, true, 5, 10})}}, {"\x1b[M !!x", {Ch('x')}}, {"\x1b[I\x1b[O", {}}, {"\x1bO~", {}},
      {"\x1b[1;5", {}}, {"\x1b[1;5\x1b[B", {Ext(key::DOWN)}}, {"\x1b[99~q", {Ch('q')}},
      {"\x1b[" + std::string(100, '1') + "~k", {Ch('k')}},
      // Malformed sequences (a parameter byte after an intermediate one) are dropped whole, up
      // to their final byte: none of their tail is typed.
      {"\x1b[<-1;5;5Mk", {Ch('k')}}, {"\x1b[1 5~k", {Ch('k')}}, {"\x1b[1;-5Ak", {Ch('k')}},
      {"\x1b[ !<;;;;:9zk", {Ch('k')}}, {"\x1b[1-2\x01k", {Ch('\x01'), Ch('k')}},
      {"\x1b[1- 2-\x1b[B", {Ext(key::DOWN)}},
  };
  return cases;
}

TEST(TerminalKeys, EverySequenceGivesItsKeys) {
  for (const KeyCase& c : KeyCases()) {
    EXPECT_EQ(Show(Decode(c.bytes, false)), Show(c.keys)) << Printable(c.bytes);
  }
}

TEST(TerminalKeys, SequencesSplitByteByByteGiveTheSameKeys) {
  for (const KeyCase& c : KeyCases()) {
    EXPECT_EQ(Show(Decode(c.bytes, true)), Show(c.keys)) << Printable(c.bytes);
  }
}

TEST(TerminalKeys, SequencesRunTogetherGiveEachKey) {
  std::string all;
  std::vector<Key> expected;
  for (const KeyCase& c : KeyCases()) {
    // A bare ESC, ESC [ or ESC O, or a cut-off sequence, means something only before a pause.
    if (c.bytes == "\x1b" || c.bytes == "\x1b[" || c.bytes == "\x1bO" || c.bytes == "\x1b[1;5" ||
        c.bytes == "\xc3") {
      continue;
    }
    all += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
  }
  EXPECT_EQ(Show(Decode(all, false)), Show(expected));
}

TEST(TerminalKeys, LoneEscapeWaitsForTheTimeOut) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), std::nullopt);
  decoder.TimeOut();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), Ch(key::ESC));
  // A letter after the time-out is a letter, not Alt.
  decoder.Feed("x");
  EXPECT_EQ(Show(Drain(decoder)), Show({Ch('x')}));
}

TEST(TerminalKeys, EscapeThenLetterWithinTheTimeOutIsAlt) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Feed("f");
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Show(Drain(decoder)), Show({Ext(33)}));
}

TEST(TerminalKeys, EscdelayIsAWholeNumberOfMillisecondsUpToTenSecondsOrTheDefault) {
  struct Case {
    const char* setting;
    long long ms;
  };
  const Case cases[] = {
      {nullptr, 50}, {"", 50},     {"0", 0},       {"25", 25},     {"1000", 1000},  {"10000", 10000},
      {"010000", 10000}, {"10001", 50}, {"99999999999999999999999", 50},             {"-5", 50},
      {"abc", 50},   {"12ms", 50}, {" 30", 50},    {"3.5", 50},    {"+40", 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeDelayFrom(c.setting).count(), c.ms) << (c.setting ? c.setting : "(not set)");
  }
}

TEST(TerminalKeys, EachByteOfAnUnfinishedKeyWaitsTheEscapeDelayAnew) {
  using namespace std::chrono_literals;
  const MonoTime t = 7s;
  KeyDecoder decoder(true, {}, 200ms);
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("\x1b", t);
  EXPECT_EQ(decoder.Deadline(), t + 200ms);
  decoder.Feed("[", t + 150ms);  // within the delay: the sequence goes on
  EXPECT_EQ(decoder.Deadline(), t + 350ms);
  decoder.Feed("A", t + 300ms);
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  EXPECT_EQ(Show(Drain(decoder)), Show({Ext(key::UP)}));
  // The default delay: the deadline 50 ms after the last byte.
  KeyDecoder quick;
  quick.Feed("\x1b[1;", t);
  EXPECT_EQ(quick.Deadline(), t + ESCAPE_TIMEOUT);
}

TEST(TerminalKeys, ASequenceCutOffByTheTimeOutLeaksNothing) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[15;");
  EXPECT_TRUE(decoder.Pending());
  decoder.TimeOut();
  decoder.Feed("2~");
  EXPECT_EQ(Show(Drain(decoder)), Show({Ch('2'), Ch('~')}));
}

TEST(TerminalKeys, NonUtf8InputIsLatin1) {
  KeyDecoder decoder(false);
  decoder.Feed("\xe9\xa4\x80");  // e acute, currency sign (none in code page 437), a C1 byte
  EXPECT_EQ(Show(Drain(decoder)), Show({"\u00e9", "\u00a4"}));
}

TEST(TerminalKeys, TheTerminalsOwnStringsDecodeWhatTheGenericFormsDoNot) {
  const std::vector<KeySequence> known = {
      {"\x1b[@", Ext(key::INS)},      // a CSI form with a final of its own
      {"\x1bZq", Ext(59)},            // not a CSI or SS3 form at all
  };
  EXPECT_EQ(Show(Decode("\x1b[@", false, KeyDecoder(true, known))), Show({Ext(key::INS)}));
  EXPECT_EQ(Show(Decode("\x1bZq", true, KeyDecoder(true, known))), Show({Ext(59)}));
  // Its beginning alone, then the time-out: Alt with the letter.
  EXPECT_EQ(Show(Decode("\x1bZ", false, KeyDecoder(true, known))), Show({Ext(44)}));
  // Without the terminal's strings the first is unknown and swallowed.
  EXPECT_EQ(Show(Decode("\x1b[@", false)), Show({}));
}

// Every key string of these terminfo entries decodes to the key the entry names, as the
// terminal device decodes them: the generic forms first, the entry's own strings for the rest.
// (rxvt and the Linux console number their shifted function keys otherwise than xterm's
// terminfo convention: those are checked in the table above.)
TEST(TerminalKeys, TerminfoKeyStringsOfCommonTerminalsDecode) {
  struct Terminal {
    const char* name;
    bool xtermFunctionKeys;
  };
  const Terminal terminals[] = {{"xterm-256color", true}, {"tmux-256color", true}, {"screen-256color", true},
                                {"xterm", true}, {"linux", false}, {"rxvt-unicode-256color", false}};
  for (const Terminal& t : terminals) {
    const TerminalDescription d = DescribeTerminal(t.name, "UTF-8", 38400);
    ASSERT_TRUE(d.known) << t.name;
    EXPECT_GT(d.keys.size(), 20u) << t.name;
    for (const KeySequence& k : d.keys) {
      const int code = k.key.size() == 2 && k.key[0] == '\0' ? static_cast<unsigned char>(k.key[1]) : 0;
      const bool shiftedFunction = (code >= 84 && code <= 113) || (code >= 135 && code <= 140);
      if (k.bytes.empty() || k.bytes[0] != '\x1b' || (shiftedFunction && !t.xtermFunctionKeys)) continue;
      EXPECT_EQ(Show(Decode(k.bytes, false, KeyDecoder(true, d.keys))), Show({k.key}))
          << t.name << ": " << Printable(k.bytes);
    }
  }
}

}  // namespace
}  // namespace platform
