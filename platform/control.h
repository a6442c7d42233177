// The four ways of leaving a routine other than returning, and the run-time error numbers.
#pragma once

#include <cstdint>
#include <source_location>

namespace platform {

// A numbered run-time error; `where` identifies the failing operation (see PlaceCode).
struct DosError {
  int number;
  std::uint32_t where;
};

// End of the program with this exit status.
struct ProgramEnd {
  int status;
};

// Abandon everything and run the program's start-up sequence again from its first step.
struct Restart {};

// Continue at step 1 of the menu's main loop.
struct MainLoopReset {};

// Run-time error numbers.
namespace err {
inline constexpr int BAD_ARGUMENT = 5;
inline constexpr int OVERFLOW = 6;
inline constexpr int OUT_OF_MEMORY = 7;
inline constexpr int INDEX_OUT_OF_RANGE = 9;
inline constexpr int DIVISION_BY_ZERO = 11;
inline constexpr int RESUME_OUTSIDE_HANDLER = 20;
inline constexpr int BAD_FILE_NUMBER = 52;
inline constexpr int FILE_NOT_FOUND = 53;
inline constexpr int BAD_FILE_MODE = 54;
inline constexpr int FILE_ALREADY_OPEN = 55;
inline constexpr int DEVICE_FAILURE = 57;
inline constexpr int FILE_EXISTS = 58;
inline constexpr int DISK_FULL = 61;
inline constexpr int READ_PAST_END = 62;
inline constexpr int BAD_NAME = 64;
inline constexpr int TOO_MANY_FILES = 67;
inline constexpr int INVALID_DRIVE = 68;
inline constexpr int WRITE_PROTECTED = 70;
inline constexpr int DRIVE_NOT_READY = 71;
inline constexpr int MEDIA_ERROR = 72;
inline constexpr int RENAME_ACROSS_DRIVES = 74;
inline constexpr int ACCESS_DENIED = 75;
inline constexpr int PATH_NOT_FOUND = 76;
}  // namespace err

// The number that tells a developer where an error arose: source unit × 10000 + line.
// The units are listed in platform/control.cpp; an unlisted file is unit 0.
std::uint32_t PlaceCode(const std::source_location& where);

[[noreturn]] void RaiseError(int number, const std::source_location& where);

// Shorthand for the trailing parameter of every operation that can fail: the caller's place.
#define QUORRA_HERE const std::source_location& where = std::source_location::current()

}  // namespace platform
