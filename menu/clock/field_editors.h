// The overtype editors of the alarm settings: a date MM-DD-YYYY and a 12-hour time hh:mm with
// "a" or "p", edited in place at the cursor.
#pragma once

#include <string>

#include "platform/console/console.h"

namespace menu {

inline constexpr const char* DATE_TEMPLATE = "XX-XX-XXXX";
inline constexpr const char* TIME_TEMPLATE = "00:00a";

// Digits only; the dashes are taken by themselves; Esc or Enter ends the field with what was
// typed. Function keys pressed meanwhile are held until the editor has returned.
void EditDateField(platform::Console& console, std::string& date);
// Digits, then "a" or "p"; an hour above 12 or minutes above 59 start the field again from the
// template. Gives the 24-hour form HH:MM as well.
void EditTimeField(platform::Console& console, std::string& time12, std::string& time24);

// The numeric value of the digits at the start of a text, as BASIC's VAL reads them.
int LeadingNumber(const std::string& text);

}  // namespace menu
