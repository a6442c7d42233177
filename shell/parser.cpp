// The interpreter's parser: replacement of %0-%9 and %NAME%, pipes and redirections, the
// command word, and arguments with quotes.
#include "shell/parser.h"

namespace shell {
namespace {

// Takes one line of text apart in separate steps: percent replacement, pipes and redirections,
// batch line marks, the command word, then the arguments. The steps share no state; each scans its
// own input from left to right. ParseLine keeps quotes in a command's text because
// SplitCommandWord and the argument splitters still need them to see which blanks belong to a
// word. An unclosed quote is no error and runs to the end of the text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDosDelimiter(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The target word of a redirection from `pos`: blanks skipped, then a quoted stretch or the
// text up to a blank or another redirection or pipe character. `pos` ends after it.
std::string TargetWord(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  std::string word;
  bool inQuotes = false;
  while (pos < line.size()) {
    const char c = line[pos];
    // Quotes may open and close within the word, so "A B".TXT gives A B.TXT.
    if (c == '"') {
      inQuotes = !inQuotes;
      ++pos;
      continue;
    }
    // The stopping character stays unread, so in ">A>B" ParseLine meets the second > itself.
    if (!inQuotes && (IsBlank(c) || c == '<' || c == '>' || c == '|')) break;
    word += c;
    ++pos;
  }
  return word;
}

}  // namespace

// A single pass: replaced text is not scanned again, so a % inside a parameter or value stays as
// it is. Quotes do not stop replacement.
std::string ExpandBatchLine(std::string_view line, const std::vector<std::string>& parameters,
                            const VariableLookup& lookup) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone % at the end is dropped
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Digits come before names: "%1ST%" is parameter 1, then "ST", and the last % is dropped.
    if (IsDigit(next)) {
      const auto n = static_cast<std::size_t>(next - '0');
      if (n < parameters.size()) out += parameters[n];
      ++i;
      continue;
    }
    const std::size_t close = line.find('%', i + 1);
    if (close == std::string_view::npos) continue;  // no variable: the % is dropped
    // The name has at least one character here, since %% was handled above.
    const std::string_view name = line.substr(i + 1, close - i - 1);
    if (const auto value = lookup(name)) out += *value;
    // Steps onto the closing %, which the loop then passes; otherwise it would open another
    // variable.
    i = close;
  }
  return out;
}

// "TYPE A|SORT >B" gives "TYPE A" and "SORT ", the second with an output redirection to B. There
// is always at least one part, and it is empty for an empty line or after a final |.
ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  CommandPart part;
  bool inQuotes = false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (c == '"') {
      inQuotes = !inQuotes;
      part.text += c;
      ++pos;
      continue;
    }
    if (inQuotes) {
      part.text += c;
      ++pos;
      continue;
    }
    if (c == '|') {
      parsed.parts.push_back(std::move(part));
      // A moved-from part has unspecified contents, so the next command starts from a fresh one.
      part = CommandPart{};
      ++pos;
      continue;
    }
    if (c == '>' || c == '<') {
      Redirection redirection;
      if (c == '<') {
        redirection.kind = Redirection::Kind::Input;
        ++pos;
      } else if (pos + 1 < line.size() && line[pos + 1] == '>') {
        redirection.kind = Redirection::Kind::Append;
        // Both characters are passed; a > left over would end the target word at once and leave it
        // empty.
        pos += 2;
      } else {
        redirection.kind = Redirection::Kind::Output;
        ++pos;
      }
      redirection.target = TargetWord(line, pos);
      // A target of "" counts as missing too, and the redirection is still recorded.
      if (redirection.target.empty()) parsed.missingTarget = true;
      part.redirections.push_back(std::move(redirection));
      continue;
    }
    part.text += c;
    ++pos;
  }
  parsed.parts.push_back(std::move(part));
  return parsed;
}

// Only one @ is taken off: "@@ECHO" is hidden and keeps "@ECHO" as its text.
BatchLine ClassifyLine(std::string_view line) {
  BatchLine classified;
  std::size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos < line.size() && line[pos] == '@') {
    classified.hidden = true;
    ++pos;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  }
  classified.label = pos < line.size() && line[pos] == ':';
  classified.text = std::string(line.substr(pos));
  return classified;
}

CommandWord SplitCommandWord(std::string_view line) {
  CommandWord result;
  std::size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  const std::size_t start = pos;
  if (pos < line.size() && line[pos] == '"') {
    result.quoted = true;
    const std::size_t close = line.find('"', pos + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    result.word = std::string(line.substr(pos + 1, end - pos - 1));
    pos = close == std::string_view::npos ? line.size() : close + 1;
    result.tail = std::string(line.substr(pos));
    // builtinName stays empty, so a quoted word names no built-in.
    result.builtinTail = result.tail;
    return result;
  }
  // A host program by its full host path ("/usr/bin/find"): the word goes to the next blank.
  const bool hostPath = pos < line.size() && line[pos] == '/';
  while (pos < line.size() && !IsBlank(line[pos]) &&
         (hostPath || (line[pos] != ',' && line[pos] != ';' && line[pos] != '=' && line[pos] != '/' && line[pos] != '"'))) {
    ++pos;
  }
  result.word = std::string(line.substr(start, pos - start));
  result.tail = std::string(line.substr(pos));
  if (hostPath) {
    result.builtinTail = result.tail;
    return result;
  }
  const std::size_t nameEnd = result.word.find_first_of(".\\:");
  const std::size_t nameLength = nameEnd == std::string::npos ? result.word.size() : nameEnd;
  result.builtinName = result.word.substr(0, nameLength);
  // Counted from the line, not the word: "CD\UM /X" gives the name "CD" and the tail "\UM /X",
  // while `tail` is " /X".
  result.builtinTail = std::string(line.substr(start + nameLength));
  return result;
}

std::vector<Argument> SplitArguments(std::string_view text, bool dosDelimiters) {
  std::vector<Argument> arguments;
  Argument current;
  bool inArgument = false;
  bool inQuotes = false;
  for (const char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      // A quote alone starts an argument, so "" yields an empty one marked quoted.
      inArgument = true;
      current.quoted = true;
      if (dosDelimiters) current.text += c;
      continue;
    }
    const bool separator = !inQuotes && (dosDelimiters ? IsDosDelimiter(c) : IsBlank(c));
    if (separator) {
      // Runs of separators make no empty arguments: "A,,B" gives two with dosDelimiters.
      if (inArgument) arguments.push_back(std::move(current));
      current = Argument{};
      inArgument = false;
      continue;
    }
    current.text += c;
    inArgument = true;
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::vector<Argument> SplitBuiltinArguments(std::string_view text) {
  std::vector<Argument> arguments;
  Argument current;
  bool inArgument = false;
  bool inQuotes = false;
  auto finish = [&] {
    if (inArgument) arguments.push_back(std::move(current));
    current = Argument{};
    inArgument = false;
  };
  for (const char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      inArgument = true;
      current.quoted = true;
      continue;
    }
    if (!inQuotes && IsBlank(c)) {
      finish();
      continue;
    }
    // A slash that starts an argument does not split it, so "/W/P" gives "/W" and "/P".
    if (!inQuotes && c == '/' && inArgument) finish();
    current.text += c;
    inArgument = true;
  }
  finish();
  return arguments;
}

// Bytes outside a-z, UTF-8 ones included, stay unchanged whatever the locale.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a longer tail.
  return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// The result points into the caller's characters, which must outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace shell
