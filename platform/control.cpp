// Error places: the source units of all programs, numbered, so that an error's place code
// (unit x 10000 + line) tells a developer the file and line of the failing call.
#include "platform/control.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

// Append new files at the end of their group; never renumber, so old reports stay readable.
constexpr std::array<std::string_view, 70> SOURCE_UNITS = {
    "",                                // 0: unknown
    "platform/console_output.cpp",     // 1
    "platform/console_input.cpp",      // 2
    "platform/speaker.cpp",            // 3
    "platform/dos_paths.cpp",          // 4
    "platform/dos_files.cpp",          // 5
    "platform/dos_find.cpp",           // 6
    "platform/dos_dirs.cpp",           // 7
    "platform/dos_run.cpp",            // 8
    "platform/host_platform.cpp",      // 9
    "platform/dos_handover.cpp",       // 10
    "platform/unhandled_error.cpp",    // 11
    "",                                // 12-19: reserved for the platform
    "", "", "", "", "", "", "",
    "menu/core/startup.cpp",           // 20
    "menu/core/main_loop.cpp",         // 21
    "menu/core/launch.cpp",            // 22
    "menu/core/fatal_error.cpp",       // 23
    "menu/core/pages.cpp",             // 24
    "menu/core/menu_program.cpp",      // 25
    "", "", "", "",                    // 26-29
    "menu/data/menu_file.cpp",         // 30
    "menu/data/insert_entry.cpp",      // 31
    "menu/data/delete_entry.cpp",      // 32
    "", "", "", "", "", "", "",        // 33-39
    "menu/screens/main_screen.cpp",    // 40
    "menu/screens/shadow_box.cpp",     // 41
    "menu/screens/blanker.cpp",        // 42
    "menu/screens/help_viewer.cpp",    // 43
    "menu/clock/date_time.cpp",        // 44
    "menu/clock/calendar.cpp",         // 45
    "menu/clock/alarm_settings.cpp",   // 46
    "menu/clock/alarm_activation.cpp", // 47
    "menu/clock/field_editors.cpp",    // 48
    "",                                // 49
    "installer/installer_screen.cpp",  // 50
    "installer/installation.cpp",      // 51
    "", "", "", "",                    // 52-55
    "shell/batch.cpp",                 // 56
    "shell/commands.cpp",              // 57
    "shell/boot.cpp",                  // 58
    "shell/program_lookup.cpp",        // 59
    "shell/file_commands.cpp",         // 60
    "shell/dir_command.cpp",           // 61
    "shell/redirection.cpp",           // 62
    "shell/parser.cpp",                // 63
    "shell/file_paths.cpp",            // 64
    "menu/data/menu_table.cpp",        // 65
    "menu/data/editor_prompts.cpp",    // 66
    "", "", "",                        // 67-69
};

// The length test must come first: with a tail longer than the text, the unsigned subtraction
// would wrap and substr would throw.
bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::uint32_t PlaceCode(const std::source_location& where) {
  std::string_view file = where.file_name();
  for (std::size_t unit = 1; unit < SOURCE_UNITS.size(); ++unit) {
    const std::string_view name = SOURCE_UNITS[unit];
    // Reserved slots are skipped because an empty name is a tail of every path. The match must
    // also begin at a directory boundary, so myshell/boot.cpp is not taken for shell/boot.cpp.
    // Testing for equal sizes first keeps the index of the preceding character from wrapping below
    // zero.
    if (!name.empty() && EndsWith(file, name) &&
        (file.size() == name.size() || file[file.size() - name.size() - 1] == '/')) {
      return static_cast<std::uint32_t>(unit * 10000 + where.line() % 10000);
    }
  }
  // With no unit matched, the code is the line alone, which reads as unit 0.
  return where.line() % 10000;
}

// The place comes from the caller's argument, not from this function, so the code names the
// failing operation. Because this always throws, argument checks such as those in Console::Locate
// need no return after the call, and the state changes that follow them are never reached.
void RaiseError(int number, const std::source_location& where) {
  throw DosError{number, PlaceCode(where)};
}

}  // namespace platform
