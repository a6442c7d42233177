// All state of the menu program: reset at every start and restart; what must last is in files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "menu/menu_table.h"
#include "platform/text/text_encoding.h"

namespace menu {

// One line each of ALARMX.DAT.
struct AlarmSettings {
  std::string alarmDate;      // MM-DD-YYYY
  std::string alarmTime;      // HH:MM, 24-hour
  std::string alarmTimeText;  // hh:mm with "a" or "p", as typed
  std::string alarmStatus;    // "ALARM", "EVENT" or "OFF"
  std::string eventFile;
};

// A month: its days in a common year and its name in upper case, padded to 9 characters.
struct MonthInfo {
  std::int16_t days = 0;
  std::string name;
};

struct MenuState {
  std::string homeDir;  // ends in a backslash, or empty: the current directory
  AlarmSettings alarm;
  std::array<MonthInfo, 13> monthTable{};  // index m is month m; index 0 is not used
  int borderColor = 0;

  MenuTable menuTable;
  int entryCount = 0;
  platform::TextEncoding menuFileEncoding = platform::TextEncoding::Utf8;   // kept when written back
  platform::TextEncoding alarmFileEncoding = platform::TextEncoding::Utf8;  // ALARMX.DAT's, the same

  int currentEntry = 0;
  int currentRow = 0;
  int currentCol = 0;
  int pageWrap = 0;
  int drawIndex = 0;
  int highlightFore = 0;
  int highlightBack = 0;

  std::string shortDate;  // MM-DD-YY
  std::string searchPrefix;
  int lastKeyTime = 0;
  int screenBlanked = 0;
  int alarmArmed = 0;
  std::string paramText;

  // From start-up step 10 on, run-time errors go to the fatal error handler.
  bool fatalHandlerInstalled = false;
};

}  // namespace menu
