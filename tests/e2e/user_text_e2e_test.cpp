// The user's own text in a real terminal with LANG=C.UTF-8: a menu file written in a Linux
// editor shows its accents by their glyphs, an entry typed in UTF-8 in the editor runs through
// the interpreter exactly as typed, and the menu file stays valid UTF-8.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/text_encoding.h"
#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

// One scenario runs once per terminal type: it lays out a drive by hand, starts the interpreter,
// adds an entry in the menu's editor, runs it, and ends at the prompt. The same text is checked at
// three places: as cells on the screen, as bytes in MENU.DAT, and as a file name or output from
// the host. Each step waits for the prompt that the next keys answer, so the order of the steps is
// the order of the dialog.
constexpr int CLOCK_ROW = 23;

// `also` is asked only about a screen that already shows the main screen. The quiet wait follows
// so that keys are not sent, or cells read, halfway through a redraw.
testing::AssertionResult WaitForMenu(TmuxSession& session, const std::string& what,
                                     const std::function<bool(const Screen&)>& also) {
  auto drawn = session.WaitFor(what, [&](const Screen& s) { return MainScreenAt(s, 0, 0) && also(s); });
  if (!drawn) return drawn;
  return session.WaitForQuiet(std::chrono::milliseconds(300), {CLOCK_ROW});
}

class UserText : public testing::TestWithParam<const char*> {};

TEST_P(UserText, AMenuFromALinuxEditorShowsItsGlyphsAndWhatIsTypedRunsAsTyped) {
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  // X.BAT starts the menu and afterwards calls AUTOEXE. The entries below end in X, this file's
  // name, which is how the menu comes back after a command.
  drive.WriteLines("C:\\X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM\\", ""});
  drive.WriteLines("C:\\AUTOEXEC.BAT", {"CALL X"});
  // As a Linux editor saves it: UTF-8, LF line ends, a tab typed in a title.
  std::ofstream(drive.Root() / "UM" / "MENU.DAT", std::ios::binary)
      << "Café,echo café au lait,X\nÜbersicht,ls,X\nTab\there,echo tab,X\n日本,echo 日本,X\n";
  // X.BAT starts the program by this name from C:\UM, so the binary has to lie there as
  // QUORRAX.EXE.
  std::filesystem::copy_file(QUORRAX_BINARY, drive.Root() / "UM" / "QUORRAX.EXE");
  chmod((drive.Root() / "UM" / "QUORRAX.EXE").c_str(), 0755);
  SessionOptions options = drive.Quorrax("C:\\");
  // TERM is set by env inside the pane, because tmux gives a pane a TERM of its own.
  options.command = {"/usr/bin/env", std::string("TERM=") + GetParam(), QUORRA_BINARY};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  // Row 6 is the last of the four entries, so once it is there the rows above can be checked.
  ASSERT_TRUE(WaitForMenu(*session, "the menu from the editor's file",
                          [](const Screen& s) { return s.Text(6, 3, 2) == "■■"; }));
  SCOPED_TRACE(session->Report());
  const Screen& menu = session->Last();
  EXPECT_EQ(menu.Text(3, 3, 12), "CAFÉ        ");
  EXPECT_EQ(menu.Text(4, 3, 12), "ÜBERSICHT   ");
  // Fourteen cells from column 2 are the left edge, twelve cells of title and the right edge: 2 +
  // 14 - 1 = 15.
  EXPECT_EQ(menu.Text(5, 2, 14), "▌TAB HERE    ▐") << "the tab is a blank: the right edge stays at column 15";
  EXPECT_EQ(menu.Text(6, 2, 14), "▌■■          ▐") << "a character without a glyph: one stand-in cell each";

  // IC is tmux's name for the Insert key.
  ASSERT_TRUE(session->SendKeys({"IC"}));
  ASSERT_TRUE(session->WaitFor("the confirmation", [](const Screen& s) { return s.RowHolding("<Y/N>") == 20; }));
  ASSERT_TRUE(session->SendText("y"));
  ASSERT_TRUE(session->WaitFor("the title prompt", [](const Screen& s) { return s.Text(7, 26, 7) == "TITLE: "; }));
  ASSERT_TRUE(session->SendText("Käse"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the first command prompt", [](const Screen& s) { return s.Text(8, 26, 14) == "NEXT COMMAND: "; }));
  ASSERT_TRUE(session->SendText("echo Käse €"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the second command prompt", [](const Screen& s) { return s.Text(9, 26, 14) == "NEXT COMMAND: "; }));
  EXPECT_EQ(session->Last().Text(8, 40, 11), "echo Käse ■") << "the euro sign echoed as the stand-in";
  ASSERT_TRUE(session->SendText("touch Übung.txt"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the third command prompt", [](const Screen& s) { return s.Text(10, 26, 14) == "NEXT COMMAND: "; }));
  // An empty command ends the list after two.
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitFor("the return question", [](const Screen& s) { return s.RowHolding("Return to Quorra after?") == 11; }));
  // Enter takes the default answer, which is stored as the X at the end of the new entry.
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(WaitForMenu(*session, "the menu with the new entry", [](const Screen& s) { return s.Text(4, 3, 12) == "KÄSE        "; }));

  const auto written = drive.Read("C:\\UM\\MENU.DAT");
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(platform::IsValidUtf8(*written));
  // The save rewrites every entry: titles in capitals and padded to 12 characters, line ends as
  // CRLF, commands untouched. Padding counts characters rather than bytes, so 日本 gets ten blanks,
  // and the tab shown as a blank is still a tab in the file.
  EXPECT_EQ(*written,
            "CAFÉ        ,echo café au lait,X\r\nKÄSE        ,echo Käse €,touch Übung.txt,X\r\n"
            "ÜBERSICHT   ,ls,X\r\nTAB\tHERE    ,echo tab,X\r\n日本          ,echo 日本,X\r\n");

  // The new entry is the second one, one step below CAFÉ.
  ASSERT_TRUE(session->SendKeys({"Down", "Enter"}));
  ASSERT_TRUE(WaitForMenu(*session, "the menu again after the entry ran", [](const Screen&) { return true; }));
  EXPECT_TRUE(std::filesystem::exists(drive.Root() / "UM" / "Übung.txt")) << "the host file has the name as typed";
  ASSERT_TRUE(session->SendKeys({"Escape"}));
  ASSERT_TRUE(session->WaitFor("the prompt", [](const Screen& s) { return s.RowStartingWith("C:\\UM>") > 0; }));
  // At the prompt too, typed text goes to the host as typed.
  ASSERT_TRUE(session->SendText("echo Käse €"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  // The row where the command was typed begins with C:\UM>, so only echo's own output can match.
  ASSERT_TRUE(session->WaitFor("echo's output", [](const Screen& s) { return s.RowStartingWith("Käse €") > 0; }));
  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Terminals, UserText, testing::Values("tmux-256color", "xterm-256color"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // gtest allows no dash in a test name, so the parameter cannot serve as
                           // one. A third terminal needs a name of its own here, or it would share
                           // Xterm256Color.
                           return std::string(info.param) == "tmux-256color" ? "TmuxsOwnTerm" : "Xterm256Color";
                         });

}  // namespace
}  // namespace e2e
