// A menu program that cannot start or ends in error, booted through the real batch cycle in a
// real terminal: the message stays readable with the prompt under it, and the last task does
// not run again.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

constexpr const char* RERUN = "RERUN OF THE LAST TASK";

struct FailingEnd {
  const char* name;
  std::function<void(QuorraDrive&, SessionOptions&)> arrange;
  std::vector<std::string> keys;  // typed once the menu is up; none when it never comes up
  std::string message;            // what the message's row holds
};

void PrintTo(const FailingEnd& c, std::ostream* out) { *out << c.name; }

class FailingMenuEnd : public testing::TestWithParam<FailingEnd> {};

TEST_P(FailingMenuEnd, LeavesTheMessageAboveThePromptAndDoesNotRerunTheLastTask) {
  const FailingEnd& c = GetParam();
  QuorraDrive drive;
  drive.MakeDirectory("C:\\UM");
  drive.WriteLines("C:\\X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM\\", ""});
  drive.WriteLines("C:\\AUTOEXEC.BAT", {"CALL X"});
  drive.WriteLines("C:\\UM\\MENU.DAT", {"HELLO,ECHO HELLO,X"});
  drive.WriteLines("C:\\UM\\QUORRAX.HLP", {"Help"});
  // The last run launched an entry: its AUTOEXE.BAT would run it again, then X, for ever.
  drive.WriteLines("C:\\UM\\AUTOEXE.BAT",
                   {"@ECHO OFF", "CLS", std::string("ECHO ") + RERUN, "X", "echo Type X to Return to Main Menu"});
  std::filesystem::copy_file(QUORRAX_BINARY, drive.Host("C:\\UM\\QUORRAX.EXE"));
  chmod(drive.Host("C:\\UM\\QUORRAX.EXE").c_str(), 0755);
  SessionOptions options = drive.Quorrax("C:\\");
  options.command = {QUORRA_BINARY};
  c.arrange(drive, options);
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);

  if (!c.keys.empty()) {
    ASSERT_TRUE(session->WaitFor("the menu", [](const Screen& s) { return MainScreenAt(s, 0, 0); }));
    ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(300), {23}));
    for (const std::string& key : c.keys) {
      ASSERT_TRUE(IsKeyName(key) ? session->SendKeys({key}) : session->SendText(key));
    }
  }
  ASSERT_TRUE(session->WaitFor("the message with the prompt below it", [&](const Screen& s) {
    const int message = s.RowHolding(c.message);
    const int prompt = s.RowStartingWith("C:\\UM>");
    return message > 0 && prompt > message;
  }));
  // Given time, nothing runs again: the screen stays as it is.
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(1000)));
  EXPECT_EQ(session->Last().RowHolding(RERUN), 0) << session->Report();
  EXPECT_GT(session->Last().RowHolding(c.message), 0) << session->Report();

  ASSERT_TRUE(session->SendText("EXIT"));
  ASSERT_TRUE(session->SendKeys({"Enter"}));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 0) << session->Report();
}

const FailingEnd FAILING_ENDS[] = {
    {"ConfigurationNamingAMissingFolder",
     [](QuorraDrive& d, SessionOptions&) { d.WriteLines("C:\\QUORRAX.CFG", {"C:\\NOPE\\", ""}); }, {},
     "Error 76 at pgm-ctr:"},
    {"TerminalThatCannotPlaceTheCursor", [](QuorraDrive&, SessionOptions& o) { o.command = {"/usr/bin/env", "TERM=dumb", QUORRA_BINARY}; }, {},
     "TERM=dumb"},
    {"FatalErrorAfterAFailedWrite",
     [](QuorraDrive& d, SessionOptions&) { chmod(d.Host("C:\\UM\\MENU.DAT").c_str(), 0444); }, {"DC", "Y"},
     "FATAL ERROR! Please check file locations and paths for possible errors.."},
};
INSTANTIATE_TEST_SUITE_P(Ends, FailingMenuEnd, testing::ValuesIn(FAILING_ENDS),
                         [](const testing::TestParamInfo<FailingEnd>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
