// ALARMX.DAT as the start-up reads it, the day's banner, the due test and (when due) the ring
// or the event, then the settings dialog fed the input's keys; what the dialog saved reads
// back as the settings it ended with.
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
  bool saved = false;
  fuzz::RunToControlTransfer([&] {
    menu::ReadAlarmSettings(dialog, p);
    try {
      menu::EditAlarmSettings(dialog, p);
    } catch (const platform::Restart&) {
      saved = true;  // the dialog ends with a restart once it has saved
    }
  });
  if (!saved) return 0;

  menu::MenuState reread;
  fuzz::RunToControlTransfer([&] { menu::ReadAlarmSettings(reread, p); });
  const menu::AlarmSettings& a = dialog.alarm;
  const menu::AlarmSettings& b = reread.alarm;
  fuzz::Check(a.alarmDate == b.alarmDate, "the saved date reads back", b.alarmDate);
  fuzz::Check(a.alarmTime == b.alarmTime, "the saved time reads back", b.alarmTime);
  fuzz::Check(a.alarmTimeText == b.alarmTimeText, "the saved 12-hour time reads back", b.alarmTimeText);
  fuzz::Check(a.alarmStatus == b.alarmStatus, "the saved status reads back", b.alarmStatus);
  fuzz::Check(a.eventFile == b.eventFile, "the saved event file reads back", b.eventFile);
  return 0;
}
