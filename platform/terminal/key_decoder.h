// The key decoder: bytes from a terminal into PC keys (one character in UTF-8, or character 0
// and the extended code), fed bytes and time-outs, so that it runs without a terminal.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console/device.h"

namespace platform {

// How long after a lone ESC the Escape key is taken as pressed alone, unless the user's
// ESCDELAY (milliseconds, as for every curses program) says otherwise.
inline constexpr std::chrono::milliseconds ESCAPE_TIMEOUT{50};
inline constexpr std::chrono::milliseconds LONGEST_ESCAPE_DELAY{10'000};
// The Escape delay an ESCDELAY setting asks for (null: not set). Anything but a whole number
// of milliseconds from 0 to the longest is ignored.
std::chrono::milliseconds EscapeDelayFrom(const char* setting);

// A terminal's own sequence for a key (from its terminfo entry).
struct KeySequence {
  std::string bytes;
  Key key;
};

class KeyDecoder {
 public:
  // utf8: input characters are UTF-8 (else Latin-1); either way a character key is UTF-8. `known`: the terminal's own key strings,
  // used for sequences the generic xterm/VT/rxvt/Linux-console decoding does not know.
  // escapeDelay: how long an unfinished key waits for its next byte.
  explicit KeyDecoder(bool utf8 = true, std::vector<KeySequence> known = {},
                      std::chrono::milliseconds escapeDelay = ESCAPE_TIMEOUT);

  // Bytes as they came from the terminal at time `at`; complete keys join the queue.
  void Feed(std::string_view bytes, MonoTime at = MonoTime{0});
  // When what waits is decided if no byte comes before: the last byte's time plus the
  // Escape delay. Nothing while nothing waits.
  std::optional<MonoTime> Deadline() const;
  // No byte followed in time: what waits is decided (a lone ESC is Escape, an unfinished
  // sequence is dropped).
  void TimeOut();
  // Bytes of an unfinished key wait for more.
  bool Pending() const { return !buffer_.empty() || discarding_; }
  // The next decoded key, if any.
  std::optional<Key> Next();

 private:
  enum class Step { Done, NeedMore };
  Step DecodeFront(bool timedOut);
  Step Discard();
  Step DecodeCharacter(bool timedOut);
  Step DecodeEscape(bool timedOut);
  Step DecodeCsi(bool timedOut);
  Step DecodeSs3(bool timedOut);
  // After the parameters of a CSI (csi) or SS3 sequence, at buffer_[i]: a step when the
  // sequence ends there without a key (too long, cut off, broken, malformed), nullopt when
  // buffer_[i] is its final byte (for CSI, rxvt's "$" is one).
  std::optional<Step> EndWithoutFinal(std::size_t i, bool timedOut, bool csi);
  // The terminal's own strings: a key for these exact bytes, or whether some string goes on.
  const KeySequence* FindKnown(std::string_view bytes) const;
  bool KnownContinues(std::string_view bytes) const;
  void Emit(Key key) { keys_.push_back(std::move(key)); }
  void Swallow(std::size_t count, std::optional<Key> key);

  bool utf8_;
  std::vector<KeySequence> known_;
  std::chrono::milliseconds escapeDelay_;
  MonoTime lastByte_{0};
  std::string buffer_;
  bool discarding_ = false;  // the rest of an overlong or malformed sequence is dropped up to its final byte
  std::deque<Key> keys_;
};

struct KeyModifiers {
  bool shift = false, alt = false, ctrl = false;
};
// A cursor-pad key (key::UP ... key::DEL, or 76 for the keypad's 5) with modifiers as the PC
// gives it: its own codes for Ctrl and Alt, the plain key with Shift.
Key CursorPadKey(int code, KeyModifiers m);
// Function key n (1-12) with modifiers; Alt goes before Ctrl before Shift, as on the PC.
Key FunctionKeyCode(int n, KeyModifiers m);
// The PC's Alt extended code for Alt with this character, if it has one.
std::optional<int> AltCode(unsigned char c);

}  // namespace platform
