// Mouse reports through the key decoder (xterm's SGR form; the X10 form swallowed), the mouse
// key and its event, and terminal cells turned into cells of the centred picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console/mouse.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"

namespace platform {
namespace {

// Fills the first four members and leaves the modifiers at their defaults. The row comes before
// the column here, while a report gives the column first: "\x1b[<0;10;5M" is Event(LEFT, true, 5,
// 10).
MouseEvent Event(MouseButton button, bool press, int row, int col) { return MouseEvent{button, press, row, col}; }

// Works on its own copy and sets all three flags, so an argument of false clears a modifier that
// the event already had.
MouseEvent WithModifiers(MouseEvent e, bool shift, bool alt, bool ctrl) {
  e.shift = shift;
  e.alt = alt;
  e.ctrl = ctrl;
  return e;
}

// Events and keys are collected apart, so a test sees the order within each list but not how the
// two were interleaved.
struct Decoded {
  std::vector<MouseEvent> events;
  std::string others;  // the other keys, as characters
};

// Fed in pieces of `piece` bytes (0: all at once), then the time-out.
Decoded Decode(const std::string& bytes, std::size_t piece = 0) {
  KeyDecoder decoder;
  // One more than the length gives a single pass over the whole string. The step must not stay 0,
  // or the loop below would never advance.
  if (piece == 0) piece = bytes.size() + 1;
  // substr clips the last piece to what is left, so the piece size need not divide the length.
  for (std::size_t i = 0; i < bytes.size(); i += piece) decoder.Feed(std::string_view(bytes).substr(i, piece));
  // The time-out must come after the last piece and before the draining: it ends a sequence that
  // is still incomplete, as in the cut-off cases.
  decoder.TimeOut();
  Decoded d;
  while (const auto k = decoder.Next()) {
    if (const auto m = AsMouse(*k)) {
      d.events.push_back(*m);
    } else {
      // A one-byte key is kept as it is, control bytes included. A key of any other length becomes
      // the same mark, so the tests see that one came but not which.
      d.others += k->size() == 1 ? *k : std::string("<ext>");
    }
  }
  return d;
}

// Both lists must match exactly. An empty `others` therefore demands that no byte of the report is
// typed as a key.
struct MouseCase {
  const char* name;
  std::string bytes;
  std::vector<MouseEvent> events;
  std::string others;
};

// The first number of a report is the button plus 4 for Shift, 8 for Alt and 16 for Ctrl. The
// wheel with all three is 65 + 4 + 8 + 16 = 93.
const std::vector<MouseCase>& SgrCases() {
  static const std::vector<MouseCase> cases = {
      {"a left press", "\x1b[<0;10;5M", {Event(MouseButton::LEFT, true, 5, 10)}, ""},
      {"a left release", "\x1b[<0;10;5m", {Event(MouseButton::LEFT, false, 5, 10)}, ""},
      {"a middle press", "\x1b[<1;1;1M", {Event(MouseButton::MIDDLE, true, 1, 1)}, ""},
      {"a right press", "\x1b[<2;80;25M", {Event(MouseButton::RIGHT, true, 25, 80)}, ""},
      {"the wheel turned up", "\x1b[<64;3;4M", {Event(MouseButton::WHEEL_UP, true, 4, 3)}, ""},
      {"the wheel turned down", "\x1b[<65;3;4M", {Event(MouseButton::WHEEL_DOWN, true, 4, 3)}, ""},
      {"Shift with a press", "\x1b[<4;2;3M", {WithModifiers(Event(MouseButton::LEFT, true, 3, 2), true, false, false)}, ""},
      {"Alt with a press", "\x1b[<8;2;3M", {WithModifiers(Event(MouseButton::LEFT, true, 3, 2), false, true, false)}, ""},
      {"Ctrl with a release", "\x1b[<16;2;3m", {WithModifiers(Event(MouseButton::LEFT, false, 3, 2), false, false, true)}, ""},
      {"all three with the wheel", "\x1b[<93;7;8M",
       {WithModifiers(Event(MouseButton::WHEEL_DOWN, true, 8, 7), true, true, true)}, ""},
      {"a cell past column 223, which the X10 form cannot give", "\x1b[<0;300;120M",
       {Event(MouseButton::LEFT, true, 120, 300)}, ""},
      {"a press and its release between keys", "a\x1b[<0;10;5M\x1b[<0;10;5mb",
       {Event(MouseButton::LEFT, true, 5, 10), Event(MouseButton::LEFT, false, 5, 10)}, "ab"},
  };
  return cases;
}

TEST(TerminalMouse, SgrReportsDecodeToMouseEvents) {
  for (const MouseCase& c : SgrCases()) {
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.events, c.events) << c.name;
    EXPECT_EQ(d.others, c.others) << c.name;
  }
}

TEST(TerminalMouse, SgrReportsSplitOverReadsDecodeAlike) {
  for (const MouseCase& c : SgrCases()) {
    // The shortest report here has 9 bytes, so even pieces of 4 split every one of them, and the
    // different sizes move the cuts to different places.
    for (std::size_t piece = 1; piece <= 4; ++piece) {
      const Decoded d = Decode(c.bytes, piece);
      EXPECT_EQ(d.events, c.events) << c.name << ", in pieces of " << piece;
      EXPECT_EQ(d.others, c.others) << c.name << ", in pieces of " << piece;
    }
  }
}

// Reports the program has no use for, the X10 form, and broken reports leave no event and
// never swallow the keys after them.
TEST(TerminalMouse, OtherAndBrokenReportsGiveNoEventAndKeepTheKeysAfterThem) {
  // The x after most reports shows where decoding resumes: a lost x means too much was swallowed,
  // an extra character means the report leaked. A huge column is not an error but is held at
  // 0xFFFF, and an Escape inside a report starts a new sequence.
  const std::vector<MouseCase> cases = {
      {"an X10 press", "\x1b[M !!x", {}, "x"},
      {"an X10 release", "\x1b[M#!!x", {}, "x"},
      {"an X10 report with high bytes", std::string("\x1b[M\xff\xff\xffx"), {}, "x"},
      {"an X10 report cut off", "\x1b[M !", {}, ""},
      {"a motion report", "\x1b[<32;5;5Mx", {}, "x"},
      {"a motion report without a button", "\x1b[<35;5;5Mx", {}, "x"},
      {"a sideways wheel", "\x1b[<66;5;5Mx", {}, "x"},
      {"a wheel release", "\x1b[<64;5;5mx", {}, "x"},
      {"an extra button", "\x1b[<128;5;5Mx", {}, "x"},
      {"the no-button code", "\x1b[<3;5;5Mx", {}, "x"},
      {"two numbers", "\x1b[<0;5Mx", {}, "x"},
      {"four numbers", "\x1b[<0;5;5;5Mx", {}, "x"},
      {"an empty number", "\x1b[<0;;5Mx", {}, "x"},
      {"column 0", "\x1b[<0;0;5Mx", {}, "x"},
      {"no numbers", "\x1b[<Mx", {}, "x"},
      {"a huge number", "\x1b[<0;99999999999;5Mx", {Event(MouseButton::LEFT, true, 5, 0xFFFF)}, "x"},
      {"another final byte", "\x1b[<0;5;5Ax", {}, "x"},
      {"broken off by a letter", "\x1b[<0;5\x01x", {}, "\x01x"},
      {"a report cut off at the time-out", "\x1b[<0;10;", {}, ""},
      {"an overlong report", "\x1b[<" + std::string(200, '1') + ";1;1Mx", {}, "x"},
      {"an X10 report broken off by the next report", "\x1b[M \x1b[<0;1;1Mx", {Event(MouseButton::LEFT, true, 1, 1)}, "x"},
      {"a negative number", "\x1b[<-1;5;5Mx", {}, "x"},
      {"a negative cell", "\x1b[<0;-5;-5mx", {}, "x"},
      {"a sign after a number", "\x1b[<0;5-;5Mx", {}, "x"},
  };
  for (const MouseCase& c : cases) {
    for (std::size_t piece : {0, 1}) {
      const Decoded d = Decode(c.bytes, piece);
      EXPECT_EQ(d.events, c.events) << c.name << (piece ? ", byte by byte" : "");
      EXPECT_EQ(d.others, c.others) << c.name << (piece ? ", byte by byte" : "");
    }
  }
}

// A flood of broken reports, fed in the terminal's reads of 4096 bytes, types nothing: the key
// after them is the only key.
TEST(TerminalMouse, AFloodOfBrokenReportsTypesNothingBeforeTheKeyAfterIt) {
  // The third and fifth strings have no proper end, so the Escape of the next string must break
  // them off.
  const std::string broken[] = {"\x1b[<-1;5;5M", "\x1b[<0;-9;5m", "\x1b[<0;5", "\x1b[<64;1- 1M", "\x1b[M"};
  std::string flood;
  // The five strings have 40 bytes together, 8000 in all. The first 4096 bytes are 102 rounds and
  // 16 bytes, so the cut falls inside the second string, after its "0;-".
  for (int i = 0; i < 1000; ++i) flood += broken[i % 5];
  for (std::size_t piece : {4096, 1}) {
    // The flood ends with the bare "\x1b[M", so the good report stands where that form's three
    // data bytes would be and must still be recognised.
    const Decoded d = Decode(flood + "\x1b[<0;1;1M" + "\x1b[2~", piece);
    EXPECT_EQ(d.events, std::vector<MouseEvent>{Event(MouseButton::LEFT, true, 1, 1)}) << piece;
    EXPECT_EQ(d.others, "<ext>") << "only Ins, in pieces of " << piece;
  }
}

TEST(TerminalMouse, AMouseKeyIsNoOtherKeyAndCarriesItsEvent) {
  // Row 300 does not fit in one byte, so the key has to carry wider numbers. A wheel release is an
  // event the decoder does not give, yet the key must keep it unchanged.
  const MouseEvent e = WithModifiers(Event(MouseButton::WHEEL_UP, false, 300, 2), false, true, true);
  const Key k = MouseKey(e);
  EXPECT_EQ(AsMouse(k), e);
  EXPECT_NE(k.size(), 1U) << "not a character";
  EXPECT_NE(k.size(), 2U) << "not an extended key";
  EXPECT_FALSE(AsMouse(Key(1, 'a')));
  EXPECT_FALSE(AsMouse(Key{'\0', 'H'}));
  // The length is passed because the bytes begin with a zero; taken as a C string the key would be
  // empty and the check would not reach the button.
  EXPECT_FALSE(AsMouse(Key("\0\xff\x09\x01\0\x01\0\x01", 8))) << "no such button";
}

// The picture is centred in a larger terminal; a click in the margin is on no cell.
TEST(TerminalMouse, TerminalCellsBecomeCellsOfTheCentredPicture) {
  struct Case {
    const char* name;
    TerminalSize size;
    int row, col;
    std::optional<std::pair<int, int>> cell;
  };
  // For 40 rows the offset is (40 - 25) / 2 = 7, rounded down, so the picture covers rows 8 to 32
  // and the odd row goes to the bottom margin. Each margin case is the cell just outside an edge.
  const std::vector<Case> cases = {
      {"an 80 x 25 terminal: the same cell", {25, 80}, 5, 10, std::pair{5, 10}},
      {"its last cell", {25, 80}, 25, 80, std::pair{25, 80}},
      {"a 100 x 40 terminal: shifted by 10 columns and 7 rows", {40, 100}, 8, 11, std::pair{1, 1}},
      {"its picture's last cell", {40, 100}, 32, 90, std::pair{25, 80}},
      {"the left margin", {40, 100}, 10, 10, std::nullopt},
      {"the right margin", {40, 100}, 10, 91, std::nullopt},
      {"the top margin", {40, 100}, 7, 50, std::nullopt},
      {"the bottom margin", {40, 100}, 33, 50, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto cell = OnScreen(Event(MouseButton::LEFT, true, c.row, c.col), Presenter::RowOffset(c.size),
                               Presenter::ColOffset(c.size));
    // An assertion rather than an expectation: past it both sides have a cell or neither has, so
    // the expected cell can be dereferenced below.
    ASSERT_EQ(cell.has_value(), c.cell.has_value()) << c.name;
    if (cell) {
      EXPECT_EQ(std::pair(cell->row, cell->col), *c.cell) << c.name;
    }
  }
}

}  // namespace
}  // namespace platform
