// An 80 x 24 terminal (xterm's default size, and tmux's pane under a status line): every screen
// shows all it shows at 25 rows but its one spare row, the rows below it one row higher, and
// mouse clicks land on the cells they show.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int CLOCK_ROW = 23;
constexpr int MENU_SPARE_ROW = 25;       // the main screen's bottom frame row
constexpr int INSTALLER_SPARE_ROW = 23;  // the last shaded row under the installer's panel

std::string LeftClick(int row, int col) {
  const std::string cell = std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
}

void PrepareMenuDrive(const QuorraDrive& drive) {
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", ""});
  drive.WriteLines("C:\\UM\\MENU.DAT", {"EDITOR,EDIT", "WRITER,WRITE"});
  drive.WriteLines("C:\\UM\\QUORRAX.HLP", {"-HELP", "The first line.", "The second line."});
}

bool Holds(const Screen& s, std::string_view text) { return s.RowHolding(text) > 0; }

// The 24-row picture is the 25-row one without `spare`: rows above it where they were, rows
// below it one higher; rows in `ignored` (screen rows) are not compared. Blanks compare by
// their background: the foreground a screen is cleared in is whatever was current.
testing::AssertionResult LeavesOffOnly(const Screen& short24, const Screen& full, int spare, std::set<int> ignored) {
  for (int row = 1; row <= 25; ++row) {
    if (row == spare || ignored.count(row) != 0) continue;
    const int shownAt = row < spare ? row : row - 1;
    if (const auto difference = FirstDifference(short24, shownAt, 1, full, row, 1, 1, 80, {}, true)) {
      return testing::AssertionFailure() << "screen row " << row << " on terminal row " << shownAt << ": "
                                         << *difference << "\n" << short24.Dump() << "\n" << full.Dump();
    }
  }
  return testing::AssertionSuccess();
}

struct MenuCase {
  const char* name;
  std::vector<std::string> keys;  // from the main screen
  const char* shown;              // a text the screen holds
  std::set<int> ignored;          // screen rows not compared (besides the clock's)
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class ShortTerminal : public testing::TestWithParam<MenuCase> {};

// Each screen in an 80 x 25 and in an 80 x 24 terminal.
TEST_P(ShortTerminal, ShowsEverythingButTheSpareRow) {
  const MenuCase& c = GetParam();
  Screen screens[2];
  for (int height : {25, 24}) {
    QuorraDrive drive;
    PrepareMenuDrive(drive);
    auto session = TmuxSession::Start(drive.Quorrax("C:\\", 80, height));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->WaitFor("the menu", [](const Screen& s) { return Holds(s, "ESC EXIT") && s.Text(3, 3, 6) == "EDITOR"; }));
    ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
    for (const std::string& k : c.keys) ASSERT_TRUE(IsKeyName(k) ? session->SendKeys({k}) : session->SendText(k));
    ASSERT_TRUE(session->WaitFor(c.shown, [&c](const Screen& s) { return Holds(s, c.shown); }));
    ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
    screens[height - 24] = session->Last();
    EXPECT_FALSE(session->State().dead);
  }
  std::set<int> ignored = c.ignored;
  ignored.insert(CLOCK_ROW);
  EXPECT_TRUE(LeavesOffOnly(screens[0], screens[1], MENU_SPARE_ROW, ignored));
  EXPECT_EQ(screens[0].cursor.visible, screens[1].cursor.visible);
  if (screens[1].cursor.visible) {
    EXPECT_EQ(screens[0].cursor.row, screens[1].cursor.row);
    EXPECT_EQ(screens[0].cursor.col, screens[1].cursor.col);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ShortTerminal,
    testing::Values(MenuCase{"MainScreen", {}, "ESC EXIT", {}},
                    MenuCase{"InsertQuestion", {"IC"}, "Insert Menu Entry just after:", {}},
                    MenuCase{"InsertEditor", {"IC", "Y"}, "TITLE:", {}},
                    MenuCase{"DeleteEditor", {"DC"}, "Delete Menu Entry:", {}},
                    MenuCase{"Calendar", {"F3"}, "sun  mon", {}},
                    MenuCase{"Help", {"F1"}, "The second line.", {}},
                    MenuCase{"AlarmSettings", {"F2"}, "ALARM DATE IS SET FOR:", {}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The blanker's notice, fifteen minutes on (a fast clock), in the box it has at 25 rows.
TEST(ShortTerminalBlanker, ShowsTheNoticeBoxAsAt25Rows) {
  Screen screens[2];
  for (int height : {25, 24}) {
    QuorraDrive drive;
    PrepareMenuDrive(drive);
    SessionOptions options = drive.Quorrax("C:\\", 80, height);
    options.fakeClock = FakeClock{"2026-12-22 10:00:00", 150.0};
    auto session = TmuxSession::Start(options);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->WaitFor("the notice", [](const Screen& s) { return Holds(s, "BLANKING SCREEN TO PREVENT DAMAGE"); }));
    screens[height - 24] = session->Last();
  }
  for (int row = 11; row <= 16; ++row) {
    EXPECT_FALSE(FirstDifference(screens[0], row, 15, screens[1], row, 15, 1, 52).has_value()) << "row " << row;
  }
}

// A click on the key legend, on the terminal's last row, is the key it names.
TEST(ShortTerminalMouse, AClickOnTheLegendOfThe24RowPictureIsItsKey) {
  QuorraDrive drive;
  PrepareMenuDrive(drive);
  auto session = TmuxSession::Start(drive.Quorrax("C:\\", 80, 24));
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the menu", [](const Screen& s) { return s.Text(3, 3, 6) == "EDITOR" && s.Text(24, 2, 8) == " ESC EXI"; }));
  ASSERT_TRUE(session->WaitForQuiet(300ms, {CLOCK_ROW}));
  ASSERT_TRUE(session->SendText(LeftClick(4, 8)));  // the second button
  ASSERT_TRUE(session->WaitFor("WRITER highlighted", [](const Screen& s) { return s.Colours(4, 3) == (ColourPair{14, 0, true}); }));
  ASSERT_TRUE(session->SendText(LeftClick(24, 17)));  // "HELP" of "F1 HELP"
  ASSERT_TRUE(session->WaitFor("the help", [](const Screen& s) { return Holds(s, "The second line."); }));
}

// The installer leaves off a shaded row: its title, its panel and its key legend all show, and
// a click on F2=ABORT on the last terminal row is F2, which ends it.
TEST(ShortTerminalInstaller, ShowsTitlePanelAndKeyLegendAndTakesClicksOnTheLegend) {
  Screen screens[2];
  std::unique_ptr<TmuxSession> short24;
  std::unique_ptr<QuorraDrive> keep;
  for (int height : {25, 24}) {
    auto drive = std::make_unique<QuorraDrive>();  // empty: booting it runs the installer
    SessionOptions options = drive->Quorrax("C:\\", 80, height);
    options.command = {QUORRA_BINARY};
    auto session = TmuxSession::Start(options);
    ASSERT_TRUE(session);
    ASSERT_TRUE(WaitForTheInstallersFirstQuestion(*session));
    ASSERT_TRUE(session->WaitForQuiet(300ms));
    screens[height - 24] = session->Last();
    if (height == 24) short24 = std::move(session), keep = std::move(drive);
  }
  EXPECT_TRUE(LeavesOffOnly(screens[0], screens[1], INSTALLER_SPARE_ROW, {}));
  EXPECT_NE(screens[0].Text(24).find(" F2=ABORT "), std::string::npos) << "the key legend on the last row";
  ASSERT_TRUE(short24->SendText(LeftClick(24, 20)));
  ASSERT_TRUE(short24->SendKeys({"Enter"}));  // a line input serves the trapped key after Enter
  ASSERT_TRUE(short24->WaitFor("the installer ended", [](const Screen& s) { return !Holds(s, "F2=ABORT"); }));
}

}  // namespace
}  // namespace e2e
