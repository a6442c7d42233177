// The locale a scenario runs in: LC_ALL set for the scope, put back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace scenario {

class Locale {
 public:
  explicit Locale(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) previous_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~Locale() {
    if (previous_) {
      setenv("LC_ALL", previous_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace scenario
