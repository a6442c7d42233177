// CHOICE: a prompt with a set of keys, a key read, and ERRORLEVEL set to its place in the set;
// /C:keys, /N (no list of keys), /S (keys in their case), /T:c,nn (c after nn seconds).
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr const char* DEFAULT_KEYS = "YN";
constexpr int FAILED = 255;  // ERRORLEVEL when CHOICE cannot ask
constexpr int MAX_TIMEOUT_SECONDS = 99;

struct ChoiceLine {
  std::string keys = DEFAULT_KEYS;
  bool listKeys = true;
  bool caseSensitive = false;
  std::optional<char> timeoutKey;
  int timeoutSeconds = 0;
  std::string text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "/T:c,nn" or "/Tc,nn" without the "/T".
bool ParseTimeout(std::string_view value, ChoiceLine& line) {
  if (!value.empty() && value.front() == ':') value.remove_prefix(1);
  if (value.size() < 3 || value[1] != ',' || value.size() > 4) return false;
  int seconds = 0;
  for (const char c : value.substr(2)) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds > MAX_TIMEOUT_SECONDS) return false;
  line.timeoutKey = value[0];
  line.timeoutSeconds = seconds;
  return true;
}

// The switches, then the prompt text (quotes around it dropped); nullopt with DOS's message.
std::optional<ChoiceLine> ParseChoice(std::string_view tail) {
  ChoiceLine line;
  std::size_t pos = 0;
  for (;;) {
    while (pos < tail.size() && IsBlank(tail[pos])) ++pos;
    if (pos >= tail.size() || tail[pos] != '/') break;
    std::size_t end = pos + 1;
    while (end < tail.size() && !IsBlank(tail[end]) && tail[end] != '/') ++end;
    const std::string_view option = tail.substr(pos, end - pos);
    const char letter = option.size() > 1 ? static_cast<char>(option[1] & ~0x20) : 0;
    if (letter == 'C' && option.size() > 2) {
      std::string_view keys = option.substr(2);
      if (keys.front() == ':') keys.remove_prefix(1);
      if (keys.empty()) {
        PrintLine("Invalid switch - " + std::string(option));
        return std::nullopt;
      }
      line.keys = std::string(keys);
    } else if (letter == 'N' && option.size() == 2) {
      line.listKeys = false;
    } else if (letter == 'S' && option.size() == 2) {
      line.caseSensitive = true;
    } else if (letter == 'T') {
      if (!ParseTimeout(option.substr(2), line)) {
        PrintLine("Incorrect timeout syntax. Expected form Tc,nn or T:c,nn");
        return std::nullopt;
      }
    } else {
      PrintLine("Invalid switch - " + std::string(option));
      return std::nullopt;
    }
    pos = end;
  }
  std::string_view text = tail.substr(std::min(pos, tail.size()));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  line.text = std::string(text);
  if (!line.caseSensitive) line.keys = UpperCase(line.keys);
  return line;
}

// The place of `key` among the keys (from 0), or npos.
std::size_t KeyPlace(const ChoiceLine& line, char key) {
  const std::string_view wanted(&key, 1);
  for (std::size_t i = 0; i < line.keys.size(); ++i) {
    const std::string_view candidate(&line.keys[i], 1);
    if (line.caseSensitive ? candidate == wanted : EqualNoCase(candidate, wanted)) return i;
  }
  return std::string::npos;
}

}  // namespace

void ChoiceCommand(ShellState& state, std::string_view tail) {
  const std::optional<ChoiceLine> line = ParseChoice(tail);
  if (!line) {
    state.errorLevel = FAILED;
    return;
  }
  std::size_t fallback = std::string::npos;
  if (line->timeoutKey) {
    fallback = KeyPlace(*line, *line->timeoutKey);
    if (fallback == std::string::npos) {
      PrintLine("Timeout default not in specified (or default) choices.");
      state.errorLevel = FAILED;
      return;
    }
  }
  std::string prompt = line->text;
  if (line->listKeys) {
    prompt += '[';
    for (std::size_t i = 0; i < line->keys.size(); ++i) prompt += (i == 0 ? "" : ",") + std::string(1, line->keys[i]);
    prompt += "]?";
  }
  const TerminalModes single(0, SingleKeys);
  Print(prompt);
  const bool terminal = isatty(0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(line->timeoutSeconds);
  std::size_t chosen = std::string::npos;
  while (chosen == std::string::npos) {
    int timeoutMs = -1;
    if (line->timeoutKey) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      timeoutMs = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    const int key = ReadKey(0, timeoutMs);
    if (key == INPUT_INTERRUPTED) {
      // Ctrl-C: a running batch file asks whether to end.
      Print("\r\n");
      state.errorLevel = 0;
      return;
    }
    if (key == INPUT_TIMED_OUT || key == INPUT_END) {
      if (fallback == std::string::npos) {
        Print("\r\n");
        state.errorLevel = FAILED;
        return;
      }
      chosen = fallback;
      break;
    }
    const char c = static_cast<char>(key);
    chosen = KeyPlace(*line, c);
    // Any other key beeps; the line ends of piped answers are no keys.
    if (chosen == std::string::npos && (terminal || (c != '\r' && c != '\n'))) {
      WriteAll(state.consoleOut >= 0 ? state.consoleOut : 1, "\a");
    }
  }
  Print(std::string(1, line->keys[chosen]) + "\r\n");
  state.errorLevel = static_cast<int>(chosen) + 1;
}

}  // namespace shell
