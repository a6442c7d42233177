// The process environment as a map, and back into NAME=VALUE strings for a child.
#include "platform/environment.h"

extern char** environ;

namespace platform {

Environment Environment::FromProcess() {
  std::map<std::string, std::string> vars;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    vars.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return Environment(std::move(vars));
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  const auto found = vars_.find(std::string(name));
  if (found == vars_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> Environment::ToStrings() const {
  std::vector<std::string> strings;
  strings.reserve(vars_.size());
  for (const auto& [name, value] : vars_) strings.push_back(name + "=" + value);
  return strings;
}

}  // namespace platform
