// What the terminfo database says of a terminal: the presenter's capabilities and the
// terminal's own key strings, every string with its padding already dealt with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"

namespace platform {

struct TerminalDescription {
  TerminalCaps caps;
  std::vector<KeySequence> keys;
  bool known = false;    // terminfo has an entry for this terminal
  bool mouse = false;    // it reports the mouse (terminfo's kmous) and passes a lone Escape at once
  // The keypad's transmit mode (smkx), in which the keys send what terminfo lists, and the
  // normal mode (rmkx) to leave behind.
  std::string keypadTransmit, keypadLocal;
  std::string problem;   // non-empty: the program cannot run on it (no cursor addressing)
};

// What the environment tells of the program that really draws, where TERM may name another
// terminal (a user's TERM=xterm-256color inside a multiplexer).
struct TerminalHints {
  // Inside GNU screen (STY is set, or TERM is screen's outside tmux): it has neither REP nor
  // bce, and while mouse reports are on it holds a lone Escape until the next key comes.
  bool gnuScreen = false;
};
// The hints of the program's environment, for the terminal type `term`.
TerminalHints HintsFromEnvironment(std::string_view term);

// Reads the entry of `term` (empty: TERM is not set). codeset: the locale's character set as
// nl_langinfo(CODESET) names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968"); baud: the line's
// output speed, which decides how much padding a delay takes (0: unknown). Where the hints say
// the terminal is not the one TERM names, what the two may disagree on is not used.
TerminalDescription DescribeTerminal(const std::string& term, std::string_view codeset, int baud,
                                     const TerminalHints& hints = {});

// How a terminal wants its delays: terminfo's "$<5>" (milliseconds; "*" per line affected,
// "/" mandatory) becomes pad characters where they apply, and nothing elsewhere.
struct Padding {
  bool xon = false;        // the terminal uses flow control: only mandatory delays are sent
  int padBaud = 0;         // pb: delays only from this speed up (0: never, but mandatory ones)
  int baud = 0;            // the line's speed
  char padChar = '\0';     // pad
  bool noPadChar = false;  // npc: delays cannot be sent as characters
};
// `text` (a capability string, parameters already filled in) without its delay marks, each
// replaced by the pad characters it calls for. No "$<" is left.
std::string ApplyPadding(std::string_view text, const Padding& padding, int affected = 1);

}  // namespace platform
