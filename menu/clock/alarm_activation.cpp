// The due test of the alarm or event, made on every pass of the main loop.
#include "menu/clock/alarm_activation.h"

namespace menu {

bool CheckAlarmDue(const MenuState& state, platform::Platform& p) {
  return state.alarmArmed == 1 && p.console.Date() == state.alarm.alarmDate.substr(0, 10) &&
         p.console.Time().substr(0, 5) == state.alarm.alarmTime.substr(0, 5);
}

}  // namespace menu
