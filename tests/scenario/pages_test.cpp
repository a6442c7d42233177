// The five menu pages as start-up draws them (buttons, lower edges, shadows, the highlight,
// the button cue), and the six movements with their wrap rules and sound cues.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "menu/core/pages.h"
#include "menu/core/startup.h"
#include "menu/screens/main_screen.h"
#include "tests/scenario/menu_fixture.h"

namespace menu {
namespace {

using platform::Attribute;
using platform::ScreenImage;
using platform::ScreenState;
using Log = std::vector<std::string>;

// A cue is three log lines in playing order: tone, music, tone. DOWN_CUE and MOVE_CUE differ only
// in the music string, and BUTTON_CUE puts MOVE_CUE's music between tones of 0.1 instead of 0.05.
// The tests compare whole logs, so the text and the order of these lines both matter.
const Log DOWN_CUE = {"tone 854 0.05", "music MFO0T255L64", "tone 354 0.05"};
const Log MOVE_CUE = {"tone 854 0.05", "music MFO0T132L24", "tone 354 0.05"};
const Log BUTTON_CUE = {"tone 854 0.1", "music MFO0T132L24", "tone 354 0.1"};
const std::uint8_t HIGHLIGHTED = Attribute(14, 0, true);  // 30 on 0
const std::uint8_t BUTTON = Attribute(0, 7);

// Joins cues in playing order. It takes pointers, so callers pass the addresses of the constants
// above and no log is copied until it is appended to the result.
Log Cues(std::initializer_list<const Log*> cues) {
  Log log;
  for (const Log* cue : cues) log.insert(log.end(), cue->begin(), cue->end());
  return log;
}

// Entries count from 1 and fill a page of twelve from top to bottom, so rows run from 3 to 14.
// Entry 13 gives row 3 + 12 % 12 = 3 and column 3 + 16 * 1 = 19; entry 60 gives row 3 + 11 = 14
// and column 3 + 16 * 4 = 67.
int RowOf(int entry) { return 3 + (entry - 1) % 12; }
int ColOf(int entry) { return 3 + 16 * ((entry - 1) / 12); }

// Pads a short title with blanks to twelve characters. An empty title stays empty, which marks an
// entry without a button, and a longer one is returned whole, so callers that need twelve cells
// cut it themselves.
std::string Filled(std::string title) {
  if (!title.empty() && title.size() < 12) title.resize(12, ' ');
  return title;
}

// Titles "TASK 1" to "TASK n".
std::vector<std::string> Tasks(int n) {
  std::vector<std::string> titles;
  for (int i = 1; i <= n; ++i) titles.push_back("TASK " + std::to_string(i));
  return titles;
}

// The screen that start-up leaves: the main screen, the buttons drawn one after another as
// the pages are laid out, then the highlight on `highlighted` (0: none).
ScreenImage ExpectedPages(const std::vector<std::string>& titles, int highlighted) {
  // Works on a copy, so that the shared main screen image stays as it is for the next expectation.
  ScreenImage s = MAIN_SCREEN_IMAGE;
  // A cell is two bytes in the image: the character, then its attribute.
  auto put = [&](int r, int c, int ch, std::uint8_t attr) {
    s[ScreenState::Offset(r, c)] = static_cast<std::uint8_t>(ch);
    s[ScreenState::Offset(r, c) + 1] = attr;
  };
  // Reads exactly twelve characters, so the title must have been through Filled and must not be
  // empty. Anything after the twelfth is left out, which is how a title of 20 characters is cut.
  auto text = [&](int r, int c, const std::string& t, std::uint8_t attr) {
    for (std::size_t i = 0; i < 12; ++i) put(r, c + static_cast<int>(i), static_cast<unsigned char>(t[i]), attr);
  };
  // The order of drawing matters. A button has its title on row r - 1, its lower edge on r and its
  // shadow on r + 1, and the next button down paints over the last two. What stays of an upper
  // button's shadow is its rightmost cell, beyond the next button's right edge.
  for (int page = 1; page <= 5; ++page) {
    // The left edge of the page's buttons: columns 2, 18, 34, 50 and 66.
    const int b = 2 + 16 * (page - 1);
    // Here r is the row of the lower edge, one below the title, so entry 1 has r = 4.
    for (int r = 4; r <= 15; ++r) {
      // The entry's number, counted from 1: page 2 with r = 4 gives 12 + 1 = 13.
      const std::size_t index = static_cast<std::size_t>((page - 1) * 12 + (r - 3));
      // An entry past the end or with an empty title draws nothing, so the lower edge and shadow
      // of the button above it remain visible there.
      if (index > titles.size() || titles[index - 1].empty()) continue;
      const std::string t = Filled(titles[index - 1]);
      put(r - 1, b, 221, Attribute(15, 7));
      text(r - 1, b + 1, t, BUTTON);
      put(r - 1, b + 13, 222, BUTTON);
      put(r, b, 223, Attribute(15, 7));
      for (int c = b + 1; c <= b + 12; ++c) put(r, c, 220, BUTTON);
      put(r, b + 13, 219, BUTTON);
      // On page 5 a shadow of 14 cells would run from column 67 to 80 and overwrite the frame, so
      // it is one cell shorter and ends at 79.
      const int shadowCells = b == 66 ? 13 : 14;
      for (int c = b + 1; c <= b + shadowCells; ++c) put(r + 1, c, 178, Attribute(7, 0));
    }
  }
  // Comes last, since it recolours title cells drawn above; the button's edges keep their colours.
  // The entry must be within the titles and have a title that is not empty.
  if (highlighted > 0) text(RowOf(highlighted), ColOf(highlighted), Filled(titles[highlighted - 1]), HIGHLIGHTED);
  return s;
}

class Pages : public MenuScenario {
 protected:
  // Most tests call the drawing and movement routines directly, with no key script: the
  // device must not stop them while the cues take their time.
  Pages() { P().device.SetGraceAfterScript(1e6); }

  // The whole screen against the expected one; row 23's date and time fields are left out.
  void ExpectScreen(const ScreenImage& expected, const std::string& name) {
    // Counts every differing cell but describes just the first twelve, so that a shifted screen
    // does not flood the output; the check at the end reports the full count.
    int mismatches = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        if (r == 23 && c >= 25 && c <= 57) continue;
        const int at = ScreenState::Offset(r, c);
        const ScreenImage& actual = P().console.ReadScreen();
        if (actual[at] == expected[at] && actual[at + 1] == expected[at + 1]) continue;
        if (++mismatches <= 12)
          ADD_FAILURE() << name << ": cell (" << r << ", " << c << ") is " << int{actual[at]} << "/"
                        << int{actual[at + 1]} << ", expected " << int{expected[at]} << "/" << int{expected[at + 1]};
      }
    EXPECT_EQ(mismatches, 0) << name;
  }

  // A menu on the screen as start-up leaves it, worked on directly.
  void Prepare(const std::vector<std::string>& titles) {
    // Starts from a fresh state because several tests call this once per case on the same fixture.
    // The highlight colours must be set before the pages are drawn, as that drawing also
    // highlights entry 1.
    state = MenuState{};
    state.highlightFore = HIGHLIGHT_FORE;
    state.highlightBack = HIGHLIGHT_BACK;
    // The table counts rows from 1, and its column 1 holds the title.
    for (std::size_t i = 0; i < titles.size(); ++i) state.menuTable.At(static_cast<int>(i) + 1, 1) = titles[i];
    state.entryCount = static_cast<int>(titles.size());
    DrawMainScreen(P().Get());
    DrawMenuPages(state, P().Get());
    // Drops the button cues made while drawing, so a test sees just the sounds of its own moves.
    P().soundLog.clear();
  }
  // The highlight moved to an entry the way the main loop would leave it.
  void HighlightEntry(int entry) {
    // The old position has to be passed before the state changes: Unhighlight is told which cells
    // to restore, while Highlight takes the new position from the state.
    Unhighlight(state, P().Get(), state.currentEntry, state.currentRow, state.currentCol);
    state.currentEntry = entry;
    state.currentRow = RowOf(entry);
    state.currentCol = ColOf(entry);
    Highlight(state, P().Get());
    P().soundLog.clear();
  }
  // The entries whose title cells show the highlight colours.
  std::vector<int> HighlightedEntries() {
    // Looks at all 60 places, even those past the last entry, and one highlighted cell is enough
    // to list an entry. A highlight that was only partly removed therefore shows up as an extra
    // number. The result is in ascending order.
    std::vector<int> found;
    for (int e = 1; e <= 60; ++e)
      for (int c = ColOf(e); c < ColOf(e) + 12; ++c)
        if (P().AttrAt(RowOf(e), c) == HIGHLIGHTED) {
          found.push_back(e);
          break;
        }
    return found;
  }
  void ExpectTitle(int entry, std::uint8_t attr, const std::string& name) {
    // Compares with the title as the table holds it now, cut to the twelve visible cells. The
    // entry must have a title, as an empty one would not match twelve cells of screen.
    const std::string title = Filled(state.menuTable.At(entry, 1)).substr(0, 12);
    EXPECT_EQ(Row(RowOf(entry), ColOf(entry), ColOf(entry) + 11), title) << name << ": entry " << entry;
    for (int c = ColOf(entry); c < ColOf(entry) + 12; ++c)
      EXPECT_EQ(P().AttrAt(RowOf(entry), c), attr) << name << ": entry " << entry << " column " << c;
  }

  MenuState state;
};

TEST_F(Pages, StartUpDrawsTheButtonsPageByPageWithEntry1Highlighted) {
  struct Case {
    const char* name;
    std::vector<std::string> titles;
  };
  // The first title is longer than its button and must appear as ABCDEFGHIJKL; the second fills
  // the twelve cells exactly and needs no padding.
  std::vector<std::string> long20 = Tasks(13);
  long20[0] = "ABCDEFGHIJKLMNOPQRST";
  long20[1] = "EXACTLY 12 C";
  for (const Case& c : {
           Case{"13 entries", Tasks(13)},
           Case{"60 entries", Tasks(60)},
           Case{"17 entries", Tasks(17)},
           Case{"12 entries: one full page", Tasks(12)},
           Case{"5 entries", Tasks(5)},
           Case{"49 entries: one button on page 5", Tasks(49)},
           Case{"a title of 20 characters and one of 12", long20},
       }) {
    // Each title becomes one line of MENU.DAT, title and command parted by a comma, so this test
    // goes through the reading of the file as well as the drawing.
    std::string file;
    for (const std::string& t : c.titles) file += t + ",CD \\\r\n";
    drive.Write("MENU.DAT", file);
    // The platform lives on from case to case, so the log still holds the previous run's cues.
    P().soundLog.clear();
    // Replaces the very long grace set by the fixture's constructor; here the run has to stop by
    // itself once the script is used up.
    P().device.SetGraceAfterScript(5);  // time for the button cues, then a few idle seconds
    P().device.Pause(0.1);
    ASSERT_EQ(Run(), STOPPED_BY_SCRIPT) << c.name;
    ExpectScreen(ExpectedPages(c.titles, 1), c.name);
    // Three lines for each title, 180 for the case of 60 entries. The highlight on entry 1 adds no
    // sound.
    Log cues;
    for (std::size_t i = 0; i < c.titles.size(); ++i) cues.insert(cues.end(), BUTTON_CUE.begin(), BUTTON_CUE.end());
    EXPECT_EQ(P().soundLog, cues) << c.name << ": one button cue per button";
  }
}

// Entry 5 has its title on row 7, so its lower edge is on row 8 and its shadow on row 9. The lower
// edges of entries 1 to 4 are covered by the title row of the button below.
TEST_F(Pages, APageOfFiveShowsOnlyTheFifthButtonsLowerEdgeAndShadow) {
  Prepare(Tasks(5));
  for (int r = 3; r <= 7; ++r) {
    EXPECT_EQ(P().CharAt(r, 2), 221) << "row " << r;
    EXPECT_EQ(P().CharAt(r, 15), 222) << "row " << r;
  }
  EXPECT_EQ(Row(8, 2, 15), "\xDF" + std::string(12, '\xDC') + "\xDB");
  EXPECT_EQ(P().AttrAt(8, 2), Attribute(15, 7));
  for (int c = 3; c <= 15; ++c) EXPECT_EQ(P().AttrAt(8, c), BUTTON) << c;
  EXPECT_EQ(Row(9, 3, 16), std::string(14, '\xB2'));
  for (int c = 3; c <= 16; ++c) EXPECT_EQ(P().AttrAt(9, c), Attribute(7, 0)) << c;
  EXPECT_EQ(P().AttrAt(9, 2), Attribute(15, 0)) << "the menu area's shading left of the shadow";
  EXPECT_EQ(P().AttrAt(9, 17), Attribute(15, 0)) << "and right of it";
  // The row under the shadow keeps the menu area's attribute, so nothing was drawn for entry 6 or
  // later.
  for (int c = 2; c <= 79; ++c) EXPECT_EQ(P().AttrAt(10, c), Attribute(15, 0)) << "row 10 column " << c;
}

// Entry 60 has its title on row 14 and so its shadow on row 16, starting at column 67. The frame
// in column 80 is checked from top to bottom because each button on this page ends next to it.
TEST_F(Pages, TheLastPagesShadowStopsAtColumn79) {
  Prepare(Tasks(60));
  EXPECT_EQ(Row(16, 67, 79), std::string(13, '\xB2'));
  for (int c = 67; c <= 79; ++c) EXPECT_EQ(P().AttrAt(16, c), Attribute(7, 0)) << c;
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(P().CharAt(r, 80), 221) << "the frame on row " << r;
    EXPECT_EQ(P().AttrAt(r, 80), Attribute(12, 4)) << "the frame on row " << r;
  }
}

TEST_F(Pages, TitlesAreFilledToTwelveInTheTableAndShownToTwelve) {
  Prepare({"AB", "", "ABCDEFGHIJKLMNOPQRST", "EXACTLY 12 C", "X"});
  EXPECT_EQ(state.menuTable.At(1, 1), "AB          ");
  EXPECT_EQ(state.menuTable.At(2, 1), "") << "an empty title stays empty and gets no button";
  EXPECT_EQ(state.menuTable.At(3, 1), "ABCDEFGHIJKLMNOPQRST") << "longer titles are left alone";
  EXPECT_EQ(state.menuTable.At(4, 1), "EXACTLY 12 C");
  EXPECT_EQ(state.menuTable.At(5, 1), "X           ");
  // Entry 3 is on row 5; its title is cut after L, and the right edge keeps its place in column
  // 15.
  EXPECT_EQ(Row(5, 2, 15), "\xDD" "ABCDEFGHIJKL" "\xDE");
  ExpectScreen(ExpectedPages({"AB", "", "ABCDEFGHIJKLMNOPQRST", "EXACTLY 12 C", "X"}, 1), "a gap");
  EXPECT_EQ(state.currentEntry, 1);
  EXPECT_EQ(state.currentRow, 3);
  EXPECT_EQ(state.currentCol, 3);
  EXPECT_EQ(state.pageWrap, 0);
}

// Each sound is made while the screen shows the button up to that point.
TEST_F(Pages, TheButtonCueSoundsAsTheLowerEdgeAndTheShadowAreDrawn) {
  struct Heard {
    std::string line;
    ScreenImage screen;
  };
  std::vector<Heard> heard;
  // Every line the speaker logs is stored with a copy of the screen at that moment, which ties
  // each sound to the state of the drawing.
  platform::Speaker speaker(P().console, platform::MakeLogOutput([&](const std::string& line) {
                              heard.push_back({line, P().console.ReadScreen()});
                            }));
  // Shares the fixture's clock, console and DOS, and swaps in the listening speaker alone, so the
  // drawing still lands on the screen that the callback reads.
  platform::Platform listening{P().clock, P().console, speaker, P().dos};
  state.highlightFore = HIGHLIGHT_FORE;
  state.highlightBack = HIGHLIGHT_BACK;
  // Fills entries 13 to 15 and leaves 1 to 12 empty. These get no button and no cue, so the first
  // sound belongs to entry 13.
  for (int i = 1; i <= 3; ++i) state.menuTable.At(12 + i, 1) = "TASK " + std::to_string(i);  // page 2
  state.entryCount = 15;
  DrawMainScreen(listening);
  DrawMenuPages(state, listening);

  // Three buttons with three lines each. It must stop the test on failure, because the loop below
  // indexes up to heard[8].
  ASSERT_EQ(heard.size(), 9u);
  for (int i = 0; i < 3; ++i) {
    // For page 2 the left edge is column 18, and the first button's lower edge is on row 4.
    const int r = 4 + i, b = 18;
    const Heard& edge = heard[3 * i];
    const Heard& music = heard[3 * i + 1];
    const Heard& shadow = heard[3 * i + 2];
    EXPECT_EQ(edge.line, "tone 854 0.1");
    EXPECT_EQ(music.line, "music MFO0T132L24");
    EXPECT_EQ(shadow.line, "tone 354 0.1");
    auto at = [](const Heard& h, int row, int col) { return h.screen[ScreenState::Offset(row, col)]; };
    EXPECT_EQ(at(edge, r - 1, b + 1), 'T') << "button " << i + 1 << ": the title row is drawn";
    EXPECT_EQ(at(edge, r, b), 223) << "button " << i + 1 << ": the lower edge has begun";
    EXPECT_NE(at(edge, r, b + 1), 220) << "button " << i + 1 << ": the first tone comes before the lower edge";
    // The cell next to the edge's first one is unchanged between the first tone and the music, so
    // the lower edge has not gone on by then.
    EXPECT_EQ(at(music, r, b + 1), at(edge, r, b + 1));
    EXPECT_EQ(at(shadow, r, b + 12), 220) << "button " << i + 1;
    EXPECT_EQ(at(shadow, r, b + 13), 219) << "button " << i + 1;
    // The shadow's last cell, column 18 + 14 = 32, already has its colour when the second tone
    // sounds.
    EXPECT_EQ(shadow.screen[ScreenState::Offset(r + 1, b + 14) + 1], Attribute(7, 0))
        << "button " << i + 1 << ": the second tone comes after the shadow";
  }
}

TEST_F(Pages, AnEmptyMenuShowsNoButtonsAndMakesNoSound) {
  Prepare({});
  ExpectScreen(MAIN_SCREEN_IMAGE, "empty menu");
  EXPECT_EQ(state.currentEntry, 1);
  EXPECT_EQ(P().soundLog, Log{});

  EXPECT_THROW(MoveDown(state, P().Get()), platform::MainLoopReset);
  MoveRight(state, P().Get());
  MoveLeft(state, P().Get());
  EXPECT_EQ(P().soundLog, Cues({&MOVE_CUE, &MOVE_CUE})) << "Down wraps silently; Right and Left only sound";
  // Up may return or reset the main loop on an empty menu; both are accepted, and the checks below
  // cover just the screen and the position.
  try {
    MoveUp(state, P().Get());
  } catch (const platform::MainLoopReset&) {
  }
  ExpectScreen(MAIN_SCREEN_IMAGE, "empty menu after moves");
  EXPECT_EQ(state.currentEntry, 1);
  EXPECT_EQ(state.currentRow, 3);
  EXPECT_EQ(state.currentCol, 3);
}

enum class Move { Down, Up, Left, Right };

// Each case starts from a freshly drawn menu with the highlight on one entry, makes one move, and
// compares the new position, the sounds and the whole screen.
TEST_F(Pages, MovementsAndTheirCues) {
  struct Case {
    const char* name;
    int entries;
    int from;
    Move move;
    int to;
    bool toLoopStart;  // ends at the main loop's reset instead of returning
    Log cues;
  };
  // Crossing to another page gives two cues, and a wrap between the first and last entry is silent
  // and ends in a reset. Left and Right go twelve entries: from 5 of 17 Right reaches 17, but from
  // 6 it would need entry 18, so the highlight stays and one cue sounds.
  const std::vector<Case> cases = {
      {"down within a page", 13, 1, Move::Down, 2, false, DOWN_CUE},
      {"down from the bottom of page 1", 13, 12, Move::Down, 13, false, Cues({&MOVE_CUE, &DOWN_CUE})},
      {"down from the bottom of page 4", 60, 48, Move::Down, 49, false, Cues({&MOVE_CUE, &DOWN_CUE})},
      {"down on the last entry", 13, 13, Move::Down, 1, true, {}},
      {"down on the last entry of a full page", 12, 12, Move::Down, 1, true, {}},
      {"down on entry 60", 60, 60, Move::Down, 1, true, {}},
      {"up within a page", 13, 2, Move::Up, 1, false, MOVE_CUE},
      {"up from the top of page 2", 13, 13, Move::Up, 12, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"up from the top of page 5", 60, 49, Move::Up, 48, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"up on entry 1 of 12", 12, 1, Move::Up, 12, true, {}},
      {"up on entry 1 of 60", 60, 1, Move::Up, 60, true, {}},
      {"up on entry 1 of 17", 17, 1, Move::Up, 17, true, {}},
      {"up on entry 1 of 1", 1, 1, Move::Up, 1, true, {}},
      {"right from 1 of 13", 13, 1, Move::Right, 13, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"right from 2 of 13: nothing twelve further", 13, 2, Move::Right, 2, false, MOVE_CUE},
      {"right from 5 of 17", 17, 5, Move::Right, 17, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"right from 6 of 17", 17, 6, Move::Right, 6, false, MOVE_CUE},
      {"right from 48 of 60", 60, 48, Move::Right, 60, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"right on page 5", 60, 49, Move::Right, 49, false, MOVE_CUE},
      {"left from page 2", 13, 13, Move::Left, 1, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"left from page 5", 60, 55, Move::Left, 43, false, Cues({&MOVE_CUE, &MOVE_CUE})},
      {"left on page 1", 13, 1, Move::Left, 1, false, MOVE_CUE},
      {"left on page 1, last row", 60, 12, Move::Left, 12, false, MOVE_CUE},
  };
  for (const Case& c : cases) {
    Prepare(Tasks(c.entries));
    HighlightEntry(c.from);
    const std::function<void(MenuState&, platform::Platform&)> move =
        c.move == Move::Down ? MoveDown : c.move == Move::Up ? MoveUp : c.move == Move::Left ? MoveLeft : MoveRight;
    bool reset = false;
    // The reset is caught here so that the state can still be examined: a wrap must have set the
    // new entry, row and column before it throws.
    try {
      move(state, P().Get());
    } catch (const platform::MainLoopReset&) {
      reset = true;
    }
    EXPECT_EQ(reset, c.toLoopStart) << c.name;
    EXPECT_EQ(state.currentEntry, c.to) << c.name;
    EXPECT_EQ(state.currentRow, RowOf(c.to)) << c.name;
    EXPECT_EQ(state.currentCol, ColOf(c.to)) << c.name;
    EXPECT_EQ(state.pageWrap, 0) << c.name;
    EXPECT_EQ(P().soundLog, c.cues) << c.name;
    EXPECT_EQ(HighlightedEntries(), std::vector<int>{c.to}) << c.name;
    ExpectTitle(c.to, HIGHLIGHTED, c.name);
    // When the move leads nowhere the entry is still highlighted, so the check for plain button
    // colours applies only to an entry that was left.
    if (c.from != c.to) ExpectTitle(c.from, BUTTON, c.name);
    // Apart from the two titles, the pages are as start-up drew them.
    ScreenImage expected = ExpectedPages(Tasks(c.entries), c.to);
    ExpectScreen(expected, c.name);
  }
}

// Walking all the way round: Down through every entry, then Up back through them.
TEST_F(Pages, DownAndUpVisitEveryEntryInTurn) {
  // 13 puts a single entry on page 2, 17 fills it in part, and 60 fills all five pages.
  for (const int entries : {13, 17, 60}) {
    Prepare(Tasks(entries));
    for (int e = 2; e <= entries; ++e) {
      MoveDown(state, P().Get());
      // Stops at the first wrong step, since every later move starts from the position this one
      // left.
      ASSERT_EQ(state.currentEntry, e) << entries << " entries";
      ASSERT_EQ(HighlightedEntries(), std::vector<int>{e}) << entries << " entries";
    }
    // From the last entry Down wraps to 1, and the Up that follows wraps straight back to the
    // last. Both end in a reset, and the state stays usable for the next move.
    EXPECT_THROW(MoveDown(state, P().Get()), platform::MainLoopReset);
    EXPECT_EQ(state.currentEntry, 1);
    EXPECT_THROW(MoveUp(state, P().Get()), platform::MainLoopReset);
    EXPECT_EQ(state.currentEntry, entries);
    for (int e = entries - 1; e >= 1; --e) {
      MoveUp(state, P().Get());
      ASSERT_EQ(state.currentEntry, e) << entries << " entries";
      ASSERT_EQ(HighlightedEntries(), std::vector<int>{e}) << entries << " entries";
    }
    // The way back up ends on entry 1, so the screen must equal the one drawn at the start, with
    // no trace of the moves.
    ExpectScreen(ExpectedPages(Tasks(entries), 1), std::to_string(entries) + " entries after the round");
  }
}

}  // namespace
}  // namespace menu
