// Lines and batch files: a line's pipes and redirections, the command it names, the stack of
// running batch files read line by line, CALL and chaining, GOTO and SHIFT.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "shell/dos_program.h"
#include "shell/file_access.h"
#include "shell/redirection.h"
#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr std::size_t LABEL_CHARS = 8;  // DOS compares the first eight characters of a label
// How deeply batch files may call one another (or run within a redirected CALL), as DOS's
// memory bounded it: each level holds a frame and, under a redirection, a level of the stack.
constexpr std::size_t MAX_BATCH_NESTING = 200;
constexpr const char* NESTING_MESSAGE = "Insufficient memory: batch files nested too deeply";

// A batch file that cannot be read any more ends batch processing, as DOS does.
void BatchUnreadable(ShellState& state, int error) {
  if (error == platform::err::FILE_NOT_FOUND || error == platform::err::PATH_NOT_FOUND) {
    PrintError("Batch file missing");
  } else {
    PrintError(ErrorMessage(error) + " - " + state.batches.back().parameters.front());
  }
  EndAllBatches(state);
}

// A batch file's end: its caller goes on with ECHO as it had it, as DOS keeps it for each.
void PopBatch(ShellState& state) {
  const bool callerEcho = state.batches.back().callerEcho;
  state.batches.pop_back();
  state.echoOn = state.batches.empty() ? state.echoBeforeBatch : callerEcho;
}


// Ctrl-C while a batch file runs: DOS asks whether to end it; the end of the input ends it.
bool TerminateBatchWanted() { return AskForKey("\r\nTerminate batch job (Y/N)? ", "YN").value_or('Y') == 'Y'; }

void RunBatchLine(ShellState& state, std::string_view raw) {
  const BatchFrame& frame = state.batches.back();
  std::vector<std::string> parameters;
  for (std::size_t i = frame.shift; i < frame.parameters.size() && parameters.size() < 10; ++i) {
    parameters.push_back(frame.parameters[i]);
  }
  const std::string expanded = ExpandBatchLine(
      raw, parameters, [&state](std::string_view name) -> std::optional<std::string> {
        const auto spelled = VariableName(state, name);
        return spelled ? state.env.Get(*spelled) : std::nullopt;
      });
  const BatchLine line = ClassifyLine(expanded);
  if (line.label || Trim(line.text).empty()) return;
  BeforeBatchCommand(state, line.text);
  if (state.echoOn && !line.hidden) ShowCommand(state, line.text);
  RunLine(state, line.text);
}

// The label of a GOTO or of a label line: its first word, at most eight characters, upper case.
std::string LabelKey(std::string_view text) {
  text = Trim(text);
  while (!text.empty() && text.front() == ':') text.remove_prefix(1);
  const std::size_t end = text.find_first_of(" \t,;=");
  return UpperCase(text.substr(0, std::min({end, text.size(), LABEL_CHARS})));
}

// A built-in, a batch file (stacked with CALL) or a program.
void RunNamed(ShellState& state, const CommandWord& word, bool call) {
  if (RunBuiltin(state, word)) return;
  const FoundCommand found = FindCommand(state, word.word);
  switch (found.kind) {
    case FoundCommand::Kind::None:
      // As under DOS, ERRORLEVEL stays what the last program left.
      PrintError("Bad command or file name");
      NoteCommandFailure(state);
      break;
    case FoundCommand::Kind::Batch:
      StartBatch(state, found.hostPath, word.word, word.tail, call);
      break;
    case FoundCommand::Kind::Program:
      RunProgram(state, found.hostPath, word.tail);
      break;
    case FoundCommand::Kind::DosProgram:
      RunDosProgram(state, found.hostPath, word.tail);
      break;
  }
}

}  // namespace

void ShowCommand(const ShellState& state, std::string_view command) {
  Print("\r\n" + PromptText(state) + std::string(command) + "\r\n");
}

bool BatchInterrupted(ShellState& state) {
  if (!interruptPending || state.batches.empty()) return false;
  interruptPending = 0;
  if (!TerminateBatchWanted()) return false;
  EndAllBatches(state);
  return true;
}

void EndAllBatches(ShellState& state) {
  if (state.batches.empty()) return;
  // A FOR that runs a batch file ends with it, whatever value comes next.
  if (state.forDepth > 0) state.forEnded = true;
  state.batches.clear();
  state.echoOn = state.echoBeforeBatch;
}

void RunCommandLine(ShellState& state, std::string_view line) {
  const BatchLine classified = ClassifyLine(line);
  if (classified.label) return;
  RunLine(state, classified.text);
  RunBatches(state, 0);
}

void RunLine(ShellState& state, std::string_view line) {
  state.clearedScreen = false;
  // REM takes its line as it stands: no redirection happens.
  if (const CommandWord word = SplitCommandWord(line); NamesBuiltin(word, "REM")) {
    if (Trim(word.builtinTail) == "/?") PrintUsage("REM");
    return;
  }
  const ParsedLine parsed = ParseLine(line);
  if (parsed.missingTarget) {
    PrintError("Syntax error");
    return;
  }
  // DOS pipes through temporary files: each command's output is the next one's input.
  int pipeIn = -1;
  for (std::size_t i = 0; i < parsed.parts.size() && !state.exitRequested; ++i) {
    const CommandPart& part = parsed.parts[i];
    const bool last = i + 1 == parsed.parts.size();
    int pipeOut = -1;
    bool opened = true;
    {
      StreamScope scope(state);
      if (pipeIn >= 0) opened = scope.Use(0, pipeIn);
      if (opened && !last) {
        pipeOut = MakePipeFile();
        if (pipeOut < 0) {
          PrintError("Intermediate file error during pipe");
          opened = false;
        } else {
          opened = scope.Use(1, pipeOut);
        }
      }
      for (std::size_t r = 0; opened && r < part.redirections.size(); ++r) opened = scope.Redirect(part.redirections[r]);
      if (opened) {
        const bool redirected = pipeIn >= 0 || !last || !part.redirections.empty();
        if (redirected) ++state.redirectionDepth;
        try {
          Execute(state, part.text);
        } catch (const platform::DosError& error) {
          // A failure no command reported for itself: the platform's report, and on.
          PrintError("Error " + std::to_string(error.number) + " at pgm-ctr: " + std::to_string(error.where));
        }
        if (redirected) --state.redirectionDepth;
      }
    }
    if (pipeIn >= 0) close(pipeIn);
    pipeIn = pipeOut;
    if (!opened) break;
    if (pipeIn >= 0) lseek(pipeIn, 0, SEEK_SET);
  }
  if (pipeIn >= 0) close(pipeIn);
}

void Execute(ShellState& state, std::string_view command) {
  const CommandWord word = SplitCommandWord(command);
  if (word.word.empty() && !word.quoted) return;
  // A drive letter and a colon alone switch drives.
  if (!word.quoted && word.word.size() == 2 && word.word[1] == ':' && std::isalpha(static_cast<unsigned char>(word.word[0]))) {
    try {
      state.dos->ChangeDrive(word.word[0]);
    } catch (const platform::DosError&) {
      PrintLine(INVALID_DRIVE_MESSAGE);
    }
    return;
  }
  RunNamed(state, word, false);
}

void StartBatch(ShellState& state, const std::string& hostPath, const std::string& name,
                std::string_view arguments, bool call) {
  EntryBatchStarted(state, hostPath);
  BatchFrame frame{.file = BatchFile(hostPath), .parameters = {}};
  frame.parameters.push_back(name);
  for (Argument& argument : SplitArguments(arguments, true)) frame.parameters.push_back(std::move(argument.text));
  if (state.batches.empty()) state.echoBeforeBatch = state.echoOn;
  // Without CALL the named file takes the running one's place; a CALL on the running file's
  // last line does the same, since nothing would follow its return: the menu cycle runs in
  // constant memory however often it goes round. Within FOR the line goes on after the CALL.
  const bool inFor = state.forDepth > 0;
  const bool replace = !state.batches.empty() && (!call || (!inFor && state.batches.back().file.RestIsBlank(state.batches.back().offset)));
  // Under a redirection, and for each value of FOR, the batch file runs now, so that the
  // redirection covers it and the next value comes after it.
  const bool runNow = state.redirectionDepth > 0 || (inFor && call);
  if (std::max(state.batches.size() + (replace ? 0 : 1), state.batchRuns + (runNow ? 1 : 0)) > MAX_BATCH_NESTING) {
    PrintError(NESTING_MESSAGE);
    EndAllBatches(state);
    return;
  }
  if (!call && inFor && state.batches.size() == state.forBatches) state.forEnded = true;
  // A file that takes another's place returns to that one's caller.
  frame.callerEcho = replace ? state.batches.back().callerEcho : state.echoOn;
  if (replace) {
    state.batches.back() = std::move(frame);
  } else {
    state.batches.push_back(std::move(frame));
  }
  if (runNow) {
    ++state.batchRuns;
    RunBatches(state, state.batches.size() - 1);
    --state.batchRuns;
  }
}

void RunBatches(ShellState& state, std::size_t depth) {
  std::string raw;
  while (!state.exitRequested && state.batches.size() > depth) {
    if (BatchInterrupted(state)) break;
    BatchFrame& frame = state.batches.back();
    int error = 0;
    switch (frame.file.ReadLine(frame.offset, raw, error)) {
      case BatchFile::Read::End:
        PopBatch(state);
        break;
      case BatchFile::Read::Unreadable:
        BatchUnreadable(state, error);
        break;
      case BatchFile::Read::Line:
        RunBatchLine(state, raw);
        break;
    }
  }
  if (state.exitRequested) EndAllBatches(state);
}

void CallCommand(ShellState& state, std::string_view tail) {
  const CommandWord word = SplitCommandWord(tail);
  if (word.word.empty() && !word.quoted) return;
  RunNamed(state, word, true);
}

void GotoCommand(ShellState& state, std::string_view tail) {
  if (state.batches.empty()) return;
  const std::string wanted = LabelKey(tail);
  if (wanted.empty()) return;
  BatchFrame& frame = state.batches.back();
  std::uint64_t offset = 0;
  std::string line;
  // The file as it is now, walked from its start.
  int error = 0;
  for (BatchFile::Read read = frame.file.ReadLine(offset, line, error);; read = frame.file.ReadNextLine(offset, line)) {
    if (read == BatchFile::Read::Unreadable) {
      BatchUnreadable(state, error);
      return;
    }
    if (read == BatchFile::Read::End) break;
    const BatchLine classified = ClassifyLine(line);
    if (classified.label && LabelKey(classified.text) == wanted) {
      frame.offset = offset;
      if (state.forDepth > 0 && state.batches.size() == state.forBatches) state.forEnded = true;
      return;
    }
  }
  PrintError("Label not found");
  EndAllBatches(state);
}

void ShiftCommand(ShellState& state) {
  if (!state.batches.empty()) ++state.batches.back().shift;
}

}  // namespace shell
