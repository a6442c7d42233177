// Bounds-checked access to the menu table, and the test for the return command.
#include "menu/menu_table.h"

namespace menu {

// Gives access to table entries and fields by numbers from 1; both forms of At end in Entry, so
// the two range checks are written once and report the location handed in.
bool IsReturnCommand(std::string_view command) { return command == "X" || command == "x"; }

MenuEntry& MenuTable::Entry(int entry, const std::source_location& where) {
  if (entry < 1 || entry > MAX_ENTRIES) platform::RaiseError(platform::err::INDEX_OUT_OF_RANGE, where);
  return entries_[entry - 1];
}

std::string& MenuTable::At(int entry, int field, const std::source_location& where) {
  if (field < 1 || field > FIELDS_PER_ENTRY) platform::RaiseError(platform::err::INDEX_OUT_OF_RANGE, where);
  return Entry(entry, where)[field - 1];
}

const std::string& MenuTable::At(int entry, int field, const std::source_location& where) const {
  // The other At changes nothing, and its result is const again here.
  return const_cast<MenuTable*>(this)->At(entry, field, where);
}

}  // namespace menu
