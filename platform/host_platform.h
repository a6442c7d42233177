// The real platform of a program: the host clock, the terminal, the speaker output chosen by
// QUORRA_SOUND and the drives mapped from the environment.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

class HostPlatform {
 public:
  // Null, with a message for the user in `problem`, when the program cannot run here
  // (the current folder lies on no mapped drive, or there is no terminal).
  static std::unique_ptr<HostPlatform> Create(const std::string& programName, std::string& problem);
  // Ends the program's run: the process ends after it.
  ~HostPlatform();

  Platform& Get() { return platform_; }

 private:
  struct Parts;
  explicit HostPlatform(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
  Platform platform_;
};

}  // namespace platform
