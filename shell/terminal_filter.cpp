// The terminal filter: a byte-by-byte state machine over ECMA-48's control sequences. Kept:
// printable text (UTF-8 or 8-bit), the C0 controls but ENQ (the terminal's answerback), SO and
// SI (character set shifts), and CSI sequences with numeric parameters and the finals ANSI.SYS
// knew. Dropped: other CSI sequences (device status, window operations, private modes such as
// mouse reporting), the strings OSC, DCS, SOS, PM and APC up to BEL or ST, two-byte ESC
// sequences, and the C1 controls 0x80-0x9F where they do not continue a UTF-8 character.
#include "shell/terminal_filter.h"

namespace shell {
namespace {

constexpr unsigned char BEL = 0x07;
constexpr unsigned char ENQ = 0x05;
constexpr unsigned char SO = 0x0E;
constexpr unsigned char SI = 0x0F;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1A;
constexpr unsigned char ESC = 0x1B;
constexpr unsigned char C1_CSI = 0x9B;
constexpr unsigned char C1_ST = 0x9C;
constexpr std::size_t MAX_CSI = 32;  // longer parameters than ANSI.SYS ever took are dropped
// ANSI.SYS: SGR, cursor position (H, f), up, down, forward, back, erase display and line,
// save and restore the cursor, set and reset a screen mode.
constexpr std::string_view KEPT_FINALS = "mHfABCDJKsuhl";
// The ANSI mode 2 (keyboard action) locks the keyboard of a terminal that knows it.
constexpr std::string_view KEYBOARD_LOCK_MODE = "2";

bool StartsString(unsigned char c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }
bool StartsC1String(unsigned char c) { return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F; }

// A whole CSI sequence's parameters (after ESC [) and final byte: whether it passes.
bool CsiKept(std::string_view parameters, unsigned char final) {
  if (KEPT_FINALS.find(static_cast<char>(final)) == std::string_view::npos) return false;
  if (final == 'h' || final == 'l') return !parameters.empty() && parameters != KEYBOARD_LOCK_MODE;
  return true;
}

}  // namespace

std::string TerminalFilter::Filter(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) Take(static_cast<unsigned char>(c), out);
  return out;
}

bool TerminalFilter::ContinuesCharacter(unsigned char c) {
  if (continuations_ > 0 && c >= 0x80 && c <= 0xBF) {
    --continuations_;
    return true;
  }
  continuations_ = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
  return false;
}

void TerminalFilter::TakeText(unsigned char c, std::string& out) {
  if (ContinuesCharacter(c)) {
    out += static_cast<char>(c);
    return;
  }
  if (c == ESC) {
    state_ = State::Escape;
  } else if (c == C1_CSI) {
    state_ = State::Csi;
    csi_.clear();
    csiKept_ = false;
  } else if (StartsC1String(c)) {
    state_ = State::String;
  } else if (c == ENQ || c == SO || c == SI || (c >= 0x80 && c <= 0x9F)) {
    // dropped
  } else {
    out += static_cast<char>(c);
  }
}

void TerminalFilter::Take(unsigned char c, std::string& out) {
  switch (state_) {
    case State::Text:
      TakeText(c, out);
      return;
    case State::Escape:
      if (c == '[') {
        state_ = State::Csi;
        csi_ = "\x1b[";
        csiKept_ = true;
        return;
      }
      if (StartsString(c)) {
        state_ = State::String;
        return;
      }
      if (c >= 0x20 && c <= 0x2F) {
        state_ = State::EscapeIntermediate;
        return;
      }
      if (c >= 0x30 && c <= 0x7E) {
        state_ = State::Text;
        return;
      }
      break;
    case State::EscapeIntermediate:
      if (c >= 0x20 && c <= 0x2F) return;
      if (c >= 0x30 && c <= 0x7E) {
        state_ = State::Text;
        return;
      }
      break;
    case State::Csi:
      if (c >= 0x20 && c <= 0x3F) {
        // Only numbers and ";": private markers (?, =, <, >), ":" and intermediates drop it.
        if (!((c >= '0' && c <= '9') || c == ';') || csi_.size() >= MAX_CSI) csiKept_ = false;
        if (csiKept_) csi_ += static_cast<char>(c);
        return;
      }
      if (c >= 0x40 && c <= 0x7E) {
        if (csiKept_ && CsiKept(std::string_view(csi_).substr(2), c)) out += csi_ + static_cast<char>(c);
        csi_.clear();
        state_ = State::Text;
        return;
      }
      break;
    case State::String:
      // The string's contents go nowhere; BEL or ST (ESC \, or C1's ST) ends it, CAN and SUB
      // abandon it.
      if (ContinuesCharacter(c)) return;
      if (c == BEL || c == CAN || c == SUB || c == C1_ST) state_ = State::Text;
      if (c == ESC) state_ = State::StringEscape;
      return;
    case State::StringEscape:
      if (c == '\\') {
        state_ = State::Text;
        return;
      }
      // ESC and another byte: a new sequence begins.
      state_ = State::Escape;
      Take(c, out);
      return;
  }
  // A control or a byte that no sequence takes: the sequence so far is dropped and the byte is
  // taken as text (CAN and SUB, which only abandon it, go as well).
  csi_.clear();
  state_ = State::Text;
  if (c != CAN && c != SUB) TakeText(c, out);
}

}  // namespace shell
