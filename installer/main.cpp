// quorra-install, the installer (INSTALL.EXE).
#include <cstdio>

#include "installer/installation.h"
#include "platform/host_platform.h"

int main() {
  std::string problem;
  auto host = platform::HostPlatform::Create("quorra-install", problem);
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  return installer::RunInstaller(host->Get());
}
