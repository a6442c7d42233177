// The built-in commands and their dispatch: ECHO, CLS, REM, CD, CALL, GOTO, SHIFT, IF, PAUSE,
// SET, PATH, PROMPT, EXIT (the others are in files of their own), and the output and prompt
// routines they share.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>

#include "platform/clock.h"
#include "shell/shell_state.h"
#include "shell/terminal_filter.h"

namespace shell {
namespace {

// RunBuiltin finds the routine for a parsed command word in a table and hands it the ShellState
// and the raw text after the name, leaving that text for the routine to parse. The routines here
// report a bad line by printing a message and returning, so RunBuiltin's true means that a
// built-in took the command, not that it succeeded. IF hands its own command back to Execute.
// Print, PrintLine and PrintError all end in WriteAll, which filters text bound for a terminal.
// The filter and the remembered terminal answers are shared by the whole process, so moving
// standard output must be followed by StandardOutputMoved.
constexpr const char* DEFAULT_PROMPT = "$P$G";
constexpr const char* PAUSE_TEXT = "Press any key to continue . . .";
constexpr const char* CLEAR_SCREEN = "\x1b[H\x1b[2J";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first word of `text` (blanks in quotes belong to it) and the rest after it (blanks
// after the word skipped).
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text) {
  text = Trim(text);
  std::size_t end = 0;
  bool inQuotes = false;
  // A quote mark toggles the state and stays in the word: "A B" C splits into "A B", quotes
  // included, and C. An unclosed quote takes everything up to the end.
  for (; end < text.size() && (inQuotes || !IsBlank(text[end])); ++end) {
    if (text[end] == '"') inQuotes = !inQuotes;
  }
  std::string_view rest = text.substr(end);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  return {text.substr(0, end), rest};
}

void EchoCommand(ShellState& state, std::string_view tail) {
  if (tail.empty() || (IsBlank(tail.front()) && Trim(tail).empty())) {
    PrintLine(state.echoOn ? "ECHO is on" : "ECHO is off");
    return;
  }
  const std::string_view text = tail.substr(1);
  // ON and OFF are switches only after a blank; ECHO.OFF prints OFF.
  if (IsBlank(tail.front())) {
    if (EqualNoCase(Trim(text), "OFF")) {
      state.echoOn = false;
      return;
    }
    if (EqualNoCase(Trim(text), "ON")) {
      state.echoOn = true;
      return;
    }
  }
  // ECHO. and ECHO text: what follows the one separating character, as it stands.
  PrintLine(text);
}

void ClsCommand(ShellState& state, std::string_view) {
  Print(CLEAR_SCREEN);
  state.clearedScreen = true;
}

void ChdirCommand(ShellState& state, std::string_view tail) {
  const std::vector<Argument> arguments = SplitBuiltinArguments(tail);
  if (arguments.size() > 1) {
    PrintLine("Too many parameters");
    return;
  }
  try {
    if (arguments.empty()) {
      PrintLine(state.dos->CurrentDirectory());
      return;
    }
    const std::string& path = arguments[0].text;
    // A bare drive such as D: only asks for that drive's current directory; nothing is changed.
    if (path.size() == 2 && path[1] == ':') {
      PrintLine(state.dos->CurrentDirectory(path[0]));
      return;
    }
    state.dos->ChangeDirectory(path);
  } catch (const platform::DosError& error) {
    // Every DosError but INVALID_DRIVE gets the same message, whichever of the calls above threw
    // it.
    PrintLine(error.number == platform::err::INVALID_DRIVE ? INVALID_DRIVE_MESSAGE : "Invalid directory");
  }
}

void PauseCommand(ShellState&, std::string_view) {
  Print(PAUSE_TEXT);
  // WaitForKey drops ReadKey's result, so the end of the input or a Ctrl-C ends the pause just as
  // a key does.
  WaitForKey();
  Print("\r\n");
}

void SetCommand(ShellState& state, std::string_view tail) {
  while (!tail.empty() && IsBlank(tail.front())) tail.remove_prefix(1);
  // Only leading blanks have been removed. Trailing ones stay in the value, and blanks before the
  // equals sign stay in the name.
  if (Trim(tail).empty()) {
    for (const auto& [name, value] : state.env.Vars()) PrintLine(name + "=" + value);
    return;
  }
  const std::size_t equals = tail.find('=');
  // A name without an equals sign is an error, not a query for that variable.
  if (equals == std::string_view::npos || equals == 0) {
    PrintLine("Syntax error");
    return;
  }
  // Names are upper case, as DOS makes them; a variable the host spells otherwise keeps its name.
  const std::string name = VariableName(state, tail.substr(0, equals)).value_or(UpperCase(tail.substr(0, equals)));
  // The split is at the first equals sign, so SET A=B=C stores B=C.
  const std::string value(tail.substr(equals + 1));
  if (value.empty()) {
    state.env.Unset(name);
  } else {
    state.env.Set(name, value);
  }
}

void PathCommand(ShellState& state, std::string_view tail) {
  std::string_view text = Trim(tail);
  // One leading equals sign is dropped, so PATH=C:\DOS and PATH C:\DOS do the same.
  if (!text.empty() && text.front() == '=') text = Trim(text.substr(1));
  if (text.empty()) {
    const auto path = state.env.Get("PATH");
    PrintLine(path && !path->empty() ? "PATH=" + *path : "No Path");
    return;
  }
  // A lone semicolon removes the variable, while an empty line only shows it.
  if (text == ";") {
    state.env.Unset("PATH");
    return;
  }
  state.env.Set("PATH", UpperCase(text));
}

void PromptCommand(ShellState& state, std::string_view tail) {
  std::string_view text = tail;
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '=')) text.remove_prefix(1);
  if (text.empty()) {
    // With the variable gone, PromptText falls back to DEFAULT_PROMPT.
    state.env.Unset("PROMPT");
  } else {
    state.env.Set("PROMPT", std::string(text));
  }
}

// A DosError counts as "does not exist" in both branches, so IF EXIST with a bad path is false and
// prints nothing.
bool FileExists(ShellState& state, std::string_view name) {
  // DIR\NUL stands for the folder DIR: true when it exists.
  if (IsDeviceName(name, "NUL")) {
    const std::size_t end = name.find_last_of("\\:");
    const std::string folder(end == std::string_view::npos ? "." : name.substr(0, end + 1));
    try {
      struct stat info {};
      return stat(state.dos->HostPath(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    } catch (const platform::DosError&) {
      return false;
    }
  }
  try {
    return !state.dos->FindFirst(name).empty();
  } catch (const platform::DosError&) {
    return false;
  }
}

// Reads an optional single NOT, then one of three conditions, and leaves in `command` what follows
// the condition. Syntax errors return before anything is run.
void IfCommand(ShellState& state, std::string_view tail) {
  std::string_view text = Trim(tail);
  bool negate = false;
  if (const auto [first, afterFirst] = FirstWord(text); EqualNoCase(first, "NOT")) {
    negate = true;
    text = afterFirst;
  }
  const auto [word, rest] = FirstWord(text);
  bool condition = false;
  std::string_view command;
  if (EqualNoCase(word, "ERRORLEVEL") || EqualNoCase(word, "EXIST")) {
    const auto [operand, after] = FirstWord(rest);
    if (operand.empty()) {
      PrintLine("Syntax error");
      return;
    }
    if (EqualNoCase(word, "EXIST")) {
      std::string name;
      for (const Argument& argument : SplitArguments(operand)) name += argument.text;
      condition = FileExists(state, name);
    } else {
      int level = 0;
      for (const char c : operand) {
        if (c < '0' || c > '9') {
          PrintLine("Syntax error");
          return;
        }
        level = level * 10 + (c - '0');
        // Pinning the level at 256 keeps a long row of digits from overflowing the int: 999
        // becomes 256, and so does each longer number.
        if (level > 255) level = 256;
      }
      // The test is "at least", not "equal": with an errorLevel of 3, levels 0 to 3 are all true,
      // so a batch file has to test the highest level first.
      condition = state.errorLevel >= level;
    }
    command = after;
  } else {
    // The left side is everything before the first ==, blanks inside it included, but the right
    // side is one word, since the command begins after it.
    const std::size_t equals = text.find("==");
    if (equals == std::string_view::npos) {
      PrintLine("Syntax error");
      return;
    }
    const std::string_view left = Trim(text.substr(0, equals));
    const auto [right, after] = FirstWord(text.substr(equals + 2));
    // The comparison heeds case and quote marks: "A"==A is false.
    condition = left == right;
    command = after;
  }
  // Checked before the condition is used, so a missing command is reported even when the condition
  // is false.
  if (Trim(command).empty()) {
    PrintLine("Syntax error");
    return;
  }
  // Runs the command when exactly one of the two is true: a true condition without NOT, or a false
  // one with it.
  if (condition != negate) Execute(state, command);
}

using BuiltinRoutine = void (*)(ShellState&, std::string_view);

// The name is both what NamesBuiltin compares and what PrintUsage is given for /?.
struct Builtin {
  const char* name;
  BuiltinRoutine routine;
};

// Searched from the top, first match wins. An alias such as CHDIR needs a row of its own with the
// same routine. EXIT only raises a flag in the state; it does not end the process itself.
const Builtin BUILTINS[] = {
    {"ECHO", EchoCommand},
    {"CLS", ClsCommand},
    {"REM", [](ShellState&, std::string_view) {}},
    {"CD", ChdirCommand},
    {"CHDIR", ChdirCommand},
    {"CALL", CallCommand},
    {"GOTO", GotoCommand},
    {"SHIFT", [](ShellState& state, std::string_view) { ShiftCommand(state); }},
    {"IF", IfCommand},
    {"FOR", ForCommand},
    {"PAUSE", PauseCommand},
    {"SET", SetCommand},
    {"PATH", PathCommand},
    {"PROMPT", PromptCommand},
    {"VER", VerCommand},
    {"VOL", VolCommand},
    {"DATE", DateCommand},
    {"TIME", TimeCommand},
    {"CHOICE", ChoiceCommand},
    {"MORE", MoreCommand},
    {"FIND", FindTextCommand},
    {"SORT", SortCommand},
    {"HELP", HelpCommand},
    {"EXIT", [](ShellState& state, std::string_view) { state.exitRequested = true; }},
    {"COPY", CopyCommand},
    {"DEL", DeleteCommand},
    {"ERASE", DeleteCommand},
    {"REN", RenameCommand},
    {"RENAME", RenameCommand},
    {"MD", MakeDirectoryCommand},
    {"MKDIR", MakeDirectoryCommand},
    {"RD", RemoveDirectoryCommand},
    {"RMDIR", RemoveDirectoryCommand},
    {"DIR", DirCommand},
    {"TYPE", TypeCommand},
};

}  // namespace

namespace {

// The filter for what goes to the terminal: one for every descriptor that is a terminal here
// (they are the interpreter's one terminal), kept between writes, which may split a sequence.
TerminalFilter& TerminalOutputFilter() {
  static TerminalFilter filter;
  return filter;
}

// Whether standard output (1) and error (2) are terminals: 1 yes, 0 no, -1 not asked yet.
int standardStreamIsTerminal[3] = {-1, -1, -1};

bool IsTerminal(int fd) {
  // Only descriptors 1 and 2 are remembered; others are asked about on each call.
  if (fd != 1 && fd != 2) return isatty(fd) != 0;
  int& known = standardStreamIsTerminal[fd];
  if (known < 0) known = isatty(fd) != 0 ? 1 : 0;
  return known == 1;
}

}  // namespace

// Must be called once descriptor 1 points somewhere else. Otherwise WriteAll goes on using the old
// answer, and a file could lose bytes to the terminal filter or a terminal could get unfiltered
// text.
void StandardOutputMoved() { standardStreamIsTerminal[1] = -1; }

// Returns false at the first write that fails or takes nothing, and part of the text may be out by
// then. CopyFromConsole reads errno after a false, so nothing that changes errno should be added
// between the failed write and the return.
bool WriteAll(int fd, std::string_view text) {
  // Text for a terminal loses the control sequences that are no ANSI.SYS's; a file or a pipe
  // gets every byte.
  std::string filtered;
  if (IsTerminal(fd)) {
    // `text` then points into `filtered`, which therefore has to live until the loop ends.
    filtered = TerminalOutputFilter().Filter(text);
    text = filtered;
  }
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may take only part: if 4 of 10 bytes went out, the next round sends the other 6.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void Print(std::string_view text) { WriteAll(1, text); }

void PrintLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAll(1, line);
}

void PrintError(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAll(2, line);
}

// Finds the spelling under which a variable is stored. The upper-case name wins over one in
// otherCaseNames, and a name listed there counts only while the environment still holds it.
// nullopt means no such variable, which SetCommand answers by making the name upper case.
std::optional<std::string> VariableName(const ShellState& state, std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string upper = UpperCase(name);
  if (state.env.Get(upper)) return upper;
  for (const std::string& other : state.otherCaseNames) {
    if (EqualNoCase(other, name) && state.env.Get(other)) return other;
  }
  return std::nullopt;
}

std::string PromptText(const ShellState& state) {
  const std::string pattern = state.env.Get("PROMPT").value_or(DEFAULT_PROMPT);
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A dollar sign that ends the pattern has no code after it and is shown as it is. This check
    // also keeps the ++i below within the string.
    if (pattern[i] != '$' || i + 1 == pattern.size()) {
      text += pattern[i];
      continue;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[++i])));
    switch (code) {
      case 'P': text += state.dos->CurrentDirectory(); break;
      // The first character of the current directory is its drive letter.
      case 'N': text += state.dos->CurrentDirectory().substr(0, 1); break;
      case 'G': text += '>'; break;
      case 'L': text += '<'; break;
      case 'B': text += '|'; break;
      case 'Q': text += '='; break;
      case '$': text += '$'; break;
      case '_': text += "\r\n"; break;
      case 'E': text += '\x1b'; break;
      case 'H': text += '\b'; break;
      case 'V': text += VersionText(); break;
      case 'T': text += ClockText(platform::HostClock().LocalNow()); break;
      case 'D': text += DayDateText(platform::HostClock().LocalNow()); break;
      default: break;  // an unknown code shows nothing
    }
  }
  return text;
}

bool NamesBuiltin(const CommandWord& word, std::string_view name) {
  if (word.quoted || !EqualNoCase(word.builtinName, name)) return false;
  // NAME.COM, NAME.EXE and NAME.BAT are files, even where NAME is a built-in's name.
  if (word.word.size() > word.builtinName.size() && word.word[word.builtinName.size()] == '.') {
    const std::string_view extension = std::string_view(word.word).substr(word.builtinName.size() + 1);
    if (EqualNoCase(extension, "COM") || EqualNoCase(extension, "EXE") || EqualNoCase(extension, "BAT")) return false;
  }
  return true;
}

bool RunBuiltin(ShellState& state, const CommandWord& word) {
  for (const Builtin& builtin : BUILTINS) {
    if (NamesBuiltin(word, builtin.name)) {
      // "command /?" shows how the command is used instead of running it.
      const std::vector<Argument> arguments = SplitBuiltinArguments(word.builtinTail);
      // A quoted "/?" is ordinary text, and if PrintUsage returns false the command runs as usual
      // with /? in its tail.
      if (!arguments.empty() && !arguments[0].quoted && arguments[0].text == "/?" && PrintUsage(builtin.name)) return true;
      builtin.routine(state, word.builtinTail);
      return true;
    }
  }
  // No row matched, so nothing was run or printed and the caller may try the word as something
  // else.
  return false;
}

}  // namespace shell
