// Tests of the end-to-end harness itself, on small shell programs whose output is known: the
// colour and glyph decoding, the pane's end, keys, the fake clock, resizing, cleanup, a server
// and folder of each session's own, and the reports of failed tmux commands.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/e2e/pane_screen.h"
#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"
#include "tests/e2e/xterm_palette.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The ANSI colour number the program uses for PC colour c (red and blue swapped).
int Ansi(int c) { return (c & 0xA) | ((c & 1) << 2) | ((c & 4) >> 2); }

std::string Sgr(const std::string& params) { return "\x1b[" + params + "m"; }
std::string At(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

// A shell that prints `text` as it is and stays, so that the screen can be read.
SessionOptions Printing(const std::string& text, int width = 80, int height = 25) {
  SessionOptions options;
  options.command = {"/bin/sh", "-c", "printf '%s' \"$1\"; exec sleep 600", "sh", text};
  options.width = width;
  options.height = height;
  return options;
}

TEST(CaptureParsing, CarriesColoursAcrossLinesAndPadsShortLines) {
  const Screen screen = ParseCapture("\x1b[91m\x1b[44mAB\nC\x1b[0m\x1b[39m\x1b[49mD\n\n", 4, 3);
  EXPECT_EQ(screen.Text(1), "AB  ");
  EXPECT_EQ(screen.Colours(1, 1), (ColourPair{12, 1, false}));
  EXPECT_EQ(screen.Colours(2, 1), (ColourPair{12, 1, false})) << "the colours go on on the next line";
  EXPECT_EQ(screen.Colours(2, 2), (ColourPair{-1, -1, false})) << "after a reset: the default colours";
  EXPECT_EQ(screen.Colours(1, 3), (ColourPair{-1, -1, false})) << "never written: blank, default colours";
  EXPECT_EQ(screen.Text(3), "    ");
}

TEST(CaptureParsing, ReadsPaletteAndDirectColoursAndSkipsOtherSequences) {
  const Screen screen = ParseCapture("\x1b[38;5;9;48;5;52mA\x1b]8;;x\x07\x1b[38;2;1;2;3;5mB\x1b[25;1mC", 3, 1);
  EXPECT_EQ(screen.Colours(1, 1).fore, 12) << "palette entries 8-15 are bright colours";
  EXPECT_EQ(screen.BackIndex(1, 1), 52);
  EXPECT_EQ(screen.Colours(1, 1).back, -1) << "a 256-colour entry is no PC colour";
  EXPECT_EQ(screen.At(1, 2).fore, (TermColour{TermColour::Kind::Direct, 0, 1, 2, 3}));
  EXPECT_TRUE(screen.At(1, 2).blink);
  EXPECT_FALSE(screen.At(1, 3).blink);
  EXPECT_TRUE(screen.At(1, 3).bold);
  EXPECT_EQ(screen.Text(1), "ABC");
}

// Every PC colour pair as the product writes it comes back as that pair through tmux.
TEST(TmuxSession, ReadsBackPcColoursBlinkAndGlyphs) {
  std::string text;
  for (int c = 0; c < 16; ++c) {
    const int fore = Ansi(c);
    const int back = Ansi((15 - c) & 7);
    text += At(1, c + 1) + Sgr(std::to_string(fore < 8 ? 30 + fore : 90 + fore - 8) + ";" +
                                std::to_string(40 + back)) + "X";
    // The same foreground as a palette entry, on a bright background.
    text += At(2, c + 1) + Sgr("38;5;" + std::to_string(fore) + ";" + std::to_string(100 + (Ansi(c) & 7))) + "Y";
  }
  text += At(3, 1) + Sgr("0;5;93;41") + "B" + Sgr("0;48;5;52") + " " + Sgr("0") + "D";
  // Code page 437 glyphs: 221, 176, 127, 225, 1, 16.
  text += At(4, 1) + "\u258c\u2591\u2302\u00df\u263a\u25ba";
  auto session = TmuxSession::Start(Printing(text));
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the glyphs on row 4", [](const Screen& s) { return s.At(4, 6).glyph == U'\u25ba'; }));
  const Screen& screen = session->Last();
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(screen.Colours(1, c + 1), (ColourPair{c, (15 - c) & 7, false})) << "PC colour " << c;
    EXPECT_EQ(screen.Colours(2, c + 1), (ColourPair{c, 8 + (c & 7), false})) << "PC colour " << c;
    EXPECT_EQ(screen.At(1, c + 1).ch, 'X');
  }
  EXPECT_EQ(screen.Colours(3, 1), (ColourPair{14, 4, true}));
  EXPECT_EQ(screen.BackIndex(3, 2), 52);
  EXPECT_EQ(screen.Colours(3, 3), (ColourPair{-1, -1, false}));
  EXPECT_EQ(screen.Bytes(4, 1, 6), std::string("\xdd\xb0\x7f\xe1\x01\x10"));
  EXPECT_TRUE(screen.At(4, 1).inCodePage);
  EXPECT_EQ(screen.Text(4, 1, 2), "\u258c\u2591");
  EXPECT_FALSE(session->LastState().dead);
  EXPECT_FALSE(session->LastState().alternateScreen);
}

// What a program leaves stays where it was: the pane's end scrolls nothing and writes nothing.
TEST(TmuxSession, KeepsTheLastScreenAndTheExitStatusOfAnEndedProgram) {
  SessionOptions options;
  options.command = {"/bin/sh", "-c", "printf '\\033[1;1Htop\\033[25;1Hbottom\\033[3;5Hhi'; exit 7"};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().exitStatus, 7);
  EXPECT_EQ(session->Last().Text(1, 1, 4), "top ");
  EXPECT_EQ(session->Last().Text(25, 1, 7), "bottom ");
  EXPECT_EQ(session->Last().Text(3, 1, 8), "    hi  ");
  EXPECT_EQ(session->Last().cursor.row, 3);
  EXPECT_EQ(session->Last().cursor.col, 7);
}

TEST(TmuxSession, ReportsTheSignalThatEndedAProgramAndItsCursor) {
  SessionOptions options;
  options.command = {"/bin/sh", "-c", "printf '\\033[?25l'; exec sleep 600"};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the cursor to be hidden", [](const Screen& s) { return !s.cursor.visible; }));
  const pid_t pid = session->ProgramPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ProcessName(pid), "sleep");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->LastState().signal, SIGTERM) << session->Report();
}

// Text goes literally, names become the terminal's key sequences; a misspelt name is refused.
TEST(TmuxSession, SendsTextAndNamedKeys) {
  SessionOptions options;
  options.command = {"/bin/sh", "-c", "stty raw -echo; dd bs=1 count=9 2>/dev/null | od -An -tx1; exec sleep 600"};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  // Wait until the shell has switched the terminal to raw mode.
  ASSERT_TRUE(session->WaitFor("dd to run", [&](const Screen&) {
    return FindChild(session->ProgramPid(), "dd").has_value();
  }));
  EXPECT_FALSE(session->SendKeys({"Entr"}));
  ASSERT_TRUE(session->SendText("ab"));
  ASSERT_TRUE(session->SendKeys({"Up", "KP5", "F1"}));
  ASSERT_TRUE(session->WaitFor("the bytes read", [](const Screen& s) { return s.Text(1).find("50") != std::string::npos; }));
  EXPECT_EQ(session->Last().Text(1, 1, 27), " 61 62 1b 5b 41 35 1b 4f 50");
}

TEST(TmuxSession, RunsTheProgramOnTheFakeClockInItsTimeZone) {
  SessionOptions options;
  options.command = {"/bin/sh", "-c", "date '+%m-%d-%Y %H:%M:%S'; sleep 30; date '+%m-%d-%Y %H:%M:%S'; exec sleep 600"};
  options.fakeClock = FakeClock{"2026-12-22 23:59:55", 60, "Pacific/Auckland"};
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("two dates", [](const Screen& s) { return s.Text(2).find("-2026") != std::string::npos; }));
  const Screen& screen = session->Last();
  EXPECT_EQ(screen.Text(1, 1, 16), "12-22-2026 23:59");
  // Thirty seconds of the program's sleep pass in half a second; the child keeps the fake clock.
  std::smatch match;
  const std::string second = screen.Text(2);
  ASSERT_TRUE(std::regex_search(second, match, std::regex(R"(^12-23-2026 00:0([01]):(\d\d))"))) << second;
  const int seconds = std::stoi(match[1]) * 60 + std::stoi(match[2]);
  EXPECT_GE(seconds, 25);
  EXPECT_LE(seconds, 90);
}

TEST(TmuxSession, ResizesThePane) {
  SessionOptions options;
  options.command = {"/bin/sh", "-c", "trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done"};
  options.width = 70;
  options.height = 20;
  auto session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitFor("the first size", [](const Screen& s) { return s.Text(1, 1, 5) == "20 70"; }));
  EXPECT_EQ(session->Last().Width(), 70);
  ASSERT_TRUE(session->Resize(80, 25));
  ASSERT_TRUE(session->WaitFor("the new size", [](const Screen& s) { return s.Text(2, 1, 5) == "25 80"; }));
  EXPECT_EQ(session->Last().Width(), 80);
  EXPECT_EQ(session->Last().Height(), 25);
}

TEST(TmuxSession, AFailedWaitShowsTheLastScreen) {
  auto session = TmuxSession::Start(Printing("nothing else"));
  ASSERT_TRUE(session);
  const auto result = session->WaitFor("a miracle", [](const Screen&) { return false; }, 200ms);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("a miracle"), std::string::npos);
  EXPECT_NE(std::string(result.message()).find(" 1 |nothing else"), std::string::npos) << result.message();
}

TEST(TmuxSession, CleansUpServerProgramAndFolder) {
  std::filesystem::path folder;
  pid_t pid = 0;
  pid_t server = 0;
  {
    auto session = TmuxSession::Start(Printing("x"));
    ASSERT_TRUE(session);
    folder = session->Folder();
    // The program has printed, so it has been started.
    ASSERT_TRUE(session->WaitFor("the program's text", [](const Screen& s) { return s.Text(1, 1, 1) == "x"; }));
    pid = session->ProgramPid();
    server = session->ServerPid();
    ASSERT_TRUE(std::filesystem::exists(folder / "sock"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(ProcessRuns(pid)) << "the pane's program is still running";
  ASSERT_GT(server, 0);
  EXPECT_FALSE(ProcessRuns(server)) << "the tmux server is still running";
}

// Two sessions at once, as parallel tests have them: each its own server on its own socket in its
// own folder, and the end of one leaves the other running.
TEST(TmuxSession, EachSessionHasItsOwnServerSocketAndFolder) {
  auto first = TmuxSession::Start(Printing("first"));
  auto second = TmuxSession::Start(Printing("second"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first->Folder(), second->Folder());
  EXPECT_NE(first->ServerPid(), second->ServerPid());
  EXPECT_TRUE(std::filesystem::is_socket(first->Folder() / "sock"));
  EXPECT_TRUE(std::filesystem::is_socket(second->Folder() / "sock"));
  const pid_t firstServer = first->ServerPid();
  first.reset();
  EXPECT_FALSE(ProcessRuns(firstServer));
  EXPECT_TRUE(second->WaitFor("the second session's text", [](const Screen& s) { return s.Text(1, 1, 6) == "second"; }));
}

// The server's environment is the caller's choice, whole: nothing of the test's own comes in.
TEST(TmuxSession, GivesTheServerExactlyTheEnvironmentAskedFor) {
  setenv("QUORRA_LEAK_CHECK", "leaked", 1);
  SessionOptions options = Printing("x");
  options.serverEnvironment = std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}, {"HOME", "/nowhere"}};
  auto session = TmuxSession::Start(options);
  unsetenv("QUORRA_LEAK_CHECK");
  ASSERT_TRUE(session);
  std::vector<std::string> variables;
  ASSERT_TRUE(session->GlobalEnvironment(variables));
  std::set<std::string> names;
  for (const auto& v : variables) names.insert(v.substr(0, v.find('=')));
  EXPECT_EQ(names, (std::set<std::string>{"HOME", "PATH", "PWD"})) << "tmux itself adds PWD";
}

// A tmux in front of the real one whose first `failures` session starts fail as a server does
// that cannot start (on a host whose /dev/null is no device): a fault no test can cause in the
// host itself. It is first on PATH while it lives.
class FailingTmux {
 public:
  explicit FailingTmux(int failures) {
    const std::string path = std::getenv("PATH");
    std::string real;
    for (const auto& dir : Split(path, ':')) {
      if (!dir.empty() && access((dir + "/tmux").c_str(), X_OK) == 0) {
        real = dir + "/tmux";
        break;
      }
    }
    const auto script = folder_.Path() / "tmux";
    std::ofstream(script) << "#!/bin/sh\n"
                             "case \" $* \" in *\" new-session \"*)\n"
                             "  n=$(($(cat '" << Count().string() << "' 2>/dev/null || echo 0) + 1))\n"
                             "  echo $n > '" << Count().string() << "'\n"
                             "  if [ $n -le " << failures << " ]; then echo 'server exited unexpectedly' >&2; exit 1; fi;;\n"
                             "esac\n"
                             "exec '" << real << "' \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    oldPath_ = path;
    setenv("PATH", (folder_.Path().string() + ":" + path).c_str(), 1);
  }
  ~FailingTmux() { setenv("PATH", oldPath_.c_str(), 1); }

  // How many session starts were tried.
  int Starts() const {
    std::ifstream in(Count());
    int n = 0;
    in >> n;
    return n;
  }

 private:
  static std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
  }
  std::filesystem::path Count() const { return folder_.Path() / "starts"; }

  TemporaryFolder folder_{"quorra-failing-tmux"};
  std::string oldPath_;
};

TEST(TmuxSession, TriesAFailedServerStartOnceMore) {
  FailingTmux tmux(1);
  auto session = TmuxSession::Start(Printing("started"));
  ASSERT_TRUE(session);
  EXPECT_EQ(tmux.Starts(), 2);
  EXPECT_TRUE(session->WaitFor("the program's text", [](const Screen& s) { return s.Text(1, 1, 7) == "started"; }));
}

TEST(TmuxSession, AFailedStartReportsTmuxsErrorAndExitStatus) {
  FailingTmux tmux(2);
  testing::TestPartResultArray failures;
  std::unique_ptr<TmuxSession> session;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    session = TmuxSession::Start(Printing("never"));
  }
  EXPECT_FALSE(session);
  EXPECT_EQ(tmux.Starts(), 2) << "one start and one more try";
  ASSERT_EQ(failures.size(), 1);
  const std::string message = failures.GetTestPartResult(0).message();
  EXPECT_NE(message.find("could not start the session: `tmux new-session"), std::string::npos) << message;
  EXPECT_NE(message.find("ended with exit status 1, writing: server exited unexpectedly"), std::string::npos) << message;
  EXPECT_NE(message.find("and again: "), std::string::npos) << message;
}

// A server gone in the middle of a wait: the wait ends with tmux's own words, not a timeout.
TEST(TmuxSession, AWaitOnAVanishedServerReportsTmuxsError) {
  auto session = TmuxSession::Start(Printing("x"));
  ASSERT_TRUE(session);
  ASSERT_EQ(kill(session->ServerPid(), SIGKILL), 0);
  while (ProcessRuns(session->ServerPid())) std::this_thread::sleep_for(20ms);
  const auto result = session->WaitFor("a screen", [](const Screen&) { return false; });
  EXPECT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("tmux could not read the pane: `tmux display-message"), std::string::npos) << message;
  EXPECT_NE(message.find("ended with exit status 1, writing: "), std::string::npos) << message;
  EXPECT_NE(message.find("while waiting for a screen"), std::string::npos) << message;
}

TEST(XtermPalette, FindsTheNearestFixedEntryOfABorderColour) {
  struct Case {
    int vga;
    Rgb rgb;
    int index;
  };
  const Case cases[] = {
      {32, {85, 0, 0}, 52},       // dark red: cube 95,0,0
      {4, {170, 0, 0}, 124},      // red: cube 175,0,0
      {0, {0, 0, 0}, 16},         // black: the cube's corner, not system colour 0
      {63, {255, 255, 255}, 231}, // white
      {56, {85, 85, 85}, 240},    // dark grey: grey ramp 88
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VgaOverscanRgb(c.vga), c.rgb) << "VGA " << c.vga;
    EXPECT_EQ(NearestXterm256(c.rgb), c.index) << "VGA " << c.vga;
  }
}

}  // namespace
}  // namespace e2e
