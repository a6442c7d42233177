// The menu table: up to 60 entries of a title and nine command lines, numbered from 1.
#pragma once

#include <array>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/control.h"

namespace menu {

inline constexpr int MAX_ENTRIES = 60;
inline constexpr int FIELDS_PER_ENTRY = 10;
inline constexpr int TITLE_WIDTH = 12;
inline constexpr int ENTRIES_PER_PAGE = 12;
inline constexpr int PAGE_COUNT = 5;

using MenuEntry = std::array<std::string, FIELDS_PER_ENTRY>;

// The command line that runs X.BAT, which starts the menu again once the commands before it
// have run. Command lines keep their case, so "x" is the return command too.
inline constexpr const char* RETURN_COMMAND = "X";
bool IsReturnCommand(std::string_view command);

class MenuTable {
 public:
  // Field 1 is the title, 2-10 the command lines; an empty text is an absent field.
  // Outside entries 1-60 or fields 1-10: error 9.
  std::string& At(int entry, int field, QUORRA_HERE);
  const std::string& At(int entry, int field, QUORRA_HERE) const;
  MenuEntry& Entry(int entry, QUORRA_HERE);

 private:
  std::array<MenuEntry, MAX_ENTRIES> entries_{};
};

}  // namespace menu
