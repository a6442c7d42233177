// The one-screen usage of each built-in command, shown by "command /?" and "HELP command", and
// HELP's list of the commands.
#include <algorithm>

#include "shell/shell_state.h"

namespace shell {
namespace {

// Keeps a constant table of help rows and prints from it, either one row in full or a digest of
// all of them. Find turns a typed name into its row, or null when no row carries that name.
// PrintUsage builds on Find and hands the null on as false, so its caller decides what to say
// about an unknown name. HelpCommand picks between the two forms by whether its tail holds an
// argument. The rows are string literals that live as long as the program, so the views and
// pointers taken from them stay valid, and nothing here changes shared state.
struct HelpEntry {
  // Exactly one blank goes between two names: Find cuts at each blank, so a second one in a row
  // would make an empty name.
  const char* names;  // the command's names, separated by blanks: the first is the one listed
  // Serves twice: beside the name in HELP's list and as the heading above the usage, so it has to
  // read well in both places.
  const char* summary;
  // Lines are parted by \n and the last one needs none; \n\n gives an empty line between
  // paragraphs.
  const char* usage;
};

// The order of the rows is the order of HELP's list, which nothing sorts, so a new row goes in at
// its alphabetical place. Find stops at the first match: a name repeated in a later row would
// never be reached.
const HelpEntry HELP[] = {
    {"CALL", "Runs a batch file from another one and comes back.",
     "CALL [drive:][path]name [parameters]\n\n"
     "  parameters  what the batch file gets as %1 to %9\n\n"
     "A batch file named without CALL takes the place of the running one."},
    {"CD CHDIR", "Shows or changes the current directory.",
     "CD [drive:][path]\nCD [..]\nCHDIR [drive:][path]\n\n"
     "  ..  the parent directory\n\n"
     "CD drive: shows that drive's current directory; CD alone, the current drive's."},
    {"CHOICE", "Waits for one of a set of keys and sets ERRORLEVEL to its place.",
     "CHOICE [/C[:]keys] [/N] [/S] [/T[:]c,nn] [text]\n\n"
     "  /C[:]keys   the keys allowed (Y and N unless given)\n"
     "  /N          does not show the keys and ? after the text\n"
     "  /S          keys in their case: a and A are different keys\n"
     "  /T[:]c,nn   takes key c after nn seconds (0 to 99)\n"
     "  text        the question shown\n\n"
     "ERRORLEVEL is 1 for the first key, 2 for the second, and so on;\n"
     "255 when there is no answer."},
    {"CLS", "Clears the screen.", "CLS"},
    {"COPY", "Copies files, or joins them into one.",
     "COPY [/A | /B] source [/A | /B] [+ source [/A | /B] [+ ...]] [target [/A | /B]]\n\n"
     "  source  the file or files to copy (wildcards allowed), or a device: CON, NUL\n"
     "  /A      text: up to the first Ctrl-Z; a target gets a Ctrl-Z at its end\n"
     "  /B      binary: all of the file, nothing added\n"
     "  target  a folder, a file name or a wildcard name; CON shows, NUL discards\n\n"
     "Sources joined with + (or several files onto one file) are joined as text\n"
     "unless /B is given; without a target they are joined into the first source.\n"
     "COPY CON name makes a file of what is typed up to Ctrl-Z."},
    {"DATE", "Shows the date.",
     "DATE [mm-dd-yy]\n\n"
     "Shows the date and asks for a new one; Enter keeps it. The date is the host's\n"
     "clock, which Quorra does not change: a new date is refused."},
    {"DEL ERASE", "Deletes files.",
     "DEL [drive:][path]name\nERASE [drive:][path]name\n\n"
     "  name  the file or files to delete (wildcards allowed)\n\n"
     "DEL *.* and DEL folder ask before they delete all of a folder's files."},
    {"DIR", "Lists the files and folders of a folder.",
     "DIR [drive:][path][name] [/P] [/W] [/B]\n\n"
     "  /P  stops after each screenful\n"
     "  /W  wide: names only, five to a line\n"
     "  /B  bare: one name to a line, nothing else"},
    {"ECHO", "Shows a message, or turns the showing of batch lines on or off.",
     "ECHO [ON | OFF]\nECHO [message]\nECHO.\n\n"
     "ECHO alone shows whether it is on; ECHO. shows an empty line."},
    {"EXIT", "Ends the command interpreter.", "EXIT"},
    {"FIND", "Shows the lines of files or of the input that hold a text.",
     "FIND [/V] [/C] [/N] [/I] \"text\" [[drive:][path]name ...]\n\n"
     "  /V    the lines without the text\n"
     "  /C    only the number of such lines\n"
     "  /N    each line with its number\n"
     "  /I    without regard to case\n"
     "  text  what to look for, in quotes\n\n"
     "Without a name FIND reads its input: TYPE A.TXT | FIND \"x\".\n"
     "ERRORLEVEL: 0 found, 1 not found, 2 an error."},
    {"FOR", "Runs a command for each of a set of words or files.",
     "FOR %%variable IN (set) DO command      in a batch file\n"
     "FOR %variable IN (set) DO command       at the prompt\n\n"
     "  variable  one letter, replaced in the command by each member of the set\n"
     "  set       words and wildcard names: (*.TXT A.BAT); a wildcard stands for\n"
     "            the names of the files it matches\n\n"
     "FOR cannot be nested."},
    {"GOTO", "Goes on in a batch file after a label.",
     "GOTO label\n\n  label  a line of the batch file that starts with : and the label"},
    {"HELP", "Lists the commands, or shows how one is used.",
     "HELP [command]\ncommand /?\n\n"
     "Other names run programs and batch files, looked for in the current directory,\n"
     "then in PATH's folders, then in the host's PATH. A host program whose name is a\n"
     "DOS command runs by its full host path: /usr/bin/find. A .COM or .EXE that is\n"
     "no host program is a DOS program: it runs in DOSBox's window on a desktop\n"
     "(QUORRA_DOSBOX_VIDEO=none: without a screen, its output shown at its end)."},
    {"IF", "Runs a command in a batch file when a condition holds.",
     "IF [NOT] ERRORLEVEL number command\nIF [NOT] text1==text2 command\n"
     "IF [NOT] EXIST name command\n\n"
     "  ERRORLEVEL number  the last program's exit code is number or more\n"
     "  text1==text2       the two texts are the same, case included\n"
     "  EXIST name         the file is there (folder\\NUL: the folder is)"},
    {"MD MKDIR", "Makes a folder.", "MD [drive:]path\nMKDIR [drive:]path"},
    {"MORE", "Shows its input or files a screenful at a time.",
     "MORE < [drive:][path]name\ncommand | MORE\nMORE [drive:][path]name\n\n"
     "After each screenful \"-- More --\" waits for a key."},
    {"PATH", "Shows or sets the folders where programs are looked for.",
     "PATH [[drive:]path[;...]]\nPATH ;\n\n"
     "PATH ; clears it; PATH alone shows it. The host's PATH is looked in after it."},
    {"PAUSE", "Waits for a key.", "PAUSE\n\nShows \"Press any key to continue . . .\"."},
    {"PROMPT", "Sets the prompt.",
     "PROMPT [text]\n\n"
     "  $P  current drive and path     $G  >     $L  <     $B  |     $Q  =\n"
     "  $N  current drive              $D  date  $T  time  $V  version\n"
     "  $_  a new line                 $$  $     $E  Escape   $H  Backspace\n\n"
     "PROMPT alone gives $P$G."},
    {"RD RMDIR", "Removes an empty folder.", "RD [drive:]path\nRMDIR [drive:]path"},
    {"REM", "A remark in a batch file: the line is not run.", "REM [remark]"},
    {"REN RENAME", "Renames files.",
     "REN [drive:][path]name newname\nRENAME [drive:][path]name newname\n\n"
     "Wildcards rename many files: REN *.TXT *.BAK. The new name has no folder."},
    {"SET", "Shows, sets or removes environment variables.",
     "SET [name=[text]]\n\n"
     "SET alone shows them all; SET name= removes one. A batch file reads one as %name%."},
    {"SHIFT", "Moves a batch file's parameters down by one: %1 becomes %0.", "SHIFT"},
    {"SORT", "Sorts its input, line by line.",
     "SORT [/R] [/+n] [drive:][path]name\nSORT [/R] [/+n] < [drive:][path]name\ncommand | SORT [/R] [/+n]\n\n"
     "  /R   in reverse order\n"
     "  /+n  from column n of each line\n\n"
     "Lines are compared without regard to case."},
    {"TIME", "Shows the time.",
     "TIME [hh[:mm[:ss[.cc]]][a|p]]\n\n"
     "Shows the time and asks for a new one; Enter keeps it. The time is the host's\n"
     "clock, which Quorra does not change: a new time is refused."},
    {"TYPE", "Shows a text file.",
     "TYPE [drive:][path]name\n\nThe text ends at a Ctrl-Z. TYPE NUL shows nothing; TYPE CON what is typed."},
    {"VER", "Shows the interpreter's version.", "VER"},
    {"VOL", "Shows a drive's volume label.", "VOL [drive:]"},
};

// The entry that has `name` among its names.
const HelpEntry* Find(std::string_view name) {
  for (const HelpEntry& entry : HELP) {
    std::string_view names = entry.names;
    while (!names.empty()) {
      // The last name has no blank after it, so find gives npos, and min turns that into the
      // length left. Without it, blank + 1 below would wrap to 0, nothing would be removed and the
      // loop would not end.
      const std::size_t blank = std::min(names.find(' '), names.size());
      if (EqualNoCase(names.substr(0, blank), name)) return &entry;
      // Drops the name just compared and its blank. For "CD CHDIR" blank is 2, so 3 characters go
      // and "CHDIR" is left; there blank is 5, and the inner min holds the step to 5 instead of 6,
      // since remove_prefix must not go past the end.
      names.remove_prefix(std::min(blank + 1, names.size()));
    }
  }
  return nullptr;
}

// Cuts the text at each \n and prints the pieces one by one. "A\n\nB" gives "A", an empty line and
// "B"; a \n at the very end adds no empty line, because the loop stops once nothing is left.
void PrintText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    PrintLine(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

// Looks the name up before printing, so a false result means that nothing has been shown and the
// caller can print its own message or go on.
bool PrintUsage(std::string_view command) {
  const HelpEntry* entry = Find(command);
  if (entry == nullptr) return false;
  PrintLine(entry->summary);
  PrintLine("");
  PrintText(entry->usage);
  return true;
}

void HelpCommand(ShellState&, std::string_view tail) {
  const std::vector<Argument> arguments = SplitBuiltinArguments(tail);
  if (!arguments.empty()) {
    // Only the first argument counts; further ones are ignored. An unknown name is repeated in the
    // message as it was typed, not in the table's spelling.
    if (!PrintUsage(arguments[0].text)) PrintLine("Help not available for this command - " + arguments[0].text);
    return;
  }
  PrintLine("The built-in commands (command /? or HELP command shows one):");
  PrintLine("");
  for (const HelpEntry& entry : HELP) {
    std::string name = entry.names;
    // Keeps the first name only, so "CD CHDIR" is listed as CD, though HELP CHDIR still finds the
    // row. With a single name find gives npos and substr keeps it whole.
    name = name.substr(0, name.find(' '));
    // Pads to a column of 8 so that the summaries line up: "CD" gets six blanks, "CHOICE" two.
    // resize also cuts, so a listed name of 8 letters would touch its summary and a longer one
    // would lose its end.
    name.resize(8, ' ');
    PrintLine(name + entry.summary);
  }
  PrintLine("");
  // The result is used without a null check, which holds only as long as the table keeps a row
  // named HELP.
  const std::string_view usage = Find("HELP")->usage;
  // Closes the list with the last paragraph of HELP's own usage, leaving out the syntax lines
  // before it. The search text must match the start of that paragraph: if it were reworded there
  // alone, find would give npos and substr would throw std::out_of_range.
  PrintText(usage.substr(usage.find("Other names")));
}

}  // namespace shell
