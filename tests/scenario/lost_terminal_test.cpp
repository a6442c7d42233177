// A terminal that goes away under the menu program (the window closed, the ssh link lost): the
// program ends as a hang-up ends it, also where SIGHUP is ignored or blocked, as nohup and some
// session managers leave it, instead of sleeping for ever on a terminal that is not there.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

enum class HangUpSignal { Default, Ignored, Blocked };

struct LostTerminalCase {
  const char* name;
  HangUpSignal signal;
};

void PrintTo(const LostTerminalCase& c, std::ostream* out) { *out << c.name; }

class LostTerminal : public testing::TestWithParam<LostTerminalCase> {};

TEST_P(LostTerminal, EndsTheMenuProgram) {
  ShellDrives drives;
  drives.WriteLines("C/MENU.DAT", {"FIRST ENTRY,ECHO HELLO,X"});
  std::vector<std::string> environment;
  for (const auto& [name, value] : drives.Environment()) environment.push_back(name + "=" + value);
  int master = -1;
  const pid_t menu = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(menu, 0);
  if (menu == 0) {
    if (GetParam().signal == HangUpSignal::Ignored) signal(SIGHUP, SIG_IGN);
    if (GetParam().signal == HangUpSignal::Blocked) {
      sigset_t hangUp;
      sigemptyset(&hangUp);
      sigaddset(&hangUp, SIGHUP);
      sigprocmask(SIG_BLOCK, &hangUp, nullptr);
    }
    if (chdir(drives.Host("C").c_str()) != 0) _exit(126);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    execle(QUORRAX_BINARY, QUORRAX_BINARY, static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  // Until the menu is drawn.
  std::string output;
  const auto deadline = Clock::now() + GIVE_UP;
  while (output.find("FIRST ENTRY") == std::string::npos && Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ASSERT_NE(output.find("FIRST ENTRY"), std::string::npos) << output;
  close(master);  // the terminal goes away
  int status = 0;
  pid_t ended = 0;
  const auto endBy = Clock::now() + std::chrono::seconds(30);
  while ((ended = waitpid(menu, &status, WNOHANG)) == 0 && Clock::now() < endBy) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(menu, SIGKILL);
    waitpid(menu, &status, 0);
    FAIL() << "the menu program went on without its terminal";
  }
  EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == SIGHUP : WEXITSTATUS(status) == 128 + SIGHUP) << status;
}

const LostTerminalCase LOST_TERMINAL_CASES[] = {
    {"HangUpAsUsual", HangUpSignal::Default},
    {"HangUpIgnored", HangUpSignal::Ignored},
    {"HangUpBlocked", HangUpSignal::Blocked},
};
INSTANTIATE_TEST_SUITE_P(Signals, LostTerminal, testing::ValuesIn(LOST_TERMINAL_CASES),
                         [](const testing::TestParamInfo<LostTerminalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shell_test
