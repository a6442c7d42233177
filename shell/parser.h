// The interpreter's parser: batch parameter and variable replacement, pipes and redirections,
// the command word and its tail, and the splitting of arguments with quotes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// %0-%9 from `parameters` (missing ones are empty), %NAME% from `lookup` (unknown ones are
// empty), %% is %, and a % that opens no variable is dropped, as DOS does in batch files.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::string ExpandBatchLine(std::string_view line, const std::vector<std::string>& parameters,
                            const VariableLookup& lookup);

struct Redirection {
  enum class Kind { Input, Output, Append };
  Kind kind = Kind::Output;
  std::string target;  // without quotes
  bool operator==(const Redirection&) const = default;
};

// One command of a line: its text without the redirections, and the redirections in order.
struct CommandPart {
  std::string text;
  std::vector<Redirection> redirections;
  bool operator==(const CommandPart&) const = default;
};

// The commands of a line separated by | outside quotes, each with its redirections taken out
// (> file, >> file, < file; the target is the next word, quoted or not). A redirection without
// a target sets `missingTarget`.
struct ParsedLine {
  std::vector<CommandPart> parts;
  bool missingTarget = false;
};
ParsedLine ParseLine(std::string_view line);

// A line of a batch file: whether a leading @ hides it, whether it is a label (":NAME"), and
// the rest without leading blanks and without the @.
struct BatchLine {
  bool hidden = false;
  bool label = false;
  std::string text;
};
BatchLine ClassifyLine(std::string_view line);

// The command word and the rest of the line. The word ends at a blank or at one of , ; = /;
// a quoted word ("MY PROG.EXE") loses its quotes. `builtinName` is the word up to its first
// "." or "\" or ":" (so ECHO. CD.. CD\UM name the built-ins), and `builtinTail` the rest of the
// line after that name; `tail` is the rest after the whole word. A word that starts with "/"
// is a host program's full path, up to a blank, and names no built-in.
struct CommandWord {
  std::string word;
  std::string tail;
  std::string builtinName;
  std::string builtinTail;
  bool quoted = false;
};
CommandWord SplitCommandWord(std::string_view line);

// Arguments separated by blanks; a quoted stretch is part of one argument and loses its
// quotes ("A B.TXT" is one argument). With `dosDelimiters`, commas, semicolons and equals signs
// also separate arguments, as for batch parameters, and quotes are kept in the argument.
struct Argument {
  std::string text;
  bool quoted = false;  // some of it was in quotes
  bool operator==(const Argument&) const = default;
};
std::vector<Argument> SplitArguments(std::string_view text, bool dosDelimiters = false);

// The arguments of a built-in: as SplitArguments, and switches split off wherever an unquoted
// "/" starts one ("DIR C:\UM/W" gives "C:\UM" and "/W").
std::vector<Argument> SplitBuiltinArguments(std::string_view text);

// Upper-case ASCII, and comparison without regard to case.
std::string UpperCase(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view tail);
// Without leading and trailing blanks and tabs.
std::string_view Trim(std::string_view text);

}  // namespace shell
