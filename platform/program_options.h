// What the programs answer on their command line besides their work: --help and --version, as
// every program of the host does, and a usage message for anything else.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The version of the three programs, one number from the build.
std::string_view Version();

// For a program that takes no arguments: nullopt when there are none (the program runs).
// Otherwise the status to end with, after --help (the usage, on standard output, 0),
// --version (name and version, 0) or anything else (the usage on standard error, 2); the
// terminal is not touched.
std::optional<int> AnswerOptions(int argc, char** argv, std::string_view name, std::string_view usage);

// "name (Quorra) 4.0.0" and a line end, on standard output.
void PrintVersion(std::string_view name);

}  // namespace platform
