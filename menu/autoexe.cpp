// AUTOEXE.BAT: the menu program never runs a command, it writes this file for the batch file
// that started it and ends.
#include "menu/autoexe.h"

#include "platform/text/text_encoding.h"

namespace menu {
namespace {

constexpr int BATCH_FILE = 1;

}  // namespace

void Chirp(platform::Platform& p) {
  for (int hz = 300; hz <= 600; hz += 125) p.speaker.Sound(hz, 1);
}

std::vector<std::string> LaunchLines(const MenuEntry& entry) {
  std::vector<std::string> lines = {"@ECHO OFF", "CLS"};
  for (int f = 2; f <= FIELDS_PER_ENTRY; ++f) {
    if (!entry[f - 1].empty()) lines.push_back(entry[f - 1]);
  }
  lines.push_back(LAUNCH_HINT);
  return lines;
}

std::vector<std::string> ExitLines() { return {"@ECHO OFF", "cls", EXIT_HINT}; }

std::vector<std::string> EventLines(const std::string& eventFile) {
  return {"CLS", "@ECHO OFF", "CALL " + eventFile, "X"};
}

// The commands go to the interpreter, and on to the host, in the host's encoding: UTF-8 where
// the locale is UTF-8; elsewhere the bytes the menu file holds them in, as they always went.
void WriteAutoexe(const MenuState& state, platform::Platform& p, const std::string& path,
                  const std::vector<std::string>& lines) {
  platform::TextEncoding encoding = platform::LocaleIsUtf8() ? platform::TextEncoding::Utf8 : state.menuFileEncoding;
  p.dos.Open(BATCH_FILE, path, platform::OpenMode::Output);
  for (const std::string& line : platform::EncodeLines(lines, encoding)) {
    p.dos.Write(BATCH_FILE, line);
    p.dos.EndLine(BATCH_FILE);
  }
  p.dos.Close(BATCH_FILE);
}

void WriteEventAutoexe(const MenuState& state, platform::Platform& p) {
  WriteAutoexe(state, p, state.homeDir + "AUTOEXE.BAT", EventLines(state.alarm.eventFile));
}

}  // namespace menu
