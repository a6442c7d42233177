// quorra-install, the installer (INSTALL.EXE).
#include <cstdio>

#include "installer/installation.h"
#include "platform/host_platform.h"
#include "platform/program_options.h"

namespace {

// Options are answered before anything else, so a run that only asks for help or the version
// returns its status without creating a host platform. Otherwise the host is created and lent to
// RunInstaller, whose result becomes the exit status.
constexpr std::string_view USAGE =
    "Usage: quorra-install\n"
    "The Quorra installer (INSTALL.EXE): asks for a destination and the folder of the\n"
    "distribution files, writes X.BAT and QUORRAX.CFG in the root of the destination drive,\n"
    "copies the files, keeps an old MENU.DAT as MENU.BKU and offers to add CALL X to\n"
    "AUTOEXEC.BAT. It takes no arguments; quorra runs it on the first boot of a drive.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See quorra-install(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::AnswerOptions(argc, argv, "quorra-install", USAGE)) return *status;
  std::string problem;
  auto host = platform::HostPlatform::Create("quorra-install", problem);
  // No host means there is no console to show the reason on, so it goes to stderr.
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  return installer::RunInstaller(host->Get());
}
