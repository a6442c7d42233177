// The alarm and event settings dialog (F2) and the settings file ALARMX.DAT.
#pragma once

#include <string>

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr const char* ALARM_FILE = "ALARMX.DAT";
inline constexpr const char* DATE_PROMPT = "ALARM DATE IS SET FOR: ";
inline constexpr const char* TIME_PROMPT = "ALARM TIME IS SET FOR: ";
inline constexpr const char* STATUS_PROMPT = "STATUS SET (ALARM/EVENT/OFF): ";
inline constexpr const char* EVENT_PROMPT = "EVENT.BAT FILEname: ";
inline constexpr const char* ALARM_SET = "ALARM SET AND ACTIVATED.....";
inline constexpr const char* EVENT_SET = "EVENT SET AND ACTIVATED.....";
inline constexpr const char* ALARM_INACTIVE = "ALARM NOW SET TO INACTIVE...";

// The F2 handler: date, time, status (and event file) edited in turn, saved; ends with a restart.
[[noreturn]] void EditAlarmSettings(MenuState& state, platform::Platform& p);
// All five lines; the old file is replaced only once the new one is complete.
void SaveAlarmSettings(const MenuState& state, platform::Platform& p);
// The first four lines only, after an alarm was silenced or an event started.
void SaveAlarmSettingsWithoutEvent(const MenuState& state, platform::Platform& p);

// The 12-hour text of a stored 24-hour time: 07:30 gives 07:30a, 19:45 gives 07:45p.
std::string TwelveHourText(const std::string& time24);

}  // namespace menu
