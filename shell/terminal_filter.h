// What the interpreter sends to a terminal: the escape sequences ANSI.SYS understood (colours,
// cursor, clearing, screen modes) pass; every other control sequence, which could set the
// window's title or make the terminal type a reply into the next prompt, is dropped.
#pragma once

#include <string>
#include <string_view>

namespace shell {

class TerminalFilter {
 public:
  // The part of `text` that goes to the terminal. A sequence split between calls is judged
  // whole: its start is held back until its end shows whether it passes.
  std::string Filter(std::string_view text);

 private:
  enum class State { Text, Escape, EscapeIntermediate, Csi, String, StringEscape };
  void Take(unsigned char c, std::string& out);
  void TakeText(unsigned char c, std::string& out);
  // True when `c` continues a UTF-8 character (a byte 0x80-0xBF after a lead byte); notes the
  // lead bytes.
  bool ContinuesCharacter(unsigned char c);

  State state_ = State::Text;
  std::string csi_;       // a CSI sequence held until its final byte
  bool csiKept_ = false;  // whether it may still pass
  int continuations_ = 0; // UTF-8 continuation bytes still expected
};

}  // namespace shell
