// ALARMX.DAT as the start-up reads it, the day's banner, the due test and (when due) the ring
// or the event, then the settings dialog fed the input's keys, and the saved file read again.
#include "fuzz/fuzz_support.h"
#include "menu/clock/alarm_activation.h"
#include "menu/clock/alarm_settings.h"
#include "menu/core/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FileAndKeys input = fuzz::SplitFileAndKeys(data, size);
  fuzz::FuzzDrive drive;
  drive.Folder().Write(menu::ALARM_FILE, input.file);
  fuzz::ScriptKeys(drive.P().device, input.keys);
  platform::Platform& p = drive.Get();

  menu::MenuState state;
  fuzz::RunToControlTransfer([&] {
    menu::ReadAlarmSettings(state, p);
    menu::ShowAlarmBanner(state, p);
    state.alarmArmed = 1;
    if (menu::CheckAlarmDue(state, p)) menu::ActivateAlarm(state, p);
  });

  menu::MenuState dialog;
  fuzz::RunToControlTransfer([&] {
    menu::ReadAlarmSettings(dialog, p);
    menu::EditAlarmSettings(dialog, p);
  });

  menu::MenuState saved;
  fuzz::RunToControlTransfer([&] { menu::ReadAlarmSettings(saved, p); });
  return 0;
}
