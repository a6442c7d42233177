// The due test made on every pass of the main loop, and the alarm's ring or the event's start
// through AUTOEXE.BAT.
#include "menu/clock/alarm_activation.h"

#include <algorithm>

#include "menu/autoexe.h"
#include "menu/clock/alarm_settings.h"
#include "menu/screens/shadow_box.h"
#include "platform/text/text_encoding.h"

namespace menu {
namespace {

constexpr double RING_HIGH_HZ = 2650, RING_LOW_HZ = 2350, RING_TICKS = 0.65;
constexpr double SILENCE_HZ = 100;

void Blanks(platform::Console& console, int row) {
  console.Locate(row, 17);
  console.Print(std::string(49, ' '));
}

[[noreturn]] void RingAlarm(MenuState& state, platform::Platform& p) {
  platform::Console& console = p.console;
  console.Locate(12, 17);
  console.Print(ALARM_RINGING);
  Blanks(console, 13);
  Blanks(console, 14);
  for (int cycle = 0; cycle < RING_CYCLES; ++cycle) {
    p.speaker.Sound(RING_HIGH_HZ, RING_TICKS, platform::Attention::ALERT);
    p.speaker.Sound(RING_LOW_HZ, RING_TICKS, platform::Attention::ALERT);
    // The ring's rhythm is the tones' own: the next cycle is queued as this one ends.
    console.KeyWaitUntil(p.speaker.QueueEnd());
    if (!console.PollKey().empty()) {
      p.speaker.Sound(SILENCE_HZ, 0);
      state.alarm.alarmStatus = "OFF";
      SaveAlarmSettingsWithoutEvent(state, p);
      throw platform::Restart{};
    }
  }
  throw platform::Restart{};
}

[[noreturn]] void StartEvent(MenuState& state, platform::Platform& p) {
  platform::Console& console = p.console;
  const std::string& eventFile = state.alarm.eventFile;
  Blanks(console, 12);
  console.Locate(12, EventLineColumn(platform::CharacterCount(eventFile)));
  console.PrintText(EVENT_RUNNING + eventFile);
  Blanks(console, 13);
  Blanks(console, 14);
  if (p.dos.FindFirst(eventFile).empty()) {
    console.Locate(13, 22);
    console.PrintText("CANNOT FIND " + eventFile + " FILE. TERMINATING..");
    p.speaker.Sound(178, 28, platform::Attention::ALERT);
    console.Delay(1);
    p.speaker.Sound(93, 18, platform::Attention::ALERT);
    console.KeyWait(5);
  }
  console.Delay(6);
  WriteEventAutoexe(state, p);
  p.dos.CloseAll();
  p.speaker.Sound(SILENCE_HZ, 0);
  state.alarm.alarmStatus = "OFF";
  SaveAlarmSettingsWithoutEvent(state, p);
  console.SetColor(7, 0, 0);
  console.ResetWindow();
  console.ClearWindow();
  throw platform::ProgramEnd{0};
}

}  // namespace

bool CheckAlarmDue(const MenuState& state, platform::Platform& p) {
  return state.alarmArmed == 1 && p.console.Date() == state.alarm.alarmDate.substr(0, 10) &&
         p.console.Time().substr(0, 5) == state.alarm.alarmTime.substr(0, 5);
}

// 22 - n / 2 with a half rounded to the even neighbour, as BASIC rounds, in whole numbers.
int EventLineColumn(std::size_t nameLength) {
  const long twice = 44 - static_cast<long>(std::min<std::size_t>(nameLength, 1000));
  const long below = (twice - (twice & 1)) / 2;  // rounded down, also below zero
  const long column = (twice & 1) != 0 && (below & 1) != 0 ? below + 1 : below;
  return static_cast<int>(std::max(1L, column));
}

void ActivateAlarm(MenuState& state, platform::Platform& p) {
  DrawShadowBox(p.console, 0, 7, 16, 66, 9, 15);
  p.console.SetColor(14, 0);
  Blanks(p.console, 10);
  Blanks(p.console, 11);
  if (state.alarm.alarmStatus == "ALARM") RingAlarm(state, p);
  StartEvent(state, p);
}

}  // namespace menu
