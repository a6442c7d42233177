// What the insert and delete editors share: the confirmation over the instruction box.
#pragma once

#include <string>

#include "platform/platform.h"

namespace menu {

inline constexpr const char* CONFIRM_PROMPT = " <Y/N>";

// The prompt at row 18 from `promptCol`, the title in a red field on row 19, " <Y/N>" on row
// 20; true when the key is Y in either case.
bool ConfirmOverInstructionBox(platform::Platform& p, int promptCol, const std::string& prompt,
                               const std::string& title);

}  // namespace menu
