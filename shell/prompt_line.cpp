// Reading a line at the prompt: on a terminal through the key decoder and the line editor,
// drawn in place after the prompt; piped or redirected input a byte at a time, as it comes.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"
#include "platform/text/character_properties.h"
#include "platform/text/text_encoding.h"
#include "shell/line_editor.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

// DOS's keyboard buffer holds 127 characters of a command; the rest of a longer line is dropped.
constexpr std::size_t MAX_PROMPT_LINE = 127;
constexpr std::size_t DEFAULT_COLUMNS = 80;

// A line of input that is no terminal, read a byte at a time so that what follows it stays
// for the programs the line starts.
PromptRead ReadPlainLine(std::string& line) {
  line.clear();
  for (;;) {
    char c = 0;
    const ssize_t got = ReadInput(&c, 1);
    if (got < 0) return PromptRead::Interrupted;
    if (got == 0) return line.empty() ? PromptRead::End : PromptRead::Line;
    if (c == '\n') return PromptRead::Line;
    if (c != '\r' && line.size() < MAX_PROMPT_LINE) line += c;
  }
}

// Keys one at a time, unechoed; Ctrl-C still interrupts.
void EditingKeys(termios& modes) {
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

platform::MonoTime Now() {
  return std::chrono::duration_cast<platform::MonoTime>(std::chrono::steady_clock::now().time_since_epoch());
}

// The editor's own output, which the terminal filter need not judge.
void WriteRaw(int fd, std::string_view out) {
  while (!out.empty()) {
    const ssize_t n = write(fd, out.data(), out.size());
    if (n > 0) {
      out.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

// The edited line on the terminal: the characters after the prompt, wrapped at the terminal's
// width, the terminal's cursor kept where the editor's is. Positions are cells counted from the
// start of the prompt's last row: a wide character takes two, and one that would not fit in a
// row's last cell starts the next row, as terminals place it.
class LineView {
 public:
  LineView(int fd, std::string_view prompt) : fd_(fd) {
    winsize size{};
    width_ = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : DEFAULT_COLUMNS;
    const std::size_t lineStart = prompt.find_last_of('\n');
    const std::string_view lastLine = lineStart == std::string_view::npos ? prompt : prompt.substr(lineStart + 1);
    promptCell_ = platform::TerminalCells(lastLine) % width_;
    Forget();
  }

  // Brings the terminal up to what the editor holds.
  void Show(const LineEditor& editor) {
    const auto& now = editor.Characters();
    std::string out;
    const bool appended = now.size() == shown_.size() + 1 && editor.Cursor() == now.size() &&
                          cursorCell_ == cells_.back() && std::equal(shown_.begin(), shown_.end(), now.begin());
    if (appended || now != shown_) {
      if (!appended) out += MoveTo(promptCell_);
      for (std::size_t i = appended ? shown_.size() : 0; i < now.size(); ++i) out += now[i];
      shown_ = now;
      cells_ = Layout(now);
      cursorCell_ = cells_.back();
      // A row filled to its last cell leaves the terminal's cursor there until the next
      // character: a line break puts it where the next character goes.
      if (!now.empty() && cursorCell_ % width_ == 0) out += "\r\n";
      if (!appended) out += "\x1b[J";
    }
    out += MoveTo(cells_[editor.Cursor()]);
    Write(out);
  }
  // Leaves the cursor after the line, for what is printed next.
  void Leave() { Write(MoveTo(cells_.back())); }
  // The line is gone from view (a list was printed over it): the next Show draws it afresh.
  void Forget() {
    shown_.clear();
    cells_.assign(1, promptCell_);
    cursorCell_ = promptCell_;
  }

 private:
  // The cell each character starts in, and the cell after the last.
  std::vector<std::size_t> Layout(const std::vector<std::string>& characters) const {
    std::vector<std::size_t> cells;
    cells.reserve(characters.size() + 1);
    std::size_t at = promptCell_;
    for (const std::string& c : characters) {
      const std::size_t width = platform::TerminalCells(c);
      if (width > 1 && at % width_ + width > width_) at += width_ - at % width_;
      cells.push_back(at);
      at += width;
    }
    cells.push_back(at);
    return cells;
  }
  std::string MoveTo(std::size_t cell) {
    std::string out;
    const std::size_t fromRow = cursorCell_ / width_, toRow = cell / width_;
    const std::size_t fromColumn = cursorCell_ % width_, toColumn = cell % width_;
    if (fromRow > toRow) out += "\x1b[" + std::to_string(fromRow - toRow) + "A";
    if (toRow > fromRow) out += "\x1b[" + std::to_string(toRow - fromRow) + "B";
    if (fromColumn != toColumn || fromRow != toRow) {
      out += "\r";
      if (toColumn > 0) out += "\x1b[" + std::to_string(toColumn) + "C";
    }
    cursorCell_ = cell;
    return out;
  }
  void Write(const std::string& out) { WriteRaw(fd_, out); }

  int fd_;
  std::size_t width_;
  std::size_t promptCell_;
  std::vector<std::string> shown_;
  std::vector<std::size_t> cells_;  // Layout(shown_)
  std::size_t cursorCell_;          // where the terminal's cursor is
};

// F7: the history, numbered, below the line; then the prompt and the line again.
void ListHistory(const ShellState& state, std::string_view prompt, LineView& view, int out) {
  view.Leave();
  std::string list = "\r\n";
  for (std::size_t i = 0; i < state.history.size(); ++i) {
    list += std::to_string(i + 1) + ": " + state.history[i] + "\r\n";
  }
  WriteAll(out, list + std::string(prompt));
  view.Forget();
}

const platform::TerminalDescription& Terminal(ShellState& state) {
  if (!state.terminalDescription) {
    const char* term = std::getenv("TERM");
    state.terminalDescription = std::make_shared<platform::TerminalDescription>(
        platform::DescribeTerminal(term ? term : "", platform::LocaleIsUtf8() ? "UTF-8" : "ANSI_X3.4-1968", 0,
                                   platform::HintsFromEnvironment(term ? term : "")));
  }
  return *state.terminalDescription;
}

PromptRead EditLine(ShellState& state, std::string_view prompt, std::string& line, int in, int out) {
  const platform::TerminalDescription& terminal = Terminal(state);
  const TerminalModes modes(in, EditingKeys);
  platform::KeyDecoder decoder(platform::LocaleIsUtf8(), terminal.keys, platform::EscapeDelayFrom(std::getenv("ESCDELAY")));
  LineEditor editor(state.history, [&state](std::string_view word) { return CompleteName(state, word); },
                    MAX_PROMPT_LINE);
  LineView view(out, prompt);
  // While the line is edited the keypad transmits, so that the keys come as terminfo lists
  // them, and overtype shows DOS's underline cursor (insert keeps the terminal's own).
  struct Looks {
    int out;
    const platform::TerminalDescription& terminal;
    bool transmits = true, underline = false;
    void Follow(bool overtype) {
      if (overtype == underline) return;
      underline = overtype;
      WriteRaw(out, overtype ? terminal.caps.cursorUnderline : terminal.caps.cursorShapeReset);
    }
    void Normal() {
      Follow(false);
      if (transmits) WriteRaw(out, terminal.keypadLocal);
      transmits = false;
    }
    ~Looks() { Normal(); }
  } keypad{out, terminal};
  WriteRaw(out, terminal.keypadTransmit);
  for (;;) {
    while (const std::optional<platform::Key> key = decoder.Next()) {
      switch (editor.Take(*key)) {
        case LineEditor::Outcome::Editing:
          view.Show(editor);
          keypad.Follow(editor.Overtype());
          break;
        case LineEditor::Outcome::ShowHistory:
          ListHistory(state, prompt, view, out);
          view.Show(editor);
          break;
        case LineEditor::Outcome::Entered:
          view.Leave();
          keypad.Normal();
          WriteRaw(out, "\r\n");
          line = editor.Text();
          return PromptRead::Line;
        case LineEditor::Outcome::InputEnded:
          return PromptRead::End;
      }
    }
    int timeoutMs = -1;
    if (const auto deadline = decoder.Deadline()) {
      timeoutMs = static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Now()).count() + 1));
    }
    // A byte at a time, as DOS's keyboard buffer gives its keys: what is typed or pasted after
    // the line's Enter stays for the next line, or for the program this line starts.
    char buffer[1];
    const ssize_t got = ReadInputFrom(in, buffer, sizeof buffer, timeoutMs);
    if (got == INPUT_TIMED_OUT) {
      decoder.TimeOut();
      continue;
    }
    if (got == INPUT_INTERRUPTED) {
      view.Leave();
      keypad.Normal();
      WriteRaw(out, "^C");
      return PromptRead::Interrupted;
    }
    if (got == 0) return editor.Length() == 0 ? PromptRead::End : (line = editor.Text(), PromptRead::Line);
    decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), Now());
  }
}

}  // namespace

PromptRead ReadPromptLine(ShellState& state, std::string_view prompt, std::string& line) {
  line.clear();
  const int in = ConsoleInput(state);
  const int out = state.consoleOut >= 0 ? state.consoleOut : 1;
  if (!isatty(in) || !isatty(out)) return ReadPlainLine(line);
  const PromptRead read = EditLine(state, prompt, line, in, out);
  if (read == PromptRead::Line) RememberLine(state, line);
  return read;
}

}  // namespace shell
