// The terminal device on a pseudo-terminal: raw mode and its undoing, real waits with the
// Escape time-out, keys decoded, output counted, a resize followed at once, and the hand-over
// to a child that leaves the terminal in a strange mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_device.h"
#include "tests/unit/latin1_locale.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal standing in for stdin and stdout while a test runs; what the program
// writes is collected from the other side. Facts are checked after stdout is back, so that
// failure messages reach the test log.
class TerminalDeviceOnPty : public testing::Test {
 protected:
  void SetUp() override {
    stop_ = false;
    output_.clear();
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    SetSize(25, 80);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    SetEnv("TERM", "xterm-256color");
    SetEnv("LC_ALL", "C.UTF-8");
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    reader_ = std::thread([this] { Collect(); });
  }

  void TearDown() override { RestoreStdio(); }

  void RestoreStdio() {
    if (savedIn_ < 0) return;
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    savedIn_ = savedOut_ = -1;
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
    savedEnv_.clear();
  }

  // Sets (or with null, removes) a variable of the environment until the test ends.
  void SetEnv(const char* name, const char* value) {
    const char* old = std::getenv(name);
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  void Collect() {
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char bytes[4096];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(bytes, static_cast<std::size_t>(n));
    }
  }

  // What the program has written so far, once `count` bytes have arrived (or a second passed).
  std::string Output(std::size_t count) {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (output_.size() >= count) return output_;
      }
      std::this_thread::sleep_for(10ms);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  void Type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void SetSize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  static bool Raw(const termios& t) {
    return !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST) && !(t.c_iflag & (ICRNL | IXON));
  }
  static bool Same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
  }

  int master_ = -1, slave_ = -1;
  int savedIn_ = -1, savedOut_ = -1;
  termios original_{};
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

// The distinct rows that cursor addresses (CSI row;col H) in these bytes go to: a full frame
// goes to every row of the picture, however few bytes its blanks take.
int RowsAddressed(const std::string& bytes) {
  std::set<int> rows;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'H') rows.insert(end == at + 2 ? 1 : std::atoi(bytes.c_str() + at + 2));
  }
  return static_cast<int>(rows.size());
}

TEST_F(TerminalDeviceOnPty, RawModeKeysWaitsResizeHandOverAndRestore) {
  HostClock clock;
  std::string problem;
  struct Facts {
    bool opened = false, rawAfterOpen = false;
    std::optional<Key> up, escape, nothing, alt;
    std::chrono::milliseconds escapeWait{0}, idleWait{0};
    std::size_t firstFrame = 0, bytesAfterFirst = 0, resizeBytes = 0, afterResume = 0, total = 0;
    bool cookedWhileSuspended = false, rawAfterResume = false;
    std::string frame, resized;
  } f;
  {
    auto device = TerminalDevice::Open(clock, problem);
    f.opened = device != nullptr;
    if (device) {
      f.rawAfterOpen = Raw(Modes());
      ScreenState screen;
      screen.Put(1, 1, 0xC9, Attribute(14, 1));
      screen.cursorRow = 3;
      screen.cursorCol = 5;
      device->Present(screen);
      f.bytesAfterFirst = device->BytesSent();
      f.frame = Output(f.bytesAfterFirst);

      Type("\x1b[A");
      f.up = device->ReadKey(clock.Now() + 1s);
      Type("\x1b" "f");
      f.alt = device->ReadKey(clock.Now() + 1s);
      Type("\x1b");
      MonoTime start = clock.Now();
      f.escape = device->ReadKey(clock.Now() + 1s);
      f.escapeWait = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start);
      start = clock.Now();
      f.nothing = device->ReadKey(clock.Now() + 120ms);
      f.idleWait = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start);

      // A resize while waiting for a key: the picture follows at once, centred.
      const std::size_t before = device->BytesSent();
      SetSize(31, 100);
      raise(SIGWINCH);
      device->ReadKey(clock.Now() + 100ms);
      f.resizeBytes = device->BytesSent() - before;
      f.resized = Output(device->BytesSent()).substr(before);

      // A child that leaves the terminal in a strange mode.
      device->Suspend();
      f.cookedWhileSuspended = Same(Modes(), original_);
      termios strange = Modes();
      cfmakeraw(&strange);
      strange.c_oflag |= OPOST;
      strange.c_lflag |= ECHO;
      tcsetattr(slave_, TCSANOW, &strange);
      device->Resume();
      f.rawAfterResume = Raw(Modes());
      const std::size_t beforeRedraw = device->BytesSent();
      device->Present(screen);
      f.afterResume = device->BytesSent() - beforeRedraw;
      f.total = device->BytesSent();
    }
  }
  const termios after = Modes();
  const std::string all = Output(f.total);
  RestoreStdio();

  ASSERT_TRUE(f.opened) << problem;
  EXPECT_TRUE(f.rawAfterOpen);
  EXPECT_EQ(RowsAddressed(f.frame), 25) << "a full frame: every row drawn";
  EXPECT_EQ(f.frame.size(), f.bytesAfterFirst) << "every byte written is counted";
  EXPECT_NE(f.frame.find("\xe2\x95\x94"), std::string::npos) << "the glyph of 0xC9 as UTF-8";
  EXPECT_EQ(f.up, key::Extended(key::UP));
  EXPECT_EQ(f.alt, key::Extended(33));
  EXPECT_EQ(f.escape, Key(1, key::ESC));
  EXPECT_GE(f.escapeWait, ESCAPE_TIMEOUT);
  EXPECT_LT(f.escapeWait, 500ms);
  EXPECT_EQ(f.nothing, std::nullopt);
  EXPECT_GE(f.idleWait, 110ms);
  EXPECT_EQ(RowsAddressed(f.resized), 25) << "a full redraw at the new size: every row of the picture";
  EXPECT_NE(f.resized.find("\x1b[48;5;16m"), std::string::npos) << "the margin in the border colour";
  EXPECT_NE(f.resized.find("\x1b[4;11H"), std::string::npos) << "the picture at row 4, column 11";
  EXPECT_TRUE(f.cookedWhileSuspended);
  EXPECT_TRUE(f.rawAfterResume);
  EXPECT_EQ(RowsAddressed(all.substr(f.total - f.afterResume, f.afterResume)), 25) << "everything drawn again after the child";
  EXPECT_TRUE(Same(after, original_)) << "the terminal's modes as they were found";
  EXPECT_EQ(all.find("\x1b[?1049"), std::string::npos);
  EXPECT_EQ(all.substr(all.size() - 6), "\x1b[?25h") << "the cursor shown at the end";
}

// The mouse mode switches as the program asks, off for a child and at the end, and only where
// the terminal has a mouse and the user has not said no; presses come in cells of the picture,
// which a 100 x 31 terminal shows 3 rows down and 10 columns in.
TEST_F(TerminalDeviceOnPty, MouseReportsAreOnOnlyWhileTheProgramWantsThem) {
  struct Case {
    const char* name;
    const char* term;
    const char* setting;
    bool reports;
  };
  const Case cases[] = {
      {"an xterm", "xterm-256color", nullptr, true},
      {"QUORRA_MOUSE=off", "xterm-256color", "off", false},
      {"another QUORRA_MOUSE value", "xterm-256color", "on", true},
      {"a vt100, which has no mouse", "vt100", nullptr, false},
  };
  constexpr std::string_view ON = "\x1b[?1000h\x1b[?1006h", OFF = "\x1b[?1006l\x1b[?1000l";
  for (const Case& c : cases) {
    if (&c != cases) SetUp();  // a fresh terminal for each case
    SetEnv("TERM", c.term);
    SetEnv("QUORRA_MOUSE", c.setting);
    SetSize(31, 100);
    HostClock clock;
    std::string problem;
    std::string beforeOn, whileOn, suspended, resumed;
    std::optional<Key> press, margin;
    std::size_t total = 0, sentAtOpen = 0;
    {
      auto device = TerminalDevice::Open(clock, problem);
      if (device) {
        sentAtOpen = device->BytesSent();
        device->Present(ScreenState{});  // the first frame, with the modes
        beforeOn = Output(device->BytesSent());
        device->SetMouse(true);
        Type("\x1b[<0;9;6Mx");  // the left margin
        margin = device->ReadKey(clock.Now() + 1s);  // the mode goes out before the wait
        whileOn = Output(device->BytesSent()).substr(beforeOn.size());
        Type("\x1b[<0;15;8M\x1b[<0;15;8m");
        press = device->ReadKey(clock.Now() + (c.reports ? 1000ms : 200ms));  // none comes when off
        std::size_t mark = device->BytesSent();
        device->Suspend();
        suspended = Output(device->BytesSent()).substr(mark);
        mark = device->BytesSent();
        device->Resume();
        device->Present(ScreenState{});  // the picture again, as the console shows it after a child
        resumed = Output(device->BytesSent()).substr(mark);
        total = device->BytesSent();
      }
    }
    const std::string all = Output(total + 6);  // at least the cursor shown again at the end
    RestoreStdio();
    ASSERT_TRUE(problem.empty()) << c.name << ": " << problem;
    EXPECT_EQ(sentAtOpen, 0u) << c.name << ": the modes go out with the first frame, in its write";
    EXPECT_TRUE(beforeOn.starts_with("\x1b[4l")) << c.name << ": the modes reset before the picture";
    EXPECT_EQ(beforeOn.find(ON), std::string::npos) << c.name << ": off until the program asks";
    EXPECT_EQ(whileOn == ON, c.reports) << c.name;
    EXPECT_EQ(suspended.find(OFF) != std::string::npos, c.reports) << c.name << ": off for a child";
    EXPECT_EQ(resumed.find(ON) != std::string::npos && resumed.find(ON) > resumed.rfind("\x1b[?1000l"), c.reports)
        << c.name << ": on again after it, past the modes reset";
    EXPECT_EQ(all.rfind(OFF) != std::string::npos && all.rfind(OFF) > all.rfind(ON), c.reports)
        << c.name << ": off at the end";
    if (c.reports) {
      EXPECT_EQ(margin, Key("x")) << c.name << ": nothing for the margin";
      ASSERT_TRUE(press && AsMouse(*press)) << c.name;
      EXPECT_EQ(AsMouse(*press)->row, 5) << c.name;
      EXPECT_EQ(AsMouse(*press)->col, 5) << c.name;
    } else {
      EXPECT_EQ(margin, Key("x")) << c.name << ": reports are dropped while the mouse is off";
      EXPECT_EQ(press, std::nullopt) << c.name;
    }
  }
}

TEST_F(TerminalDeviceOnPty, EscdelaySetsHowLongALoneEscapeWaits) {
  SetEnv("ESCDELAY", "300");
  HostClock clock;
  std::string problem;
  std::optional<Key> early, up, escape;
  std::chrono::milliseconds escapeWait{0};
  {
    auto device = TerminalDevice::Open(clock, problem);
    if (device) {
      // 150 ms after ESC the key is still undecided (with the default 50 ms it would be Escape),
      // so the rest of the sequence still makes it the Up key.
      Type("\x1b");
      early = device->ReadKey(clock.Now() + 150ms);
      Type("[A");
      up = device->ReadKey(clock.Now() + 1s);
      Type("\x1b");
      const MonoTime start = clock.Now();
      escape = device->ReadKey(clock.Now() + 2s);
      escapeWait = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start);
    }
  }
  RestoreStdio();
  ASSERT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(early, std::nullopt);
  EXPECT_EQ(up, key::Extended(key::UP));
  EXPECT_EQ(escape, Key(1, key::ESC));
  EXPECT_GE(escapeWait, 300ms);
}

TEST_F(TerminalDeviceOnPty, TerminalThatCannotPlaceTheCursorIsRefusedByItsType) {
  struct Case {
    const char* term;
    std::string shown;
  };
  const Case cases[] = {{"dumb", "TERM=dumb"}, {nullptr, "TERM not set"},
                        {"no-such-terminal", "TERM=no-such-terminal, a type terminfo does not know"}};
  std::vector<std::string> problems;
  std::vector<bool> opened;
  for (const Case& c : cases) {
    SetEnv("TERM", c.term);
    HostClock clock;
    std::string problem;
    opened.push_back(TerminalDevice::Open(clock, problem) != nullptr);
    problems.push_back(problem);
  }
  const termios after = Modes();
  const std::string written = Output(0);
  RestoreStdio();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(opened[i]) << cases[i].shown;
    EXPECT_EQ(problems[i], std::string(program_invocation_short_name) + ": this terminal (" + cases[i].shown +
                               ") cannot place the cursor; run Quorra in a terminal such as xterm, or set TERM "
                               "to the terminal's type");
  }
  EXPECT_TRUE(Same(after, original_)) << "the terminal left as it was";
  EXPECT_EQ(written, "");
}

TEST_F(TerminalDeviceOnPty, AVt100InTheCLocaleGetsLineDrawingAndNoDelayMarks) {
  SetEnv("TERM", "vt100");
  SetEnv("LC_ALL", "C");
  HostClock clock;
  std::string problem;
  std::string frame;
  {
    auto device = TerminalDevice::Open(clock, problem);
    if (device) {
      ScreenState screen;
      for (int c = 1; c <= 80; ++c) screen.Put(1, c, c == 1 ? 0xC9 : c == 80 ? 0xBB : 0xCD, Attribute(15, 1));
      device->Present(screen);
      frame = Output(device->BytesSent());
    }
  }
  RestoreStdio();
  ASSERT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(frame.find("$<"), std::string::npos);
  EXPECT_NE(frame.find("\x1b)0"), std::string::npos) << "the line-drawing set made available";
  EXPECT_NE(frame.find("\x0elqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk"),
            std::string::npos);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(TerminalDevice, NoTerminalGivesAMessage) {
  const int savedIn = dup(STDIN_FILENO);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  dup2(pipeFds[0], STDIN_FILENO);
  HostClock clock;
  std::string problem;
  auto device = TerminalDevice::Open(clock, problem);
  dup2(savedIn, STDIN_FILENO);
  close(savedIn);
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(problem, "Quorra needs a terminal on its standard input and output.");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The keypad transmits (smkx) while the program owns the terminal and is normal again (rmkx)
// for a child and at the end, as each terminal's entry spells it; st's Insert and Delete then
// come as its entry lists them. Inside GNU screen the mouse stays off, so that Escape comes at
// once.
TEST_F(TerminalDeviceOnPty, TheKeypadTransmitsWhileOursAndScreenKeepsTheMouseOff) {
  struct Case {
    const char* term;
    const char* sty;  // GNU screen's session variable
    std::string_view transmit, local;
    bool mouse;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true},
      {"st-256color", nullptr, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true},
      {"rxvt-unicode-256color", nullptr, "\x1b=", "\x1b>", true},
      {"kitty", nullptr, "\x1b[?1h", "\x1b[?1l", true},
      {"screen-256color", "1.pts-0.host", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", false},
      {"xterm-256color", "1.pts-0.host", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", false},
  };
  for (const Case& c : cases) {
    if (&c != cases) SetUp();
    SetEnv("TERM", c.term);
    SetEnv("STY", c.sty);
    SetEnv("TMUX", nullptr);
    HostClock clock;
    std::string problem, opening, suspended, resumed;
    std::optional<Key> ins, del;
    std::size_t total = 0;
    {
      auto device = TerminalDevice::Open(clock, problem);
      if (device) {
        device->SetMouse(true);
        Type("\x1b[2~");
        ins = device->ReadKey(clock.Now() + 1s);  // what was asked for goes out before the wait
        opening = Output(device->BytesSent());
        Type("\x1b[3~");
        del = device->ReadKey(clock.Now() + 1s);
        std::size_t mark = device->BytesSent();
        device->Suspend();
        suspended = Output(device->BytesSent()).substr(mark);
        mark = device->BytesSent();
        device->Resume();
        device->Present(ScreenState{});
        resumed = Output(device->BytesSent()).substr(mark);
        total = device->BytesSent();
      }
    }
    const std::string all = Output(total + c.local.size());
    RestoreStdio();
    SCOPED_TRACE(std::string(c.term) + (c.sty ? " inside screen" : ""));
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_NE(opening.find(c.transmit), std::string::npos) << "transmit from the start";
    EXPECT_NE(suspended.find(c.local), std::string::npos) << "normal for a child";
    EXPECT_NE(resumed.find(c.transmit), std::string::npos) << "transmit again after it";
    EXPECT_GT(all.rfind(c.local), all.rfind(c.transmit)) << "normal at the end";
    EXPECT_EQ(opening.find("\x1b[?1000h") != std::string::npos, c.mouse) << "mouse reports";
    EXPECT_EQ(ins, key::Extended(key::INS));
    EXPECT_EQ(del, key::Extended(key::DEL));
  }
}

// The frame's encoding follows the locale's name where it says UTF-8, installed or not (as the
// host's text does), and the loaded locale's character set where it does not.
TEST_F(TerminalDeviceOnPty, TheFrameIsEncodedAsTheLocaleNamesIt) {
  const std::string& locales = LatinOneLocaleFolder();
  ASSERT_FALSE(locales.empty()) << "localedef could not compile de_DE.ISO-8859-1 (Debian's locales package)";
  enum class Bytes { Utf8, Latin1, Ascii };
  struct Case {
    const char *lcAll, *lang;
    Bytes bytes;
  };
  const Case cases[] = {
      {nullptr, "xx_YY.UTF-8", Bytes::Utf8},
      {"de_DE.ISO-8859-1", "C.UTF-8", Bytes::Latin1},
      {"", "POSIX", Bytes::Ascii},
  };
  for (const Case& c : cases) {
    if (&c != cases) SetUp();
    SetEnv("LC_ALL", c.lcAll);
    SetEnv("LANG", c.lang);
    SetEnv("LOCPATH", locales.c_str());
    std::setlocale(LC_CTYPE, "C");  // as a program starts
    HostClock clock;
    std::string problem, frame;
    {
      auto device = TerminalDevice::Open(clock, problem);
      if (device) {
        ScreenState screen;
        screen.Put(1, 1, 0x82, Attribute(15, 1));  // é
        device->Present(screen);
        frame = Output(device->BytesSent());
      }
    }
    RestoreStdio();
    std::setlocale(LC_CTYPE, "C");
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") + " LANG=" + c.lang);
    ASSERT_TRUE(problem.empty()) << problem;
    const bool utf8 = frame.find("\xC3\xA9") != std::string::npos;
    const bool latin1 = !utf8 && frame.find('\xE9') != std::string::npos;
    const bool ascii = std::all_of(frame.begin(), frame.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    EXPECT_EQ(utf8, c.bytes == Bytes::Utf8);
    EXPECT_EQ(latin1, c.bytes == Bytes::Latin1);
    EXPECT_EQ(ascii, c.bytes == Bytes::Ascii);
  }
}

// A child that leaves the terminal's files non-blocking: the program's own flags come back.
TEST_F(TerminalDeviceOnPty, TheFileFlagsAChildChangedComeBack) {
  HostClock clock;
  std::string problem;
  int whileChild = 0, after = 0;
  {
    auto device = TerminalDevice::Open(clock, problem);
    if (device) {
      device->Suspend();
      fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
      whileChild = fcntl(STDOUT_FILENO, F_GETFL);
      device->Resume();
      after = fcntl(STDOUT_FILENO, F_GETFL);
    }
  }
  RestoreStdio();
  ASSERT_TRUE(problem.empty()) << problem;
  EXPECT_NE(whileChild & O_NONBLOCK, 0) << "stdin and stdout share the terminal's open file";
  EXPECT_EQ(after & O_NONBLOCK, 0);
}

// At a program's end the terminal is restored as at any other, and the signals the device
// handled are held to the process's last instant: a hang-up the program was started to
// ignore (nohup) still changes nothing.
TEST_F(TerminalDeviceOnPty, AProgramsEndRestoresTheTerminalAndKeepsAnIgnoredHangUpIgnored) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    HostClock clock;
    std::string problem;
    {
      auto device = TerminalDevice::Open(clock, problem);
      if (!device) _exit(10);
      ScreenState screen;
      screen.Put(1, 1, 'Q', Attribute(15, 1));
      device->Present(screen);
      device->EndWithProcess();
    }
    if (!Same(Modes(), original_)) _exit(11);
    raise(SIGHUP);
    raise(SIGWINCH);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::string all = Output(0);
  for (int i = 0; i < 100 && !all.ends_with("\x1b[?25h"); ++i) {
    std::this_thread::sleep_for(10ms);
    all = Output(0);
  }
  const termios after = Modes();
  RestoreStdio();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no terminal, 11: its modes not restored";
  EXPECT_TRUE(Same(after, original_));
  ASSERT_GE(all.size(), 6u);
  EXPECT_EQ(all.substr(all.size() - 6), "\x1b[?25h") << "the cursor shown at the end";
}

}  // namespace
}  // namespace platform
