// A line of a batch file through the interpreter's parser: parameters and variables replaced,
// the label and @ taken off, pipes and redirections split out, each command's word and
// arguments, in both argument modes.
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shell/parser.h"

namespace {

const std::vector<std::string> PARAMETERS = {"BACKUP.BAT", "C:\\UM", "two words", "\"quoted\"", "%1"};

std::optional<std::string> Lookup(std::string_view name) {
  if (shell::EqualNoCase(name, "PATH")) return std::string("C:\\DOS;C:\\UM");
  if (shell::EqualNoCase(name, "PERCENT")) return std::string("%PATH%");
  if (shell::EqualNoCase(name, "EMPTY")) return std::string();
  return std::nullopt;
}

void SplitCommand(std::string_view text) {
  const shell::CommandWord command = shell::SplitCommandWord(text);
  shell::SplitArguments(command.tail);
  shell::SplitArguments(command.tail, true);
  shell::SplitBuiltinArguments(command.builtinTail);
  shell::Trim(command.tail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const shell::BatchLine line = shell::ClassifyLine(input);
  if (line.label) return 0;
  const std::string expanded = shell::ExpandBatchLine(line.text, PARAMETERS, Lookup);
  if (line.text.find('%') == std::string::npos) {
    fuzz::Check(expanded == line.text, "a line without % is not changed by the replacement", expanded);
  }
  const shell::ParsedLine parsed = shell::ParseLine(expanded);
  for (const shell::CommandPart& part : parsed.parts) SplitCommand(part.text);
  // The line as typed at the prompt, without the batch file's replacements.
  for (const shell::CommandPart& part : shell::ParseLine(input).parts) SplitCommand(part.text);
  return 0;
}
