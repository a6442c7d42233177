// --help, --version and the usage message of a program.
#include "platform/program_options.h"

#include <cstdio>
#include <string>

#include "platform/environment.h"

namespace platform {

// Settles from the arguments alone whether a program runs or ends: AnswerOptions prints the reply
// itself, and its caller must end with any status it returns.
std::string_view Version() { return QUORRA_VERSION; }

void PrintVersion(std::string_view name) {
  std::printf("%.*s (Quorra) %s\n", static_cast<int>(name.size()), name.data(), QUORRA_VERSION);
}

std::optional<int> AnswerOptions(int argc, char** argv, std::string_view name, std::string_view usage) {
  if (argc < 2) return std::nullopt;
  const std::string first = argv[1];
  // An option counts only when it stands alone: --help with a second argument falls through to the
  // error below, which names just the first.
  if (argc == 2 && first == "--help") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    PrintVersion(name);
    return 0;
  }
  std::fprintf(stderr, "%.*s: unknown argument '%s'\n", static_cast<int>(name.size()), name.data(),
               Visible(first).c_str());
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return 2;
}

}  // namespace platform
