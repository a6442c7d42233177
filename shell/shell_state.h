// The interpreter's state, one plain struct for the whole program, and the routines the
// interpreter's parts call on each other.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos/child_process.h"
#include "platform/dos/dos.h"
#include "platform/environment.h"
#include "shell/batch_file.h"
#include "shell/parser.h"

namespace platform {
struct TerminalDescription;
}

namespace shell {

// A batch file being run: DOS reads it line by line from where it left off, so the file may
// change between lines (the menu program rewrites AUTOEXE.BAT while X.BAT runs).
struct BatchFrame {
  BatchFile file;
  std::vector<std::string> parameters;  // %0 and the arguments, as typed
  std::size_t shift = 0;                // SHIFT moves %0-%9 along the parameters
  std::uint64_t offset = 0;             // where the next line starts
  bool callerEcho = true;               // ECHO as its caller had it, back when it ends
};

// The terminal as the interpreter found it, given back to it after every child.
struct TerminalState {
  int fd = -1;  // a descriptor of the terminal, -1 when there is none
  termios saved{};
  // TerminalModes::Changes() when RestoreTerminal last found or set the saved modes; none
  // before and after a child (which may have changed them).
  std::optional<std::uint64_t> asSavedAt;
};


struct ShellState {
  std::unique_ptr<platform::Dos> dos;
  // The DOS environment: SET's variables, PATH (DOS folders), PROMPT, COMSPEC.
  platform::Environment env;
  // The names in env that are not in upper case: only the host's can be (SET makes upper case
  // names), so a lookup without regard to case need not walk the whole environment.
  std::vector<std::string> otherCaseNames;
  std::optional<std::string> hostSearchPath;  // the host's PATH, for host programs and children
  std::string selfPath;                       // this program: COMSPEC of every child
  std::string directoryFile;                  // where children leave their directories
  int directoryFd = -1;                       // that file, open from its making to the end
  // What children's starts do to their signals, read once this program's are set (nullopt:
  // read before each child).
  std::optional<platform::ChildSignals> childSignals;
  mode_t fileMask = 022;                      // the host's umask, for copied files

  bool echoOn = true;
  bool echoBeforeBatch = true;
  std::vector<BatchFrame> batches;  // the running batch files; back() is the one that runs
  std::size_t batchRuns = 0;        // batch files running within a command (a redirection, FOR)
  bool clearedScreen = false;       // CLS was the last command: no blank line before the prompt
  bool exitRequested = false;
  int errorLevel = 0;
  int redirectionDepth = 0;  // > 0 while a redirection or pipe is in force
  int forDepth = 0;          // > 0 while FOR runs its command
  std::size_t forBatches = 0;  // the number of running batch files when FOR began
  bool forEnded = false;       // GOTO, or a batch file named without CALL, in FOR's own batch file ended it

  bool entryFailed = false;  // a command of the running AUTOEXE.BAT was not found or failed to run

  TerminalState terminal;
  // The lines typed at the prompt, oldest first, and the file that keeps them between runs.
  std::vector<std::string> history;
  std::string historyFile;
  std::shared_ptr<const platform::TerminalDescription> terminalDescription;  // read at the first prompt
  // The original standard input and output, for CON while they are redirected.
  int consoleIn = -1;
  int consoleOut = -1;
};

// The Ctrl-C flag: set by the SIGINT handler (boot.cpp) and by a child that Ctrl-C ended.
extern volatile sig_atomic_t interruptPending;

// ---- Output (commands.cpp) ----
// Writes all of `text` to `fd`, through the terminal filter (terminal_filter.h) when `fd` is a
// terminal; false when it cannot.
bool WriteAll(int fd, std::string_view text);
// Standard output was moved (a redirection, or its end): the next write asks again whether
// it is a terminal. Standard output and error are asked once otherwise: only a redirection
// of this program's changes what they are.
void StandardOutputMoved();
void Print(std::string_view text);              // standard output, as it is redirected
void PrintLine(std::string_view text);          // with CR LF
void PrintError(std::string_view text);         // standard error, with CR LF
// The name of the variable `name` as the environment spells it (DOS matches names without
// regard to case); nullopt when there is none.
std::optional<std::string> VariableName(const ShellState& state, std::string_view name);
// The prompt as PROMPT (default $P$G) makes it.
std::string PromptText(const ShellState& state);

// ---- Input (console_input.cpp) ----
// The terminal on `fd` as `change` makes it while the scope lasts; nothing when `fd` is no
// terminal.
class TerminalModes {
 public:
  TerminalModes(int fd, void (*change)(termios&));
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;
  bool Terminal() const { return terminal_; }
  // How many scopes have changed the modes so far in this program.
  static std::uint64_t Changes();

 private:
  int fd_;
  termios saved_;  // before terminal_, which fills it
  bool terminal_;
};
// Ctrl-Z as a character, not the host's suspend key: typed text ends at it, as under DOS.
void CtrlZAsText(termios& modes);
// Single keys: no line editing, no echo, Ctrl-Z a key like the others. A question holds these
// modes from before it shows, so that a key typed at once is neither echoed nor held back.
void SingleKeys(termios& modes);
inline constexpr ssize_t INPUT_INTERRUPTED = -1;  // Ctrl-C came first or meanwhile
inline constexpr ssize_t INPUT_TIMED_OUT = -2;
inline constexpr int INPUT_END = -3;              // ReadKey: the input has ended
// Reads `fd`, waiting at most `timeoutMs` (-1: as long as it takes); 0 at its end,
// INPUT_INTERRUPTED after Ctrl-C (interruptPending is set), INPUT_TIMED_OUT.
ssize_t ReadInputFrom(int fd, char* buffer, std::size_t size, int timeoutMs = -1);
// Reads standard input, as ReadInputFrom without a time-out.
ssize_t ReadInput(char* buffer, std::size_t size);
// One key from `fd` (0-255, the first byte of its sequence), the terminal in single-key mode
// meanwhile; INPUT_END, INPUT_INTERRUPTED or INPUT_TIMED_OUT.
int ReadKey(int fd, int timeoutMs = -1);
// Waits for one key on standard input.
void WaitForKey();
// Reads a line of standard input for a question (Y/N); nullopt at the end of the input.
std::optional<std::string> ReadAnswer();
// Asks `question` until one of `answers` (upper-case letters) is typed, and gives it in upper
// case: on a terminal the key alone answers, without Enter (any other key asks again); piped
// or redirected input answers with the first letter of a line. nullopt at the end of the input.
std::optional<char> AskForKey(std::string_view question, std::string_view answers);
// The keyboard: the original standard input, whatever the command's input is.
int ConsoleInput(const ShellState& state);
// F6 as terminals send it: typed text ends at it as at a Ctrl-Z, as under DOS.
inline constexpr std::string_view F6_SEQUENCE = "\x1b[17~";
// Copies what is typed at CON into `out` up to a Ctrl-Z or the end of the input, line ends
// as CR LF; on a terminal, F6 ends it too. 0 or the host errno (EINTR after Ctrl-C).
int CopyFromConsole(const ShellState& state, int out);

// ---- A failing menu entry (entry_failure.cpp) ----
// A command was not found or could not be started.
void NoteCommandFailure(ShellState& state);
// A host program ended on a signal: its name is shown (not for Ctrl-C, which asks its own
// question, nor for a closed pipe), and it counts as a failure.
void NoteProgramSignal(ShellState& state, int signalNumber);
// A batch file starts: AUTOEXE.BAT, a menu entry's, starts without failures.
void EntryBatchStarted(ShellState& state, const std::string& hostPath);
// Before a batch file's command: where AUTOEXE.BAT is to run its X after a failure, the user
// reads the message first ("Press any key to return to the menu"), on a terminal.
void BeforeBatchCommand(ShellState& state, std::string_view command);

// ---- The prompt (prompt_line.cpp, prompt_history.cpp, name_completion.cpp) ----
enum class PromptRead { Line, Interrupted, End };
// A line typed at the prompt (`prompt` was printed just before): edited on a terminal, read
// byte by byte from anything else.
PromptRead ReadPromptLine(ShellState& state, std::string_view prompt, std::string& line);
// The history file of the user's data folder, read into the history.
void LoadHistory(ShellState& state, const platform::Environment& host);
// A line typed at the prompt joins the history, in memory and in its file.
void RememberLine(ShellState& state, const std::string& line);
// The names of files and folders a word of a command line may complete to, whole words in
// name order: the folder as typed, then the name as the host spells it.
std::vector<std::string> CompleteName(const ShellState& state, std::string_view word);

// Puts the saved terminal modes back (after a child, before the interpreter prints).
void RestoreTerminal(ShellState& state);
// Before a child: the saved modes, looked at only where something may have changed them since
// RestoreTerminal last did (a scope of TerminalModes, a child): the interpreter's own changes
// are scoped, so in a batch file's run of programs the look after each child serves the next.
void TerminalForChild(ShellState& state);

// Ctrl-C while a child runs is the child's: the terminal sends it to the child and to the
// interpreter, whose handler only notes it. A child's end puts the note back as it was before
// the child, set when Ctrl-C ended the child (a running batch file then asks whether to go
// on), so that a program that answers Ctrl-C itself ends no batch file (boot.cpp).
class ChildInterrupts {
 public:
  ChildInterrupts() : before_(interruptPending) {}
  void Ended(int waitStatus) const;

 private:
  sig_atomic_t before_;
};

// ---- Lines and batch files (batch.cpp) ----
// Runs one line typed at the prompt or given with /C, and the batch files it starts.
void RunCommandLine(ShellState& state, std::string_view line);
// Runs the line of a batch file or of the prompt: pipes, redirections, the command.
void RunLine(ShellState& state, std::string_view line);
// One command without pipes or redirections.
void Execute(ShellState& state, std::string_view command);
// A batch file named as a command: CALL stacks it (or replaces a caller whose last line the
// CALL is), naming it without CALL goes on in it instead of the running one.
void StartBatch(ShellState& state, const std::string& hostPath, const std::string& name,
                std::string_view arguments, bool call);
// Runs batch lines until the stack is back at `depth` entries (or EXIT).
void RunBatches(ShellState& state, std::size_t depth);
// Ends every running batch file; the prompt comes next.
void EndAllBatches(ShellState& state);
// After Ctrl-C while batch files run: asks whether to end them, as DOS does; true when they
// have ended.
bool BatchInterrupted(ShellState& state);
// CALL: a batch file stacked (see StartBatch), anything else run as a command.
void CallCommand(ShellState& state, std::string_view tail);
// GOTO: the running batch file goes on after the label; no such label ends batch processing.
void GotoCommand(ShellState& state, std::string_view tail);
void ShiftCommand(ShellState& state);
// A command as ECHO ON shows it before running it: a blank line, the prompt, the command.
void ShowCommand(const ShellState& state, std::string_view command);
// FOR %V IN (set) DO command (for_command.cpp).
void ForCommand(ShellState& state, std::string_view tail);

// ---- Built-in commands (commands.cpp, copy_command.cpp, file_commands.cpp, dir_command.cpp) ----
// Runs a built-in; false when `word` names none.
bool RunBuiltin(ShellState& state, const CommandWord& word);
// Whether the command word names the built-in `name` (ECHO, ECHO., CD\UM; not ECHO.EXE).
bool NamesBuiltin(const CommandWord& word, std::string_view name);
void CopyCommand(ShellState& state, std::string_view tail);
void DeleteCommand(ShellState& state, std::string_view tail);
void RenameCommand(ShellState& state, std::string_view tail);
void MakeDirectoryCommand(ShellState& state, std::string_view tail);
void RemoveDirectoryCommand(ShellState& state, std::string_view tail);
void DirCommand(ShellState& state, std::string_view tail);
void TypeCommand(ShellState& state, std::string_view tail);

// ---- Text filters and questions (text_commands.cpp, choice_command.cpp) ----
void MoreCommand(ShellState& state, std::string_view tail);
void FindTextCommand(ShellState& state, std::string_view tail);  // FIND
void SortCommand(ShellState& state, std::string_view tail);
void ChoiceCommand(ShellState& state, std::string_view tail);

// ---- Help (help_texts.cpp) ----
// The usage of a built-in command (any of its names); false when there is none.
bool PrintUsage(std::string_view command);
void HelpCommand(ShellState& state, std::string_view tail);

// ---- Information (info_commands.cpp) ----
std::string VersionText();
std::string DayDateText(const platform::LocalTime& t);  // "Thu 12-24-2026"
std::string ClockText(const platform::LocalTime& t);    // "16:05:09.27", 24-hour
void VerCommand(ShellState& state, std::string_view tail);
void VolCommand(ShellState& state, std::string_view tail);
// The date and time of the host's clock; a new one typed is refused, Enter keeps it.
void DateCommand(ShellState& state, std::string_view tail);
void TimeCommand(ShellState& state, std::string_view tail);

// ---- Programs (program_lookup.cpp) ----
struct FoundCommand {
  enum class Kind { None, Batch, Program, DosProgram };
  Kind kind = Kind::None;
  std::string hostPath;
};
// The command word looked for in the current directory, the DOS PATH and the host's PATH.
FoundCommand FindCommand(ShellState& state, std::string_view word);
// Runs a host program with the arguments as DOS splits them, waits for it and goes on in the
// directories it left behind.
void RunProgram(ShellState& state, const std::string& hostPath, std::string_view tail);
// The arguments for a host program: names of existing files and folders as host paths.
std::vector<std::string> HostArguments(const ShellState& state, std::string_view tail);
// The environment of a child: the DOS environment with the host's PATH and the directory
// handover; the directories handed to it in `given` (DirectoriesText's form) where asked.
std::vector<std::string> ChildEnvironment(const ShellState& state, std::string* given = nullptr);

// ---- DOS paths for the commands (file_access.cpp; the file commands' helpers are in file_access.h) ----
// What the commands say of a drive letter that names no drive.
inline constexpr const char* INVALID_DRIVE_MESSAGE = "Invalid drive";
// The DOS message for a run-time error of a file command.
std::string ErrorMessage(int number);
// True when the last name of a DOS path, without its extension, is `device` (NUL, CON, PRN,
// AUX, COM1-4, LPT1-3).
bool IsDeviceName(std::string_view dosPath, std::string_view device);

}  // namespace shell
