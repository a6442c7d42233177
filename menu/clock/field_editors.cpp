// The date and time field editors.
#include "menu/clock/field_editors.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace menu {
namespace {

constexpr char ESCAPE = 27, ENTER = 13, BACKSPACE = 8;

bool IsDigit(const platform::Key& k) { return k.size() == 1 && k[0] >= '0' && k[0] <= '9'; }

void CursorLeft(platform::Console& console) { console.Locate(std::nullopt, console.CursorCol() - 1); }

// Steps back over the last character typed: a blank in its place, the cursor on it.
void EraseBack(platform::Console& console) {
  CursorLeft(console);
  console.Print(" ");
  CursorLeft(console);
  console.ShowCursor(true);
}

void Type(platform::Console& console, std::string& text, int& position, char ch) {
  console.Print(std::string(1, ch));
  ++position;
  text[static_cast<std::size_t>(position - 1)] = ch;
}

// A stored value the field shows: cut to the field's width, or the template where it is
// shorter or holds anything but ASCII in that width (a cut must not split a character, and
// the field's places are one byte each).
void FitToField(std::string& value, std::string_view blank) {
  const bool ascii = value.size() >= blank.size() &&
                     std::all_of(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(blank.size()),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) value = blank;
  value.resize(blank.size());
}

}  // namespace

int LeadingNumber(const std::string& text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void EditDateField(platform::Console& console, std::string& date) {
  platform::Console::TrapHold hold(console);
  // A stored date that does not fit the field is cut to it, so that a typed date always ends
  // the field with the ten characters the dialog accepts.
  FitToField(date, DATE_TEMPLATE);
  const int row = console.CursorRow(), col = console.CursorCol();
  console.Print(date);
  console.Locate(row, col);
  console.ShowCursor(true);
  int position = 0;
  while (position < 10) {
    if (position == 2 || position == 5) {
      Type(console, date, position, '-');
      continue;
    }
    const platform::Key k = console.WaitKey();
    if (k.size() == 1 && (k[0] == ESCAPE || k[0] == ENTER)) break;
    if (k.size() == 1 && k[0] == BACKSPACE && position > 0) {
      if (position == 3 || position == 6) {
        CursorLeft(console);
        --position;
      }
      EraseBack(console);
      --position;
      continue;
    }
    if (IsDigit(k)) Type(console, date, position, k[0]);
  }
}

void EditTimeField(platform::Console& console, std::string& time12, std::string& time24) {
  platform::Console::TrapHold hold(console);
  const int row = console.CursorRow(), col = console.CursorCol();
  for (;;) {
    int position = 0;
    FitToField(time12, TIME_TEMPLATE);
    console.Print(time12);
    console.Locate(row, col);
    console.ShowCursor(true);
    while (position < 6) {
      if (position == 2) {
        Type(console, time12, position, ':');
        continue;
      }
      platform::Key k = console.WaitKey();
      if (k.size() == 1) k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
      if (k.size() == 1 && (k[0] == ESCAPE || k[0] == ENTER)) break;
      if (k.size() == 1 && k[0] == BACKSPACE && position > 0) {
        if (position == 3) {
          CursorLeft(console);
          --position;
        }
        EraseBack(console);
        --position;
        continue;
      }
      const bool wanted = position == 5 ? (k == "a" || k == "p") : IsDigit(k);
      if (wanted) Type(console, time12, position, k[0]);
    }
    // An impossible time is thrown away and the field starts again from the template.
    if (LeadingNumber(time12.substr(0, 2)) > 12 || LeadingNumber(time12.substr(3, 2)) > 59) {
      time12.clear();
      console.Locate(row, col);
      continue;
    }
    break;
  }
  if (LeadingNumber(time12.substr(0, 2)) == 0 && time12.back() == 'p') time12 = "12" + time12.substr(2);
  const int hour = LeadingNumber(time12.substr(0, 2));
  time24 = time12.back() == 'p' && hour != 12 ? std::to_string(hour + 12) + time12.substr(2, 3) : time12.substr(0, 5);
}

}  // namespace menu
