// The environment variables a program was started with.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Environment {
 public:
  Environment() = default;
  explicit Environment(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  static Environment FromProcess();

  std::optional<std::string> Get(std::string_view name) const;
  void Set(const std::string& name, const std::string& value) { vars_[name] = value; }
  void Unset(const std::string& name) { vars_.erase(name); }
  const std::map<std::string, std::string>& Vars() const { return vars_; }
  // NAME=VALUE strings for a child process.
  std::vector<std::string> ToStrings() const;

 private:
  std::map<std::string, std::string> vars_;
};

// A value the user set (a variable, a folder, an argument) as a message quotes it: control
// characters, DEL, the C1 controls and bytes that are not UTF-8 shown as \xNN, so that none of
// them reaches the terminal raw (an ESC could retitle the window or rewrite the screen).
std::string Visible(std::string_view value);

}  // namespace platform
