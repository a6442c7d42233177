// MENU.DAT: one entry a line, fields separated by commas, read into the menu table.
// Format: lines ended by CR LF; the title, then ",command" for each non-empty command field,
// in order; no quoting, blanks belong to the fields. The file is UTF-8, or code page 437 bytes
// (a file from DOS), and is written back in the encoding it was read in. Titles are written in upper case (a
// hand-written title in lower case is made upper case on reading); command lines are kept
// exactly as written, because host names and arguments depend on case.
#pragma once

#include <string>
#include <string_view>

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

// Fills the menu table from MENU.DAT in the current directory, else from the home directory's
// menu.dat (created empty when missing). At most 60 lines; each title is made upper case, the
// command lines keep their case.
void LoadMenuFile(MenuState& state, platform::Platform& p);

// Writes the table to the same file: every entry with a title, one line each, its non-empty
// command fields after commas. The old file is replaced only once the new one is complete.
void WriteMenuFile(MenuState& state, platform::Platform& p);

// Splits one line into an entry: a field never starts with its own separator, so a comma at
// a field's start belongs to the field; at most ten fields, the rest of the line ignored.
MenuEntry SplitMenuLine(std::string_view line);

// Upper case as DOS shows titles: ASCII letters and the accented letters with a code page 437
// capital; every other character stays.
std::string UpperCase(std::string_view text);

}  // namespace menu
