// The starter menu of the distribution: each entry launched by the menu program (on the
// headless platform) and its AUTOEXE.BAT run by the real interpreter without a failure.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "menu/core/menu_program.h"
#include "platform/headless/headless.h"
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

// The lines of a DOS text file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(ShellStarterMenu, EveryEntryWorksThroughTheInterpreter) {
  ShellDrives drives;
  std::ifstream in(QUORRA_DIST_DIR "/MENU.DAT", std::ios::binary);
  ASSERT_TRUE(in) << "no starter menu in " << QUORRA_DIST_DIR;
  const auto menu = std::optional<std::string>(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::vector<std::string> entries = Lines(*menu);
  ASSERT_GE(entries.size(), 3u);
  drives.Write("C/UM/MENU.DAT", *menu);
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.WriteLines("C/X.BAT", {"@ECHO back at the menu"});

  bool prompts = false, returns = false, stays = false;
  const std::filesystem::path saved = std::filesystem::current_path();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& line = entries[i];
    SCOPED_TRACE(line);
    const std::string title = line.substr(0, line.find(','));
    const bool asks = title.find_last_not_of(' ') != std::string::npos && title[title.find_last_not_of(' ')] == '-';
    const bool backToMenu = line.ends_with(",X") || line.ends_with(",x");
    prompts = prompts || asks;
    returns = returns || backToMenu;
    stays = stays || !backToMenu;

    // Enter on the entry in the menu program; the parameter prompt gets a file name.
    std::filesystem::current_path(drives.Host("C/UM"));
    {
      platform::DriveMap map;
      map.Map('C', drives.Host("C"));
      platform::HeadlessPlatform hp(std::move(map));
      for (std::size_t down = 0; down < i; ++down) hp.device.PressExtended(platform::key::DOWN);
      hp.device.Type("\r");
      if (asks) hp.device.Type("MENU.DAT\r");
      int status = -1;
      try {
        status = menu::RunMenuProgram(hp.Get());
      } catch (const platform::HeadlessStop&) {
      }
      EXPECT_EQ(status, 0);
    }
    std::filesystem::current_path(saved);

    // Keys for the PAUSEs; then the hint, or X.BAT when the entry returns to the menu.
    const ShellRun run = drives.Line("CALL AUTOEXE", "C/UM", "\n\n\n");
    for (const char* failure : {"Bad command or file name", "Required parameter missing", "File not found",
                                "Syntax error", "Invalid"}) {
      EXPECT_EQ(run.output.find(failure), std::string::npos) << run.output;
    }
    EXPECT_TRUE(run.output.ends_with(backToMenu ? "back at the menu\n" : "Type X to Return to Main Menu\n")) << run.output;
    if (asks) {
      EXPECT_NE(run.output.find(entries[0].substr(0, entries[0].find(','))), std::string::npos) << run.output;
    }
  }
  EXPECT_TRUE(prompts) << "an entry whose title ends in - asks for parameters";
  EXPECT_TRUE(returns) << "an entry ends in X";
  EXPECT_TRUE(stays) << "an entry leaves the user at the prompt";
}

}  // namespace
}  // namespace shell_test
