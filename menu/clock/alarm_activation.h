// The alarm or event that comes due while the main loop runs: the due test, and the ring or
// the event's start.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* ALARM_RINGING = "    ALARM ACTIVATED! PRESS ANY KEY TO SILENCE    ";
inline constexpr const char* EVENT_RUNNING = "     EVENT ACTIVATED! NOW RUNNING ";
inline constexpr int RING_CYCLES = 1500;

// Armed, today's date equal to the alarm date, and the current HH:MM equal to the alarm time.
bool CheckAlarmDue(const MenuState& state, platform::Platform& p);
// Rings until a key (then restarts), or starts the event (then ends the program).
[[noreturn]] void ActivateAlarm(MenuState& state, platform::Platform& p);

// The column of the event line, centred on the name's length (halves to the even column),
// never left of the screen.
int EventLineColumn(std::size_t nameLength);

}  // namespace menu
