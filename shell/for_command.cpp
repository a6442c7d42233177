// FOR %V IN (set) DO command: the command run once for each word of the set, a wildcard
// standing for the names of the files it matches, with %V replaced by the word or name.
#include "shell/file_paths.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// Takes `keyword` (without regard to case) and the blanks after it off the front of `text`;
// false when it is not there as a word of its own.
bool TakeKeyword(std::string_view& text, std::string_view keyword) {
  SkipBlanks(text);
  if (text.size() < keyword.size() || !EqualNoCase(text.substr(0, keyword.size()), keyword)) return false;
  const std::string_view after = text.substr(keyword.size());
  if (!after.empty() && !IsBlank(after.front()) && after.front() != '(') return false;
  text = after;
  SkipBlanks(text);
  return true;
}

struct ForLine {
  char variable = 0;
  std::string set;
  std::string command;
};

// "%V IN (set) DO command"; nullopt when it is not in that form.
std::optional<ForLine> ParseFor(std::string_view text) {
  ForLine parsed;
  SkipBlanks(text);
  if (text.size() < 2 || text[0] != '%' || IsBlank(text[1]) || text[1] == '%') return std::nullopt;
  parsed.variable = text[1];
  text.remove_prefix(2);
  if (!text.empty() && !IsBlank(text.front())) return std::nullopt;
  if (!TakeKeyword(text, "IN") || text.empty() || text.front() != '(') return std::nullopt;
  const std::size_t close = text.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  parsed.set = std::string(text.substr(1, close - 1));
  text.remove_prefix(close + 1);
  if (!TakeKeyword(text, "DO") || Trim(text).empty()) return std::nullopt;
  parsed.command = std::string(text);
  return parsed;
}

// The words of the set, each wildcard replaced by the names it matches (with the folder as
// it was written before them), in name order.
std::vector<std::string> SetValues(ShellState& state, const std::string& set) {
  std::vector<std::string> values;
  for (const Argument& word : SplitArguments(set, true)) {
    if (word.quoted || !HasWildcard(word.text)) {
      values.push_back(word.text);
      continue;
    }
    const std::string folder = SplitFolder(word.text).first;
    try {
      for (std::string name = state.dos->FindFirst(word.text); !name.empty(); name = state.dos->FindNext()) {
        values.push_back(folder + name);
      }
    } catch (const platform::DosError&) {
      // A pattern no folder can hold matches nothing.
    }
  }
  return values;
}

std::string Replaced(std::string_view command, char variable, std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == variable) {
      out += value;
      ++i;
      continue;
    }
    out += command[i];
  }
  return out;
}

}  // namespace

void ForCommand(ShellState& state, std::string_view tail) {
  if (state.forDepth > 0) {
    PrintLine("FOR cannot be nested");
    return;
  }
  const std::optional<ForLine> parsed = ParseFor(tail);
  if (!parsed) {
    PrintLine("Syntax error");
    return;
  }
  const std::vector<std::string> values = SetValues(state, parsed->set);
  // While the commands run: a CALLed batch file runs to its end before the next value.
  struct Running {
    ShellState& state;
    explicit Running(ShellState& s) : state(s) {
      ++state.forDepth;
      state.forBatches = state.batches.size();
      state.forEnded = false;
    }
    ~Running() { --state.forDepth, state.forEnded = false; }
  } running(state);
  for (const std::string& value : values) {
    // Ctrl-C: in a batch file the user says whether it ends; at the prompt the command does.
    if (interruptPending && (state.batches.empty() || BatchInterrupted(state))) break;
    if (state.exitRequested) break;
    const BatchLine line = ClassifyLine(Replaced(parsed->command, parsed->variable, value));
    if (state.echoOn && !line.hidden) ShowCommand(state, line.text);
    Execute(state, line.text);
    // GOTO went elsewhere in the batch file, or a batch file named without CALL took the
    // place of the one that held this FOR.
    if (state.forEnded) break;
  }
}

}  // namespace shell
