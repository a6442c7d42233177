// quorrax, the menu program.
#include <cstdio>

#include "menu/core/menu_program.h"
#include "platform/host_platform.h"

int main() {
  std::string problem;
  auto host = platform::HostPlatform::Create("quorrax", problem);
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  return menu::RunMenuProgram(host->Get());
}
