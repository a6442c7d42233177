// The menu program's start-up in a real terminal: the day's alarm or event banner on the fake
// clock, the fatal error notice, the report of an error before the handler is in force, and
// the warnings about the sound settings.
#include <sys/stat.h>

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

// Today on the fake clock is 12-22-2026, at ten in the morning: far from the alarm's minute.
constexpr const char* FAKE_NOW = "2026-12-22 10:00:00";
constexpr const char* TODAY = "12-22-2026";
constexpr const char* YESTERDAY = "12-21-2026";
constexpr const char* TOMORROW = "12-23-2026";

constexpr int CLOCK_ROW = 23;  // the date and time display, which changes every second

struct BannerCase {
  const char* name;
  const char* status;     // line 4 of ALARMX.DAT
  const char* date;       // line 1
  const char* timeZone;   // the fake clock's start is local time in this zone
  bool withConfig;        // home C:\UM named in \QUORRAX.CFG; else the working folder is home
  int column;             // where the banner starts on row 24; 0 for none
  const char* label;
};

const BannerCase BANNER_CASES[] = {
    {"AlarmToday", "ALARM", TODAY, "UTC", true, 24, " ALARM: "},
    {"EventToday", "EVENT", TODAY, "UTC", true, 42, " EVENT: "},
    {"AlarmTodayWithoutConfigFile", "ALARM", TODAY, "UTC", false, 24, " ALARM: "},
    // 10:00 on 12-22 in Kiritimati (UTC+14) is 12-21 in UTC: the local date must count.
    {"AlarmTodayFarEastOfUtc", "ALARM", TODAY, "Pacific/Kiritimati", true, 24, " ALARM: "},
    {"AlarmYesterday", "ALARM", YESTERDAY, "UTC", true, 0, nullptr},
    {"EventTomorrow", "EVENT", TOMORROW, "UTC", true, 0, nullptr},
    {"LowerCaseAlarm", "alarm", TODAY, "UTC", true, 0, nullptr},
};

// A case reads as its name in test listings.
void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.name; }

class StartupBanner : public testing::TestWithParam<BannerCase> {};

// Row 24 of the main screen between the separators at columns 22 and 58, without a banner.
struct LegendCell {
  int column;
  const char* text;
  ColourPair colours;
};
const LegendCell PLAIN_LEGEND[] = {
    {23, " ", {7, 0}},
    {24, " ", {15, 0}},
    {25, "ALARMS: NONE  ", {7, 0}},
    {39, " ", {15, 0}},
    {41, "  ", {15, 0}},
    {43, "EVENTS: NONE", {7, 0}},
    {55, " ", {11, 0}},
    {56, "  ", {15, 0}},
};

// The main screen's legend as it stands without a banner, except over [from, to).
void ExpectPlainLegend(const Screen& screen, int from, int to) {
  for (const LegendCell& cell : PLAIN_LEGEND) {
    const std::string text = cell.text;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      const int col = cell.column + i;
      if (col >= from && col < to) continue;
      EXPECT_EQ(screen.Text(24, col, 1), text.substr(static_cast<std::size_t>(i), 1)) << "row 24, column " << col;
      EXPECT_EQ(screen.Colours(24, col), cell.colours) << "row 24, column " << col;
    }
  }
}

TEST_P(StartupBanner, MarksTheDaysAlarmOrEventOnTheLegendLine) {
  const BannerCase& c = GetParam();
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  if (c.withConfig) drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
  const std::vector<std::string> alarm = {c.date, "07:30", "07:30a", c.status, "WAKEUP.BAT"};
  drive.WriteLines("C:\\UM\\ALARMX.DAT", alarm);

  SessionOptions options = drive.Quorrax(c.withConfig ? "C:\\" : "C:\\UM");
  options.fakeClock = FakeClock{FAKE_NOW, 1.0, c.timeZone};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  // The menu file is made after the banner; once it is there and the screen keeps still, the
  // start-up is over.
  ASSERT_TRUE(session->WaitFor("the main screen and MENU.DAT", [&](const Screen& s) {
    return MainScreenAt(s, 0, 0) && std::filesystem::exists(drive.Host("C:\\UM\\MENU.DAT"));
  }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(400), {CLOCK_ROW}));
  const Screen& screen = session->Last();
  SCOPED_TRACE(session->Report());

  if (c.column == 0) {
    ExpectPlainLegend(screen, 0, 0);
  } else {
    const std::string label = c.label;
    const int timeColumn = c.column + static_cast<int>(label.size());
    EXPECT_EQ(screen.Text(24, c.column, 15), label + "07:30a]");
    for (int col = c.column; col < timeColumn; ++col) {
      EXPECT_EQ(screen.Colours(24, col), (ColourPair{12, 0})) << "label, column " << col;
    }
    for (int col = timeColumn; col < timeColumn + 6; ++col) {
      EXPECT_EQ(screen.Colours(24, col), (ColourPair{15, 0})) << "time, column " << col;
    }
    EXPECT_EQ(screen.Colours(24, timeColumn + 6), (ColourPair{0, 0})) << "the closing bracket";
    ExpectPlainLegend(screen, c.column, timeColumn + 7);
  }
  // The settings file is read, not changed; the menu file is made empty.
  EXPECT_EQ(drive.Read("C:\\UM\\ALARMX.DAT"), std::optional<std::string>(
                                                  alarm[0] + "\r\n" + alarm[1] + "\r\n" + alarm[2] + "\r\n" +
                                                  alarm[3] + "\r\n" + alarm[4] + "\r\n"));
  EXPECT_EQ(drive.Read("C:\\UM\\MENU.DAT"), std::optional<std::string>(""));
  EXPECT_FALSE(session->LastState().dead);
  EXPECT_FALSE(session->LastState().alternateScreen) << "the program draws on the terminal's main screen";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupBanner, testing::ValuesIn(BANNER_CASES),
                         [](const testing::TestParamInfo<BannerCase>& info) { return info.param.name; });

// A menu file that cannot be opened for appending (read-only) fails under the fatal handler: its
// notice is what the program leaves on the screen.
TEST(FatalError, ShowsTheNoticeAndEndsWithAFailureStatus) {
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
  drive.WriteLines("C:\\UM\\MENU.DAT", {});
  std::filesystem::permissions(drive.Host("C:\\UM\\MENU.DAT"),
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);

  auto session = TmuxSession::Start(drive.Quorrax("C:\\"));
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitForExit());
  const Screen& screen = session->Last();
  SCOPED_TRACE(session->Report());

  const std::string notice = "FATAL ERROR! Please check file locations and paths for possible errors..";
  EXPECT_EQ(screen.Text(1), notice + std::string(80 - notice.size(), ' '));
  const std::string second = screen.Text(2);
  std::smatch match;
  EXPECT_TRUE(std::regex_match(second, match, std::regex(R"( Error occurred:  75  at  ([0-9]+) +)"))) << second;
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(screen.Text(row), std::string(80, ' ')) << "row " << row;
  // The screen was cleared in the colours in force (15 on 0), and the text printed in them.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(screen.Colours(row, col), (ColourPair{15, 0})) << "row " << row << ", column " << col << "\n"
                                                              << screen.ColourDump();
    }
  }
  EXPECT_EQ(screen.cursor.row, 3) << "the cursor stands after the notice's second line";
  EXPECT_EQ(screen.cursor.col, 1);
  EXPECT_EQ(session->LastState().signal, 0);
  EXPECT_NE(session->LastState().exitStatus, 0) << "a fatal error is no success";
  // Nothing was written: the menu file stays as it was, and no batch file is left for the next step.
  EXPECT_EQ(drive.Read("C:\\UM\\MENU.DAT"), std::optional<std::string>(""));
  EXPECT_FALSE(std::filesystem::exists(drive.Host("C:\\UM\\AUTOEXE.BAT")));
  EXPECT_FALSE(std::filesystem::exists(drive.Host("C:\\AUTOEXE.BAT")));
}

// A home folder that does not exist fails at the alarm settings file, before the fatal handler
// is installed: the platform's report of an unhandled error.
TEST(UnhandledError, ReportsAMissingHomeFolderAndEndsWithAFailureStatus) {
  QuorraDrive drive;
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\NOPE", "", ""});

  auto session = TmuxSession::Start(drive.Quorrax("C:\\"));
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitForExit());
  const Screen& screen = session->Last();
  SCOPED_TRACE(session->Report());

  // The report starts with a new line, from the top-left corner where the cursor was.
  EXPECT_EQ(screen.Text(1), std::string(80, ' '));
  const std::string report = screen.Text(2);
  EXPECT_TRUE(std::regex_match(report, std::regex(R"(Error 76 at pgm-ctr: [0-9]+ *)"))) << report;
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(screen.Text(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(session->LastState().signal, 0);
  EXPECT_NE(session->LastState().exitStatus, 0) << "an unhandled error is no success";
  // Nothing was made on the way: no home folder, no settings file anywhere on the drive.
  EXPECT_FALSE(std::filesystem::exists(drive.Host("C:\\NOPE")));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.Root())) {
    EXPECT_EQ(entry.path().filename(), "QUORRAX.CFG") << "made at start-up: " << entry.path();
  }
}

// A FIFO (with no reader) as the sound file is named in one warning before the menu takes the
// terminal, and the menu runs on at once: no open of it waits, the cues play elsewhere.
TEST(SoundWarnings, ASoundFileThatIsAFifoIsNamedOnceAndTheMenuAnswers) {
  for (const std::string kind : {"wav:", "log:"}) {
    QuorraDrive drive;
    drive.MakeDirectory("C:\\UM");
    drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
    drive.WriteLines("C:\\UM\\MENU.DAT", {"LIST,DIR"});
    const std::filesystem::path fifo = drive.Outside() / "sound";
    const std::filesystem::path errors = drive.Outside() / "errors";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    SessionOptions options = drive.Quorrax("C:\\UM");
    options.environment["QUORRA_SOUND"] = kind + fifo.string();
    options.command = {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", QUORRAX_BINARY, errors.string()};
    auto session = TmuxSession::Start(options);
    ASSERT_TRUE(session) << kind;
    ASSERT_TRUE(session->WaitFor("the main screen", [](const Screen& s) { return MainScreenAt(s, 0, 0); },
                                 std::chrono::seconds(10))) << kind;
    ASSERT_TRUE(session->SendKeys({"Down"})) << kind;  // a cue: the log's first line
    ASSERT_TRUE(session->SendKeys({"Escape"})) << kind;
    ASSERT_TRUE(session->WaitForExit(std::chrono::seconds(10))) << kind << "\n" << session->Report();
    EXPECT_EQ(session->LastState().exitStatus, 0) << kind;
    EXPECT_EQ(ReadWholeFile(errors),
              "quorrax: QUORRA_SOUND=" + kind + fifo.string() + ": not a regular file. Using auto.\n") << kind;
  }
}

// A setting with a control sequence in it (here one that retitles the window) is quoted in
// its warning with the control bytes shown, and the window keeps its title.
TEST(SoundWarnings, ControlBytesInASettingAreShownAndNeverReachTheTerminal) {
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
  drive.WriteLines("C:\\UM\\MENU.DAT", {"LIST,DIR"});
  const std::filesystem::path errors = drive.Outside() / "errors";
  // The warnings to the terminal, as they go; then to a file, to be read.
  for (const std::string redirection : {"", " 2>\"$1\""}) {
    SessionOptions options = drive.Quorrax("C:\\UM");
    options.environment["QUORRA_SOUND"] = "\x1b]2;PWNED\x07";
    options.environment["QUORRA_VOLUME"] = "\x1b]2;PWNED AGAIN\x07";
    options.command = {"/bin/sh", "-c", "exec \"$0\"" + redirection, QUORRAX_BINARY, errors.string()};
    auto session = TmuxSession::Start(options);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->WaitFor("the main screen", [](const Screen& s) { return MainScreenAt(s, 0, 0); }));
    std::string title;
    ASSERT_TRUE(session->PaneFormat("#{pane_title}", title));
    EXPECT_EQ(title.find("PWNED"), std::string::npos) << title;
    ASSERT_TRUE(session->SendKeys({"Escape"}));
    ASSERT_TRUE(session->WaitForExit());
  }
  EXPECT_EQ(ReadWholeFile(errors),
            "quorrax: QUORRA_SOUND=\\x1b]2;PWNED\\x07 is not understood; the allowed values are auto, alsa, "
            "alsa:DEVICE, bell, wav:PATH, log:PATH and off. Using auto.\n"
            "quorrax: QUORRA_VOLUME=\\x1b]2;PWNED AGAIN\\x07 is not a whole number from 0 to 100. Using 40.\n");
}

}  // namespace
}  // namespace e2e
