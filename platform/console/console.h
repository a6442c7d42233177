// platform/console/: the PC text console: screen buffer, console input and output, keys, mouse.
// The text console: the screen buffer with its text window, cursor and colours, printing,
// the keyboard with line and field input, function-key traps, waits, and the time texts.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/clock.h"
#include "platform/console/device.h"
#include "platform/console/screen.h"
#include "platform/control.h"

namespace platform {

// Extended key codes (the character after character 0).
namespace key {
inline constexpr int UP = 72, DOWN = 80, LEFT = 75, RIGHT = 77, HOME = 71, END = 79;
inline constexpr int PGUP = 73, PGDN = 81, INS = 82, DEL = 83;
inline constexpr int F1 = 59;         // F1-F10: 59-68
inline constexpr int SHIFT_F1 = 84;   // 84-93
inline constexpr int CTRL_F1 = 94;    // 94-103
inline constexpr int ALT_F1 = 104;    // 104-113
inline constexpr int F11 = 133, F12 = 134;
inline constexpr char ENTER = 13, ESC = 27, BACKSPACE = 8;
inline Key Extended(int code) { return Key{'\0', static_cast<char>(code)}; }
}  // namespace key

// The window: rows top..bottom, columns left..right of the screen, counted from 1.
struct TextWindow {
  int top = 1, bottom = SCREEN_ROWS, left = 1, right = SCREEN_COLS;
};

class Console {
 public:
  Console(Device& device, Clock& clock);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // ---- Screen, window, cursor, colours (console_output.cpp) ----
  const ScreenState& Screen() const { return screen_; }
  const TextWindow& Window() const { return window_; }
  // Rows and columns of the screen; the cursor goes to the window's top-left. Outside: error 5.
  void SetWindow(int top, int bottom, int left, int right, QUORRA_HERE);
  void ResetWindow();  // the whole screen
  // Window-relative; either may be omitted. Outside the window: error 5.
  void Locate(std::optional<int> row, std::optional<int> col, QUORRA_HERE);
  int CursorRow() const;  // window-relative
  int CursorCol() const;
  void ShowCursor(bool visible);
  void SetBlockCursor();
  void SetNormalCursor();
  // Fore 0-15, 16-31 blinking; back 0-7, 8-15 act as 0-7; border 0-15 (text colour numbers,
  // through the default palette). Anything else: error 5. Each may be omitted.
  void SetColor(std::optional<int> fore, std::optional<int> back = std::nullopt,
                std::optional<int> border = std::nullopt, QUORRA_HERE);
  int Fore() const { return fore_; }   // 0-31
  int Back() const { return back_; }   // 0-7
  std::uint8_t CurrentAttribute() const;
  // Text in code page 437 bytes at the cursor, in the current colours; wraps at the window's
  // last column and scrolls the window at its bottom.
  void Print(std::string_view text);
  // The user's text (UTF-8: titles, commands, file names, lines of the user's files) at the
  // cursor, one cell per character: its code page 437 glyph, the stand-in where it has none, a
  // blank for a control character (a tab moves nothing). Wraps and scrolls as Print.
  void PrintText(std::string_view text);
  void NewLine();
  // Blank or "-", the digits, a blank.
  void PrintNumber(long long value);
  // A blank and the value right-aligned in two places (" ##").
  void PrintNumber2(long long value);
  void ClearWindow();
  // Whole screen buffer; cursor and colours are kept.
  const ScreenImage& ReadScreen() const { return screen_.cells; }
  void WriteScreen(const ScreenImage& image);
  // The row of the screen shown that carries no text, field or key, which a terminal one row
  // short leaves off (0: none; such a terminal then asks for a larger one).
  void SetSpareRow(int row) { screen_.spareRow = row; }
  // VGA overscan value, handed on unchanged.
  void SetBorder(int value);
  void EnableBlink();

  // ---- Keyboard, traps and waits (console_input.cpp) ----
  // No wait: "" when no key is waiting.
  Key PollKey();
  // Waits at most maxWait for a key; "" when none came.
  Key PollKey(std::chrono::milliseconds maxWait);
  // Polls until a key arrives, serving traps meanwhile.
  Key WaitKey();
  // n characters; an extended key gives character 0.
  std::string WaitKeys(int n);
  // Echoed, with the cursor shown meanwhile; up to 255 characters, returned in UTF-8 as typed;
  // Backspace or Left deletes
  // the last, Esc all; Enter ends.
  std::string LineInput(bool newLineAfter = true);
  // The same editor; the first field: leading blanks skipped; a quoted field ends at the
  // closing quote, otherwise the field ends at the first comma.
  std::string FieldInput(bool newLineAfter = true);

  // Trap n (1-10, F1-F10): with the trap on, the key with any shift is consumed when it
  // arrives and its routine runs at the next step point; the trap is off while it runs.
  void SetTrap(int n, std::function<void()> routine, QUORRA_HERE);
  void TrapOn(int n, QUORRA_HERE);
  void TrapOff(int n, QUORRA_HERE);
  void ClearTraps();
  // Serves pending traps. Every wait and poll calls it; long walks call it between steps.
  void StepPoint();
  // While held, trap keys are still consumed, but their routines wait for the release.
  class TrapHold {
   public:
    explicit TrapHold(Console& c) : console_(c) { ++console_.trapHolds_; }
    ~TrapHold() { --console_.trapHolds_; }
    TrapHold(const TrapHold&) = delete;
    TrapHold& operator=(const TrapHold&) = delete;
   private:
    Console& console_;
  };

  // s x 18.20648 ticks, rounded; traps served; keys do not end it.
  void Delay(double seconds);
  // As Delay, but a key ends it early; the key stays unread.
  void KeyWait(double seconds);
  // Waits until t on the monotonic clock or until a key is waiting (it stays unread), serving
  // traps; true when a key ended the wait.
  bool KeyWaitUntil(MonoTime t);
  // Waits until t on the monotonic clock, serving traps.
  void WaitUntil(MonoTime t);
  // Makes the device show the screen buffer now.
  void Flush();
  // A key as if typed now, after those waiting: a trapped key arms its trap.
  void PushKey(Key k) { Accept(std::move(k)); }
  // Mouse reports come as keys (platform/mouse.h) while on; off when the program starts.
  void EnableMouse(bool on) { device_.SetMouse(on); }
  // Cells that name a key on the screen (the installer's panel, the menu's key legend): a
  // left-button press on one is that key, wherever the program reads or traps keys. Set for the
  // screen that shows them; empty by default.
  struct ClickKey {
    int row, fromCol, toCol;
    Key key;
  };
  void SetClickKeys(std::vector<ClickKey> keys) { clickKeys_ = std::move(keys); }
  // The key a cell names, if it names one.
  std::optional<Key> ClickKeyAt(int row, int col) const;

  // ---- Time ----
  Clock& GetClock() { return clock_; }
  std::string Date();   // "MM-DD-YYYY"
  std::string Time();   // "HH:MM:SS"
  double Timer();       // seconds since midnight in tick steps

  // ---- Child processes ----
  // The terminal goes to a child; traps are not watched until ResumeAfterChild.
  void SuspendForChild();
  void ResumeAfterChild();

 private:
  void PutChar(std::uint8_t ch);
  void ScrollWindow();
  void AdvanceRow();
  void SyncCursor();
  void DrainDevice(MonoTime deadline);
  void Accept(Key k);
  bool TakeTrapKey(const Key& k);
  std::string EditLine(bool newLineAfter);
  void EraseLastEchoed();

  Device& device_;
  Clock& clock_;
  ScreenState screen_;
  TextWindow window_;
  int row_ = 1, col_ = 1;       // absolute cursor
  bool wrapPending_ = false;    // the last column has been written; the next character wraps
  int fore_ = 7, back_ = 0;

  std::deque<Key> keys_;
  std::vector<ClickKey> clickKeys_;
  struct Trap {
    std::function<void()> routine;
    bool on = false;
    bool running = false;
  };
  std::array<Trap, 11> traps_{};  // 1-10
  std::deque<int> pendingTraps_;
  int trapHolds_ = 0;
  bool childRunning_ = false;
};

// Number texts: " 53 ", "-7 "; " ##" gives " 5" and "12" after the blank.
std::string FormatNumber(long long value);
std::string FormatNumber2(long long value);

}  // namespace platform
