// quorrax, the menu program.
#include <cstdio>

#include "menu/core/menu_program.h"
#include "platform/dos/dos.h"
#include "platform/host_platform.h"
#include "platform/program_options.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: quorrax\n"
    "The Quorra home menu: up to 60 entries on five pages of twelve buttons. It takes no\n"
    "arguments. X.BAT starts it under the command interpreter quorra; type X at its prompt.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Keys, files and settings: see quorrax(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::AnswerOptions(argc, argv, "quorrax", USAGE)) return *status;
  // Asked for at once, so that even a program that cannot start or that crashes leaves the
  // user at the prompt rather than rerunning the last task; a normal end takes it back.
  platform::LeaveBatchEnd(platform::Environment::FromProcess());
  std::string problem;
  auto host = platform::HostPlatform::Create("quorrax", problem);
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  return menu::RunMenuProgram(host->Get());
}
