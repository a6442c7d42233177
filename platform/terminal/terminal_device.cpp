// The real terminal as a Device: raw mode, waits on the terminal with the Escape time-out,
// output through the presenter, resizes, hand-over to children, and the terminal restored on
// every way out, signals and crashes included.
#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/console/mouse.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminfo.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

// Modes a child may have left on that would spoil our drawing or input: insert mode, origin
// mode, the G0 character set, mouse reports and bracketed paste.
constexpr std::string_view TERMINAL_MODES_RESET =
    "\x1b[4l\x1b[?6l\x1b(B\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l";

// Button presses and releases only (no motion: an idle mouse sends nothing), in xterm's SGR
// form, which has no limit on the column.
constexpr std::string_view MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

constexpr int END_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The crash handlers' stack: in the program's image, untouched (and so not in memory) until a
// crash uses it, and valid to the process's last instant.
alignas(16) char altStack[64 * 1024];
// A read that may not wait looks at the terminal at most this often: a walk that reaches many
// step points between two waits looks once, and a key is noticed this much late at most.
constexpr MonoTime INPUT_CHECK_INTERVAL = std::chrono::milliseconds(1);

// What the signal handlers need, set up before they are installed. Signals are process-wide,
// so this is the one place where the terminal's state is global.
struct SignalShared {
  volatile std::sig_atomic_t active = 0;     // raw mode is ours to undo
  volatile std::sig_atomic_t suspended = 0;  // a child has the terminal
  volatile std::sig_atomic_t continued = 0;  // we were stopped and have been continued
  volatile std::sig_atomic_t resized = 0;    // SIGWINCH came: the size is to be read again
  termios saved{};                           // as the terminal was found
  termios raw{};
  std::array<char, 512> restore{};           // attributes, cursor shape and visibility reset
  std::size_t restoreLength = 0;
  int wakeWrite = -1;                        // the self-pipe a wait wakes up on
};
SignalShared shared;

void Wake() {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(shared.wakeWrite, &byte, 1);
  errno = savedErrno;
}

// The terminal's modes set in one call, at once or after the output already written (TCSANOW,
// TCSADRAIN). glibc's tcsetattr reads them before and after (three calls) to notice control
// flags a pseudo-terminal did not take, where the program changes none but the character
// size; where its termios begins as the kernel's does, the kernel is asked directly.
// Async-signal-safe.
bool SetModes(int when, const termios& modes) {
  constexpr bool KERNEL_LAYOUT = offsetof(termios, c_line) == 16 && offsetof(termios, c_cc) == 17 && NCCS >= 19;
  if constexpr (KERNEL_LAYOUT) {
    return ioctl(STDIN_FILENO, when == TCSANOW ? TCSETS : TCSETSW, &modes) == 0;
  } else {
    return tcsetattr(STDIN_FILENO, when, &modes) == 0;
  }
}

// Async-signal-safe: write(2) and ioctl only.
void RestoreFromSignal() {
  if (!shared.active || shared.suspended) return;
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, shared.restore.data(), shared.restoreLength);
  SetModes(TCSANOW, shared.saved);
}

void DefaultAndRaise(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered, with its default action, when the handler returns
}

// The terminal is gone (its input ended or failed, as a closed pseudo-terminal's does):
// nothing can be shown or typed any more, so the program ends as a hang-up ends it, also where
// SIGHUP is ignored or blocked (nohup, some session managers).
[[noreturn]] void EndAsHangUp() {
  RestoreFromSignal();
  shared.active = 0;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGHUP, &dfl, nullptr);
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void OnEndSignal(int sig) {
  // While a child runs, the keyboard's Ctrl+C and Ctrl+\ are the child's business.
  if ((sig == SIGINT || sig == SIGQUIT) && shared.suspended) return;
  RestoreFromSignal();
  shared.active = 0;
  DefaultAndRaise(sig);
}

void OnCrash(int sig) {
  RestoreFromSignal();
  shared.active = 0;
  DefaultAndRaise(sig);
}

void OnResize(int) {
  shared.resized = 1;
  Wake();
}

void OnStop(int) {
  const int savedErrno = errno;
  RestoreFromSignal();
  struct sigaction dfl {}, ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued (in an orphaned
  sigprocmask(SIG_BLOCK, &stop, nullptr);    // process group the stop is dropped)
  sigaction(SIGTSTP, &ours, nullptr);
  if (shared.active && !shared.suspended) {
    SetModes(TCSANOW, shared.raw);
    shared.continued = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  if (shared.active && !shared.suspended) {
    SetModes(TCSANOW, shared.raw);
    shared.continued = 1;
    Wake();
  }
  errno = savedErrno;
}

termios RawMode(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalSize QuerySize() {
  winsize ws{};
  if ((ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 || ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) &&
      ws.ws_row > 0 && ws.ws_col > 0) {
    return TerminalSize{ws.ws_row, ws.ws_col};
  }
  return TerminalSize{};
}

// The line's output speed in bits per second (0 where unknown), for the padding of delays.
int OutputBaud(const termios& t) {
  struct Speed {
    speed_t code;
    int baud;
  };
  static constexpr Speed SPEEDS[] = {
      {B300, 300},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
      {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200}, {B230400, 230400},
      {B460800, 460800}, {B921600, 921600},
  };
  const speed_t code = cfgetospeed(&t);
  for (const Speed& s : SPEEDS) {
    if (s.code == code) return s.baud;
  }
  return 0;
}

}  // namespace

struct TerminalDevice::Impl {
  Impl(Clock& c, TerminalDescription d, std::chrono::milliseconds escapeDelay)
      : clock(c),
        presenter(std::move(d.caps)),
        decoder(presenter.Caps().utf8, std::move(d.keys), escapeDelay),
        mouseAvailable(d.mouse && !MouseSwitchedOff()),
        keypadTransmit(std::move(d.keypadTransmit)),
        keypadLocal(std::move(d.keypadLocal)) {}

  static bool MouseSwitchedOff() {
    const char* setting = std::getenv("QUORRA_MOUSE");
    return setting != nullptr && std::string_view(setting) == "off";
  }

  // Writes what is queued, then `bytes`, in one write where the terminal takes it all.
  void WriteAll(std::string_view bytes);
  // Bytes that go out with the next write: the modes set at the start, and the mouse switched
  // on, reach the terminal in the first frame's write instead of writes of their own. Every
  // wait and hand-over sends them first.
  void Queue(std::string_view bytes) { queued.append(bytes); }
  void FollowSize();
  // The bytes that bring the terminal to the last screen (none while a child has it).
  std::string Frame();
  void Redraw() { WriteAll(Frame()); }
  bool WaitForInput(MonoTime until);
  void ServeWake();
  void InstallSignals();
  void RemoveSignals();
  // Holds every signal the device handles, where the handlers stay installed to the end.
  void BlockSignals() const;
  // The presenter's hand-back, after the mouse reports are off where they are on (the signal
  // handlers' copy turns them off wherever they may be on) and the keypad is in its normal mode.
  std::string Release(bool mayBeOn) const {
    return std::string(mayBeOn ? MOUSE_OFF : "") + keypadLocal + presenter.Release();
  }
  // What our drawing and input expect, also after a child: the modes reset and the keypad
  // transmitting, as curses programs keep it.
  void TakeModes() {
    Queue(TERMINAL_MODES_RESET);
    Queue(keypadTransmit);
  }
  std::optional<Key> OnScreen(const Key& k) const;

  Clock& clock;
  Presenter presenter;
  KeyDecoder decoder;
  ScreenState lastScreen;
  bool havePicture = false;
  bool upToDate = false;  // the terminal shows lastScreen as it is, at the size known
  std::string queued;
  TerminalSize size;
  std::size_t bytesSent = 0;
  bool suspended = false;
  const bool mouseAvailable;  // the terminal reports the mouse and the user has not said no
  const std::string keypadTransmit, keypadLocal;
  bool mouseOn = false;       // the program wants mouse reports
  MonoTime lastInputCheck{std::numeric_limits<MonoTime::rep>::min()};
  int wakeRead = -1, wakeWrite = -1;
  int stdinFlags = -1, stdoutFlags = -1;  // as they were when a child got the terminal
  std::vector<std::pair<int, struct sigaction>> previous;
  bool processEnds = false;  // the program ends with the device: the kernel undoes the rest
};

void TerminalDevice::Impl::WriteAll(std::string_view bytes) {
  std::string joined;
  if (!queued.empty()) {
    joined = std::move(queued);
    queued.clear();
    joined.append(bytes);
    bytes = joined;
  }
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      bytesSent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
    } else {
      return;  // the terminal is gone
    }
  }
}

// The size is read when SIGWINCH says it changed, not at every frame.
void TerminalDevice::Impl::FollowSize() {
  if (!shared.resized) return;
  shared.resized = 0;
  size = QuerySize();
}

std::string TerminalDevice::Impl::Frame() {
  FollowSize();
  if (suspended || !havePicture) return {};
  upToDate = true;
  return presenter.Present(lastScreen, size);
}

void TerminalDevice::Impl::ServeWake() {
  char drain[64];
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
  const TerminalSize before = size;
  FollowSize();
  bool redraw = size != before;  // follow a resize at once, even while waiting for a key
  if (shared.continued) {
    shared.continued = 0;  // back from a stop: the shell may have drawn over us
    size = QuerySize();
    presenter.Invalidate();
    upToDate = false;
    redraw = true;
  }
  if (redraw) Redraw();
}

void TerminalDevice::Impl::InstallSignals() {
  stack_t stack{};
  stack.ss_sp = altStack;
  stack.ss_size = sizeof altStack;
  sigaltstack(&stack, nullptr);
  const auto install = [this](int sig, void (*handler)(int), int flags) {
    struct sigaction action {}, old {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (sigaction(sig, &action, &old) == 0) previous.emplace_back(sig, old);
  };
  for (int sig : END_SIGNALS) install(sig, OnEndSignal, 0);
  for (int sig : CRASH_SIGNALS) install(sig, OnCrash, SA_ONSTACK);
  install(SIGWINCH, OnResize, SA_RESTART);
  install(SIGTSTP, OnStop, SA_RESTART);
  install(SIGCONT, OnContinue, SA_RESTART);
}

void TerminalDevice::Impl::RemoveSignals() {
  for (auto it = previous.rbegin(); it != previous.rend(); ++it) sigaction(it->first, &it->second, nullptr);
  previous.clear();
}

void TerminalDevice::Impl::BlockSignals() const {
  sigset_t ours;
  sigemptyset(&ours);
  for (const auto& [sig, action] : previous) sigaddset(&ours, sig);
  sigprocmask(SIG_BLOCK, &ours, nullptr);
}

std::unique_ptr<TerminalDevice> TerminalDevice::Open(Clock& clock, std::string& problem) {
  // The modes as the terminal was found, and the output line's speed: read where a terminal
  // is looked for.
  termios saved{}, output{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0 || tcgetattr(STDOUT_FILENO, &output) != 0) {
    problem = "Quorra needs a terminal on its standard input and output.";
    return nullptr;
  }
  if (shared.active) {
    problem = "The terminal is already in use.";
    return nullptr;
  }
  // Only the character encoding is the user's: numbers, messages and times stay the
  // program's own (a decimal comma would change what is written); a UTF-8 locale's name is
  // enough, and only another name loads the locale's character type.
  const char* term = std::getenv("TERM");
  TerminalDescription description = DescribeTerminal(term ? term : "", LocaleCodeset(), OutputBaud(output),
                                                     HintsFromEnvironment(term ? term : ""));
  if (!description.problem.empty()) {
    problem = std::string(program_invocation_short_name) + ": " + description.problem;
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    problem = std::string("Quorra cannot wait for the terminal: ") + std::strerror(errno) + ".";
    return nullptr;
  }
  if (wake[0] >= FD_SETSIZE) {  // select watches only the first FD_SETSIZE descriptors
    close(wake[0]);
    close(wake[1]);
    problem = "Quorra cannot wait for the terminal: too many files are open.";
    return nullptr;
  }

  auto impl = std::make_unique<Impl>(clock, std::move(description), EscapeDelayFrom(std::getenv("ESCDELAY")));
  impl->wakeRead = wake[0];
  impl->wakeWrite = wake[1];
  impl->size = QuerySize();
  // What the terminal has sent before the start is read at the first wait or step point a
  // check's interval later, as a key typed just after a check is.
  impl->lastInputCheck = clock.Now();

  shared.saved = saved;
  shared.raw = RawMode(saved);
  const std::string restore = impl->Release(impl->mouseAvailable);
  shared.restoreLength = std::min(restore.size(), shared.restore.size());
  std::memcpy(shared.restore.data(), restore.data(), shared.restoreLength);
  shared.wakeWrite = wake[1];
  shared.suspended = 0;
  shared.continued = 0;
  shared.resized = 0;

  SetModes(TCSANOW, shared.raw);
  shared.active = 1;
  // Timed waits end when they are due, not up to the kernel's default 50 µs later: the button
  // rhythm is sixty waits.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  impl->InstallSignals();
  impl->TakeModes();
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(impl)));
}

TerminalDevice::TerminalDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalDevice::~TerminalDevice() {
  Impl& d = *impl_;
  if (!d.suspended) {
    std::string end = d.Frame();  // the final frame, at the terminal's present size
    end += d.presenter.SettleCursor(d.lastScreen);
    end += d.Release(d.mouseOn);
    d.WriteAll(end);
    SetModes(TCSADRAIN, shared.saved);
  }
  shared.active = 0;
  shared.wakeWrite = -1;
  if (d.processEnds) {
    // The handlers now only pass each signal on to its default action; held, none acts in
    // place of a disposition it replaced (an ignored hang-up) before the process ends.
    d.BlockSignals();
    return;
  }
  d.RemoveSignals();
  close(d.wakeRead);
  close(d.wakeWrite);
  stack_t none{};
  none.ss_flags = SS_DISABLE;
  sigaltstack(&none, nullptr);
}

void TerminalDevice::Present(const ScreenState& screen) {
  Impl& d = *impl_;
  // Every wait shows the picture first, and most find it as the one before: nothing to send.
  if (d.upToDate && d.queued.empty() && !shared.resized && screen == d.lastScreen) return;
  d.lastScreen = screen;
  d.havePicture = true;
  d.Redraw();
}

// Waits for input or the wake-up pipe until `until` on the monotonic clock, then takes what
// came. True when something came. One select does the whole wait: its time-out counts in
// microseconds, rounded up, so that a wait of the tone queue or a delay ends when it is due
// after one sleep, not a few microseconds early and again for the rest (each wake-up costs
// more CPU than all the drawing of a step). A clock that runs faster, as libfaketime's does,
// scales a select's time-out at every length (poll's only in whole milliseconds, and a ppoll's
// under a second not at all), so the ring, the rhythm and the delays follow the clock the
// program reads.
bool TerminalDevice::Impl::WaitForInput(MonoTime until) {
  constexpr long long US_PER_SECOND = 1'000'000LL, NS_PER_US = 1'000LL;
  const long long waitUs = (std::max<long long>(0, (until - clock.Now()).count()) + NS_PER_US - 1) / NS_PER_US;
  fd_set readable;
  FD_ZERO(&readable);
  if (!suspended) FD_SET(STDIN_FILENO, &readable);
  FD_SET(wakeRead, &readable);
  timeval timeout{static_cast<time_t>(waitUs / US_PER_SECOND), static_cast<suseconds_t>(waitUs % US_PER_SECOND)};
  const int ready = select(std::max(STDIN_FILENO, wakeRead) + 1, &readable, nullptr, nullptr, &timeout);
  lastInputCheck = clock.Now();
  if (ready < 0) return errno == EINTR;
  bool activity = false;
  if (ready > 0 && FD_ISSET(wakeRead, &readable)) {
    ServeWake();
    activity = true;
  }
  if (ready > 0 && !suspended && FD_ISSET(STDIN_FILENO, &readable)) {
    // One byte at a time, as far as the next key needs: what is typed after the key that ends
    // the program (Enter on an entry) stays with the terminal for the programs it runs, as the
    // keyboard's buffer kept it under DOS. The bytes of a key begun are taken while they are
    // there, so that a sequence is not cut by the Escape delay between two looks.
    for (;;) {
      char byte = 0;
      const ssize_t n = read(STDIN_FILENO, &byte, 1);
      if (n > 0) {
        decoder.Feed(std::string_view(&byte, 1), clock.Now());
        activity = true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        EndAsHangUp();  // in raw mode a read ends with nothing only when the terminal hung up
      }
      if (n <= 0 || !decoder.Pending()) break;
      pollfd more{STDIN_FILENO, POLLIN, 0};
      if (poll(&more, 1, 0) != 1 || (more.revents & POLLIN) == 0) break;
    }
  }
  return activity;
}

std::optional<Key> TerminalDevice::ReadKey(MonoTime deadline) {
  Impl& d = *impl_;
  for (;;) {
    if (auto k = d.decoder.Next()) {
      if (auto shown = d.OnScreen(*k)) return shown;
      continue;
    }
    const MonoTime now = d.clock.Now();
    if (const auto escapeEnd = d.decoder.Deadline(); escapeEnd && now >= *escapeEnd) {
      d.decoder.TimeOut();
      continue;
    }
    const MonoTime until = std::min(deadline, d.decoder.Deadline().value_or(deadline));
    if (until <= now && now < d.lastInputCheck + INPUT_CHECK_INTERVAL) return std::nullopt;
    // A mode asked for is on before a key is waited for; a look at what came needs none, and
    // the modes go out with the next frame.
    if (until > now && !d.queued.empty()) d.WriteAll({});
    if (d.WaitForInput(until)) continue;
    const MonoTime after = d.clock.Now();
    const auto escapeEnd = d.decoder.Deadline();
    if (after >= deadline && !(escapeEnd && after >= *escapeEnd)) return std::nullopt;
  }
}

void TerminalDevice::Suspend() {
  Impl& d = *impl_;
  if (d.suspended) return;
  // Our file flags, as the child may change them (non-blocking, append).
  d.stdinFlags = fcntl(STDIN_FILENO, F_GETFL);
  d.stdoutFlags = fcntl(STDOUT_FILENO, F_GETFL);
  d.WriteAll(d.presenter.SettleCursor(d.lastScreen) + d.Release(d.mouseOn));
  SetModes(TCSADRAIN, shared.saved);
  shared.suspended = 1;
  d.suspended = true;
  d.presenter.Invalidate();
  d.upToDate = false;
}

void TerminalDevice::Resume() {
  Impl& d = *impl_;
  if (!d.suspended) return;
  // Whatever the child left: our file flags, raw mode and drawing modes again.
  if (d.stdinFlags >= 0) fcntl(STDIN_FILENO, F_SETFL, d.stdinFlags);
  if (d.stdoutFlags >= 0) fcntl(STDOUT_FILENO, F_SETFL, d.stdoutFlags);
  SetModes(TCSANOW, shared.raw);
  shared.suspended = 0;
  d.suspended = false;
  d.size = QuerySize();  // the child may have seen a resize that was not ours to follow
  d.TakeModes();
  if (d.mouseOn) d.Queue(MOUSE_ON);
  d.presenter.Invalidate();
  d.upToDate = false;
}

void TerminalDevice::SetMouse(bool on) {
  Impl& d = *impl_;
  if (!d.mouseAvailable || on == d.mouseOn) return;
  d.mouseOn = on;
  if (!d.suspended) d.Queue(on ? MOUSE_ON : MOUSE_OFF);
}

// A mouse key in terminal cells as one in cells of the picture (below a row left off, one row
// further down); nothing for a release (the program acts on presses), a click in the margin, or
// while the terminal is too small for the picture. Other keys pass unchanged.
std::optional<Key> TerminalDevice::Impl::OnScreen(const Key& k) const {
  const auto event = AsMouse(k);
  if (!event) return k;
  const PictureLayout layout = PictureLayout::For(size, lastScreen.spareRow);
  if (!mouseOn || !event->press || !layout.shown) return std::nullopt;
  MouseEvent unfolded = *event;  // where the cell would be with no row left off
  unfolded.row = layout.ScreenRow(event->row) + layout.rowOffset;
  const auto cell = platform::OnScreen(unfolded, layout.rowOffset, layout.colOffset);
  if (!cell) return std::nullopt;
  return MouseKey(*cell);
}

std::size_t TerminalDevice::BytesSent() const { return impl_->bytesSent; }

void TerminalDevice::EndWithProcess() { impl_->processEnds = true; }

}  // namespace platform
