// The date and time field editors fed keys on the headless platform.
#include <gtest/gtest.h>

#include "menu/clock/field_editors.h"
#include "platform/headless/headless.h"

namespace menu {
namespace {

namespace key = platform::key;

// Feeds scripted keys to the date and time editors and checks the edited string, the screen cells
// and the cursor. Keys are queued before the editor is called, since the call returns only when
// the edit ends or the headless device stops it. The table tests build a new clock, device and
// console for each case, so no key or cell carries over; the other editor tests use the fixture's
// own, with the cursor at row 11, column 49.
class FieldEditor : public ::testing::Test {
 protected:
  FieldEditor() {
    console.Locate(11, 49);
    device.SetGraceAfterScript(3600);
  }
  void Keys(const std::vector<platform::Key>& keys) {
    for (const platform::Key& k : keys) device.Press(k);
  }
  std::string Shown(int width) {
    std::string text;
    for (int c = 49; c < 49 + width; ++c) text += static_cast<char>(console.Screen().Char(11, c));
    return text;
  }
  // The order of these three matters: members are constructed as declared, and the device needs
  // the clock, the console both.
  platform::HeadlessClock clock;
  platform::HeadlessDevice device{clock};
  platform::Console console{device, clock};
};

TEST_F(FieldEditor, DatesAreTypedOverTheFieldWithTheDashesTakenByThemselves) {
  struct Case {
    const char* start;
    std::vector<platform::Key> keys;
    const char* result;
    // Kept apart from result because they can differ: after "1", "2", backspace and Enter over
    // 01-02-2003 the screen shows a blank in the second place, while the string holds 12.
    const char* screen;
    // The field starts at column 49, so two digits leave the cursor at 52, past the dash in 51,
    // and a full date leaves it at 59.
    int cursorCol;
  };
  // The first case has no Enter: the eighth digit ends the edit. Escape ends it too and keeps what
  // was typed. Backspace at the field's start, a letter and the left arrow change nothing.
  for (const Case& c : {
           Case{"XX-XX-XXXX", {"1", "2", "2", "5", "1", "9", "9", "6"}, "12-25-1996", "12-25-1996", 59},
           Case{"12-25-1996", {"0", "3", "\x1b"}, "03-25-1996", "03-25-1996", 52},
           Case{"", {"1", "2", "\r"}, "12-XX-XXXX", "12-XX-XXXX", 52},
           Case{"XX-XX-XXXX", {"1", "2", "\b", "7", "\r"}, "17-XX-XXXX", "17-XX-XXXX", 52},
           Case{"XX-XX-XXXX", {"1", "\b", "\b", "a", key::Extended(key::LEFT), "4", "\r"}, "4X-XX-XXXX", "4X-XX-XXXX", 50},
           Case{"01-02-2003", {"1", "2", "\b", "\r"}, "12-02-2003", "1 -02-2003", 50},
           // A longer stored date is cut to the field; one with a character beyond ASCII in
           // the field's width (a file from elsewhere) is no date: the template.
           Case{"12-25-1996 and more", {"\r"}, "12-25-1996", "12-25-1996", 49},
           Case{"12-22-202\u2567\u25676", {"1", "\r"}, "1X-XX-XXXX", "1X-XX-XXXX", 50},
           Case{"\u00e912-22-2026", {"\r"}, "XX-XX-XXXX", "XX-XX-XXXX", 49},
       }) {
    SCOPED_TRACE(c.result);
    platform::HeadlessClock fresh;
    platform::HeadlessDevice dev{fresh};
    dev.SetGraceAfterScript(3600);
    platform::Console con{dev, fresh};
    con.Locate(11, 49);
    for (const platform::Key& k : c.keys) dev.Press(k);
    std::string date = c.start;
    EditDateField(con, date);
    EXPECT_EQ(date, c.result);
    std::string screen;
    for (int col = 49; col < 59; ++col) screen += static_cast<char>(con.Screen().Char(11, col));
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(con.Screen().cursorCol, c.cursorCol);
    EXPECT_TRUE(con.Screen().cursorVisible);
  }
}

TEST_F(FieldEditor, TimesTakeDigitsThenAOrPAndGiveTheTwentyFourHourForm) {
  struct Case {
    const char* start;
    std::vector<platform::Key> keys;
    const char* time12;
    const char* time24;
  };
  // An hour of 13 or a minute of 60 is refused and typing starts over, so those cases carry a
  // second time in their keys. A p adds 12 to the hour, 07:30p giving 19:30, but leaves 12:05p at
  // 12:05.
  for (const Case& c : {
           Case{"07:30a", {"1", "1", "4", "5", "p"}, "11:45p", "23:45"},
           Case{"07:30a", {"\r"}, "07:30a", "07:30"},
           Case{"07:30p", {"\r"}, "07:30p", "19:30"},
           Case{"", {"0", "0", "1", "5", "P"}, "12:15p", "12:15"},
           Case{"12:15a", {"\r"}, "12:15a", "12:15"},
           Case{"12:05p", {"\r"}, "12:05p", "12:05"},
           Case{"07:30a", {"1", "3", "\r", "0", "9", "5", "9", "A"}, "09:59a", "09:59"},
           Case{"07:30a", {"0", "1", "6", "0", "a", "0", "1", "5", "9", "x", "a"}, "01:59a", "01:59"},
           Case{"07:30a", {"1", "\b", "0", "\r"}, "07:30a", "07:30"},
           Case{"07:3\u00e9a", {"\r"}, "00:00a", "00:00"},
       }) {
    SCOPED_TRACE(c.time12);
    platform::HeadlessClock fresh;
    platform::HeadlessDevice dev{fresh};
    dev.SetGraceAfterScript(3600);
    platform::Console con{dev, fresh};
    con.Locate(12, 49);
    for (const platform::Key& k : c.keys) dev.Press(k);
    std::string time12 = c.start, time24;
    EditTimeField(con, time12, time24);
    EXPECT_EQ(time12, c.time12);
    EXPECT_EQ(time24, c.time24);
  }
}

TEST_F(FieldEditor, AnImpossibleTimeStartsAgainFromTheTemplateAtTheFieldsStart) {
  Keys({"1", "3", "\r"});  // 13:30a
  device.Pause(1);
  std::string time12 = "07:30a", time24;
  // The refused time makes the editor wait for keys again. With no grace the empty script ends
  // that wait by an exception, and the screen can be examined as the restart left it.
  device.SetGraceAfterScript(0);
  EXPECT_THROW(EditTimeField(console, time12, time24), platform::HeadlessStop);
  EXPECT_EQ(Shown(6), "00:00a");
  EXPECT_EQ(console.Screen().cursorCol, 49);
}

TEST_F(FieldEditor, FunctionKeysWaitUntilTheEditorHasReturned) {
  int runs = 0;
  console.SetTrap(2, [&] { ++runs; });
  console.TrapOn(2);
  // F1 + 1 is F2, the key of trap 2. It arrives between the digits, so the date shows that it was
  // not typed, and the handler runs only at the StepPoint after the editor.
  Keys({"1", key::Extended(key::F1 + 1), "2", "\r"});
  std::string date = "XX-XX-XXXX";
  EditDateField(console, date);
  EXPECT_EQ(date, "12-XX-XXXX") << "the key was taken, not typed";
  EXPECT_EQ(runs, 0);
  console.StepPoint();
  EXPECT_EQ(runs, 1);
}

TEST(LeadingNumber, ReadsTheDigitsAtTheStart) {
  // A leading zero does not make the number octal, and reading stops at the first character that
  // is no digit; with no digits the result is 0.
  EXPECT_EQ(LeadingNumber("09"), 9);
  EXPECT_EQ(LeadingNumber("12:30"), 12);
  EXPECT_EQ(LeadingNumber("XX"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
}

}  // namespace
}  // namespace menu
