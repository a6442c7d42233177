// What the terminfo database says of a terminal: the presenter's capabilities and the
// terminal's own key strings, with the ANSI/xterm forms where it says nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"

namespace platform {

struct TerminalDescription {
  TerminalCaps caps;
  std::vector<KeySequence> keys;
  bool known = false;    // terminfo has an entry for this terminal
  std::string problem;   // non-empty: the program cannot run on it (no cursor addressing)
};

// Reads the entry of `term` (empty: the ANSI/xterm defaults). utf8: the locale's character set.
TerminalDescription DescribeTerminal(const std::string& term, bool utf8);

}  // namespace platform
