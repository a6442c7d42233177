// Reading standard input and the keyboard: reads that Ctrl-C ends, single keys with the
// terminal out of line mode, answers to questions, and text typed at CON up to a Ctrl-Z.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>

#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr char CTRL_Z = 0x1A;
constexpr char ESCAPE = 0x1B;
constexpr std::size_t KEY_BYTES = 16;

// The rest of an escape sequence that came with its ESC: ESC [ parameters final, ESC O x.
void SkipEscapeSequence(int fd) {
  char c = 0;
  if (ReadInputFrom(fd, &c, 1, 0) != 1) return;
  if (c == 'O') {
    ReadInputFrom(fd, &c, 1, 0);
    return;
  }
  if (c != '[') return;
  for (std::size_t i = 0; i < KEY_BYTES && ReadInputFrom(fd, &c, 1, 0) == 1; ++i) {
    if (c >= 0x40 && c <= 0x7E) return;  // the final byte
  }
}

// The continuation bytes that follow the lead byte `lead` of a UTF-8 character.
void SkipCharacterRest(int fd, char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  const int rest = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  char c = 0;
  for (int i = 0; i < rest && ReadInputFrom(fd, &c, 1, 0) == 1; ++i) {
  }
}

}  // namespace

namespace {
std::uint64_t modeChanges = 0;
}  // namespace

std::uint64_t TerminalModes::Changes() { return modeChanges; }

TerminalModes::TerminalModes(int fd, void (*change)(termios&))
    : fd_(fd), saved_{}, terminal_(isatty(fd) && tcgetattr(fd, &saved_) == 0) {
  if (!terminal_) return;
  ++modeChanges;
  termios changed = saved_;
  change(changed);
  tcsetattr(fd_, TCSANOW, &changed);
}

TerminalModes::~TerminalModes() {
  if (terminal_) tcsetattr(fd_, TCSANOW, &saved_);
}

void CtrlZAsText(termios& modes) { modes.c_cc[VSUSP] = _POSIX_VDISABLE; }

ssize_t ReadInputFrom(int fd, char* buffer, std::size_t size, int timeoutMs) {
  // Ctrl-C is let in only while poll waits, so that one that comes just before the wait ends
  // it too instead of being lost.
  sigset_t interrupt, saved;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &saved);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) ++deadline.tv_sec, deadline.tv_nsec -= 1000000000L;
  ssize_t got = -1;
  bool timedOut = false;
  while (!interruptPending) {
    pollfd ready{fd, POLLIN, 0};
    timespec left{};
    if (timeoutMs >= 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long long nanos = std::max(0LL, (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec));
      left = {static_cast<time_t>(nanos / 1000000000LL), static_cast<long>(nanos % 1000000000LL)};
    }
    const int polled = ppoll(&ready, 1, timeoutMs >= 0 ? &left : nullptr, &saved);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      timedOut = true;
      break;
    }
    if (polled < 0) {
      got = 0;
      break;
    }
    got = read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (interruptPending) return INPUT_INTERRUPTED;
  if (timedOut) return INPUT_TIMED_OUT;
  return std::max<ssize_t>(got, 0);
}

ssize_t ReadInput(char* buffer, std::size_t size) { return ReadInputFrom(0, buffer, size); }

void SingleKeys(termios& modes) {
  CtrlZAsText(modes);
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

int ReadKey(int fd, int timeoutMs) {
  const TerminalModes single(fd, SingleKeys);
  char key = 0;
  const ssize_t got = ReadInputFrom(fd, &key, 1, timeoutMs);
  if (got < 0) return static_cast<int>(got);
  if (got == 0) return INPUT_END;
  // One key: the rest of an escape sequence, which came with it, goes with it; keys typed
  // after it stay for the next read.
  if (single.Terminal() && key == ESCAPE) SkipEscapeSequence(fd);
  // So do the other bytes of a character typed in UTF-8.
  if (single.Terminal() && (static_cast<unsigned char>(key) & 0xC0) == 0xC0) SkipCharacterRest(fd, key);
  return static_cast<unsigned char>(key);
}

void WaitForKey() { ReadKey(0); }

std::optional<std::string> ReadAnswer() {
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t got = ReadInput(&c, 1);
    if (got < 0) return std::nullopt;
    if (got == 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
}

std::optional<char> AskForKey(std::string_view question, std::string_view answers) {
  // Keys typed as soon as the question shows are answers, never echoed by the terminal.
  const TerminalModes single(0, SingleKeys);
  for (;;) {
    Print(question);
    interruptPending = 0;
    if (!isatty(0)) {
      // Piped or redirected answers come a line each, as they always have.
      const std::optional<std::string> line = ReadAnswer();
      if (!line) return std::nullopt;
      const std::string_view text = Trim(*line);
      if (!text.empty() && answers.find(UpperCase(text.substr(0, 1))[0]) != std::string_view::npos) {
        return UpperCase(text.substr(0, 1))[0];
      }
      continue;
    }
    const int key = ReadKey(0);
    if (key == INPUT_END) {
      Print("\r\n");
      return std::nullopt;
    }
    // Ctrl-C at the question asks it again.
    if (key == INPUT_INTERRUPTED) continue;
    const char typed = static_cast<char>(key);
    if (key >= ' ' && key < 0x7F) Print(std::string(1, typed));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    if (key < 0x80 && answers.find(upper) != std::string_view::npos) {
      Print("\r\n");
      return upper;
    }
  }
}

int ConsoleInput(const ShellState& state) { return state.consoleIn >= 0 ? state.consoleIn : 0; }

int CopyFromConsole(const ShellState& state, int out) {
  const int in = ConsoleInput(state);
  const TerminalModes ctrlZ(in, CtrlZAsText);
  std::string line;
  char previous = 0;
  // A byte at a time, so that what follows the Ctrl-Z stays for the commands after this one.
  for (;;) {
    char c = 0;
    const ssize_t got = ReadInputFrom(in, &c, 1);
    if (got < 0) return EINTR;
    if (got == 0) break;
    if (ctrlZ.Terminal() && c == ESCAPE) {
      // F6, or other keys' bytes, which are text.
      std::string sequence(1, c);
      while (sequence.size() < F6_SEQUENCE.size() && F6_SEQUENCE.starts_with(sequence) &&
             ReadInputFrom(in, &c, 1, 0) == 1) {
        sequence += c;
      }
      if (sequence == F6_SEQUENCE) {
        c = CTRL_Z;
      } else {
        line += sequence.substr(0, sequence.size() - 1);
        c = sequence.back();
      }
    }
    if (c == CTRL_Z) {
      // On a terminal the line with the Ctrl-Z ends with Enter: that Enter is part of it.
      while (ctrlZ.Terminal() && c != '\n' && ReadInputFrom(in, &c, 1) == 1) {
      }
      break;
    }
    if (c == '\n' && previous != '\r') line += '\r';
    line += c;
    previous = c;
    if (c == '\n') {
      if (!WriteAll(out, line)) return errno != 0 ? errno : EIO;
      line.clear();
    }
  }
  if (!WriteAll(out, line)) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace shell
