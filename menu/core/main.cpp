// quorrax, the menu program.
#include <cstdio>

#include "menu/core/menu_program.h"
#include "platform/dos.h"
#include "platform/host_platform.h"

int main() {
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
