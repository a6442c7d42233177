// The start-up sequence that brings the menu program from nothing to its main loop; run
// again from its first step by every restart.
#pragma once

#include <array>

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr int START_BORDER_COLOR = 32;
inline constexpr int HIGHLIGHT_FORE = 30;  // yellow, blinking
inline constexpr int HIGHLIGHT_BACK = 0;

// The built-in month list, in order: names and day counts (February of a common year).
struct MonthData {
  const char* name;
  std::int16_t days;
};
extern const std::array<MonthData, 12> MONTH_DATA;
// Step 5: indices 1 to 12 of the month table from the built-in list, names padded to 9.
void FillMonthTable(MenuState& state);

// Runs the whole sequence and ends in the main loop; it leaves only by an exception.
[[noreturn]] void RunStartupSequence(MenuState& state, platform::Platform& p);

// Steps 3 and 4: the home directory from \QUORRAX.cfg, and the alarm settings from ALARMX.DAT
// (created empty when missing).
void ReadConfiguration(MenuState& state, platform::Platform& p);
void ReadAlarmSettings(MenuState& state, platform::Platform& p);
// Step 9: the day's alarm or event on row 24.
void ShowAlarmBanner(const MenuState& state, platform::Platform& p);

}  // namespace menu
