// A menu entry that fails stays readable: when a command of AUTOEXE.BAT is not found, cannot
// start or ends on a signal, its message is held on the screen until a key, just before the
// entry's return line X starts the menu again (which clears the screen).
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "shell/shell_state.h"

namespace shell {
namespace {

constexpr std::string_view ENTRY_BATCH = "AUTOEXE.BAT";
constexpr std::string_view MENU_RETURN = "X";
constexpr const char* RETURN_QUESTION = "Press any key to return to the menu";

bool IsEntryBatch(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return EqualNoCase(std::string_view(hostPath).substr(slash == std::string::npos ? 0 : slash + 1), ENTRY_BATCH);
}

}  // namespace

void NoteCommandFailure(ShellState& state) { state.entryFailed = true; }

void NoteProgramSignal(ShellState& state, int signalNumber) {
  // Ctrl-C asks its own question; a closed pipe is no failure to show.
  if (signalNumber == SIGINT || signalNumber == SIGPIPE) return;
  const char* name = strsignal(signalNumber);
  PrintError(name != nullptr ? name : "Signal " + std::to_string(signalNumber));
  NoteCommandFailure(state);
}

void EntryBatchStarted(ShellState& state, const std::string& hostPath) {
  if (IsEntryBatch(hostPath)) state.entryFailed = false;
}

void BeforeBatchCommand(ShellState& state, std::string_view command) {
  if (!state.entryFailed || state.batches.empty() || !IsEntryBatch(state.batches.back().file.HostPath())) return;
  const CommandWord word = SplitCommandWord(command);
  if (!EqualNoCase(word.word, MENU_RETURN) || !Trim(word.tail).empty()) return;
  state.entryFailed = false;
  const int in = ConsoleInput(state);
  if (!isatty(in)) return;
  Print(std::string("\r\n") + RETURN_QUESTION);
  ReadKey(in);
  Print("\r\n");
  interruptPending = 0;  // Ctrl-C answers it as any key does
}

}  // namespace shell
