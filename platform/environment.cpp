// The process environment as a map, and back into NAME=VALUE strings for a child.
#include "platform/environment.h"

#include "platform/text/text_encoding.h"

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

namespace {

// The length of the UTF-8 character at the start of `text` that is no control character, or
// 0 when there is none (a byte below 0x80, a C1 control, a broken or overlong sequence).
std::size_t PrintableUtf8Length(std::string_view text) {
  const Utf8Character c = CharacterAt(text, 0);
  return c.length > 1 && c.code >= 0xA0 ? c.length : 0;
}

}  // namespace

std::string Visible(std::string_view value) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(value.size());
  while (!value.empty()) {
    const auto c = static_cast<unsigned char>(value[0]);
    std::size_t take = c >= 0x20 && c < 0x7F ? 1 : c >= 0x80 ? PrintableUtf8Length(value) : 0;
    if (take > 0) {
      shown.append(value.substr(0, take));
    } else {
      take = 1;
      shown += "\\x";
      shown += HEX[c >> 4];
      shown += HEX[c & 15];
    }
    value.remove_prefix(take);
  }
  return shown;
}

std::vector<std::string> Environment::ToStrings() const {
  std::vector<std::string> strings;
  strings.reserve(vars_.size());
  for (const auto& [name, value] : vars_) strings.push_back(name + "=" + value);
  return strings;
}

}  // namespace platform
