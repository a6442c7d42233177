// Drawing the menu pages button by button with their clicks, and moving the highlight.
#include "menu/core/pages.h"

#include <string>

#include "platform/text/text_encoding.h"

namespace menu {
namespace {

// Draws the menu as five columns of half-block buttons and moves one highlight over them. The work
// is done on the shared MenuState: drawIndex numbers the table entries during drawing, while
// currentEntry, currentRow and currentCol must change together because the highlighted title is
// painted from all three. A move updates them, repaints the old title in button colours, then
// paints the new one in highlight colours. Leaving a column at its top or bottom goes through
// PrevPage or NextPage with pageWrap set, and wrapping round either end of the menu throws
// MainLoopReset.
constexpr char LEFT_HALF = static_cast<char>(221), RIGHT_HALF = static_cast<char>(222);
constexpr char UPPER_HALF = static_cast<char>(223), LOWER_HALF = static_cast<char>(220);
constexpr char FULL_BLOCK = static_cast<char>(219), DARK_SHADE = static_cast<char>(178);
constexpr const char* MOVE_MUSIC = "MFO0T132L24";
constexpr const char* DOWN_MUSIC = "MFO0T255L64";
constexpr double CUE_HIGH_HZ = 854, CUE_LOW_HZ = 354;
constexpr double CUE_TICKS = 0.05, BUTTON_CUE_TICKS = 0.1;
// The fifth page's left edge: 2 + 16 * 4 = 66.
constexpr int LAST_PAGE_LEFT = 66;

void PrintAt(platform::Platform& p, int row, int col, const std::string& text, int fore, int back) {
  p.console.SetColor(fore, back);
  p.console.Locate(row, col);
  p.console.Print(text);
}

// A title in its button: its first twelve characters, one cell each.
void PrintTitleAt(platform::Platform& p, int row, int col, const std::string& title, int fore, int back) {
  p.console.SetColor(fore, back);
  p.console.Locate(row, col);
  p.console.PrintText(platform::FirstCharacters(title, TITLE_WIDTH));
}

void Cue(platform::Platform& p, const char* music) {
  p.speaker.Sound(CUE_HIGH_HZ, CUE_TICKS);
  p.speaker.Music(music);
  p.speaker.Sound(CUE_LOW_HZ, CUE_TICKS);
}

// The current entry and its place; the highlight itself is drawn by the caller.
void PlaceOn(MenuState& state, int entry) {
  state.currentEntry = entry;
  // Entry 27 gives 26 % 12 = 2, so row 5, and 26 / 12 = 2, so column 3 + 32 = 35.
  state.currentRow = FIRST_TITLE_ROW + (entry - 1) % ENTRIES_PER_PAGE;
  state.currentCol = FIRST_TITLE_COL + PAGE_WIDTH * ((entry - 1) / ENTRIES_PER_PAGE);
  // A flag left at 1 would shift the next page change by eleven rows.
  state.pageWrap = 0;
}

}  // namespace

void DownCue(platform::Platform& p) { Cue(p, DOWN_MUSIC); }
void MoveCue(platform::Platform& p) { Cue(p, MOVE_MUSIC); }

// drawIndex runs on from page to page and is not set back here. The sixty rows therefore need a
// freshly reset state, or At would be asked for entry 61.
void DrawPage(MenuState& state, platform::Platform& p, int firstRow, int lastRow, int b) {
  for (int r = firstRow; r <= lastRow; ++r) {
    p.console.StepPoint();
    ++state.drawIndex;
    std::string& title = state.menuTable.At(state.drawIndex, 1);
    // The empty entry has already used its number and row, so later buttons keep their places.
    if (title.empty()) continue;
    // The reference writes the filled title back to the table. DrawButton needs all twelve cells,
    // because it prints the right edge wherever the title ends.
    if (platform::CharacterCount(title) < TITLE_WIDTH) title = platform::FitCharacters(title, TITLE_WIDTH);
    DrawButton(state, p, r, b);
  }
}

// Buttons overlap, so they must be drawn from top to bottom: the next title row covers this
// button's lower edge, and the next lower edge covers its shadow except for the cell at b + 14.
void DrawButton(MenuState& state, platform::Platform& p, int r, int b) {
  const std::string& title = state.menuTable.At(state.drawIndex, 1);
  PrintAt(p, r - 1, b, std::string(1, LEFT_HALF), 15, 7);
  PrintTitleAt(p, r - 1, b + 1, title, 0, 7);
  p.console.Print(std::string(1, RIGHT_HALF));
  PrintAt(p, r, b, std::string(1, UPPER_HALF), 15, 7);
  p.console.SetColor(0, 7);
  p.speaker.Sound(CUE_HIGH_HZ, BUTTON_CUE_TICKS);
  p.speaker.Music(MOVE_MUSIC);
  PrintAt(p, r, b + 1, std::string(TITLE_WIDTH, LOWER_HALF) + FULL_BLOCK, 0, 7);
  // The last page's shadow stops at column 79, inside the frame.
  PrintAt(p, r + 1, b + 1, std::string(b == LAST_PAGE_LEFT ? 13 : 14, DARK_SHADE), 7, 0);
  p.speaker.Sound(CUE_LOW_HZ, BUTTON_CUE_TICKS);
}

void DrawMenuPages(MenuState& state, platform::Platform& p) {
  for (int page = 0; page < PAGE_COUNT; ++page) DrawPage(state, p, 4, 15, 2 + PAGE_WIDTH * page);
  InitialHighlight(state, p);
}

void Highlight(MenuState& state, platform::Platform& p) {
  PrintTitleAt(p, state.currentRow, state.currentCol, state.menuTable.At(state.currentEntry, 1),
               state.highlightFore, state.highlightBack);
}

void Unhighlight(MenuState& state, platform::Platform& p, int entry, int row, int col) {
  PrintTitleAt(p, row, col, state.menuTable.At(entry, 1), 0, 7);
}

void InitialHighlight(MenuState& state, platform::Platform& p) {
  state.currentRow = FIRST_TITLE_ROW;
  state.currentCol = FIRST_TITLE_COL;
  state.currentEntry = 1;
  state.pageWrap = 0;
  Highlight(state, p);
}

void MoveDown(MenuState& state, platform::Platform& p) {
  if (state.currentRow < LAST_TITLE_ROW && state.currentEntry < state.entryCount) {
    ++state.currentRow;
    ++state.currentEntry;
    Unhighlight(state, p, state.currentEntry - 1, state.currentRow - 1, state.currentCol);
    Highlight(state, p);
    DownCue(p);
  } else if (state.currentEntry < state.entryCount) {
    // From entry 12 in row 14, NextPage adds 12 and takes 11 off again, which gives entry 13 in
    // row 3 of the next column.
    state.pageWrap = 1;
    NextPage(state, p);
    DownCue(p);
  } else {
    // InitialHighlight paints only the new title, so the old one must be put back first, while its
    // position is still known.
    Unhighlight(state, p, state.currentEntry, state.currentRow, state.currentCol);
    InitialHighlight(state, p);
    throw platform::MainLoopReset{};
  }
}

void MoveUp(MenuState& state, platform::Platform& p) {
  if (state.currentRow > FIRST_TITLE_ROW && state.currentRow < LAST_TITLE_ROW + 1) {
    --state.currentRow;
    --state.currentEntry;
    Unhighlight(state, p, state.currentEntry + 1, state.currentRow + 1, state.currentCol);
    Highlight(state, p);
    MoveCue(p);
  } else {
    // The mirror case: entry 13 in row 3 becomes 13 - 12 + 11 = 12 in row 14. From the first page
    // PrevPage throws, and the cue below is not reached.
    state.pageWrap = 1;
    PrevPage(state, p);
    MoveCue(p);
  }
}

void MoveLeft(MenuState& state, platform::Platform& p) {
  // The column test keeps PrevPage from wrapping here, so on the first page only the cue sounds.
  if (state.currentRow < 16 && state.currentCol > FIRST_TITLE_COL) PrevPage(state, p);
  MoveCue(p);
}

void MoveRight(MenuState& state, platform::Platform& p) {
  // Moves only if an entry exists twelve further on. With 20 entries, entry 8 goes to 20, but
  // entry 9 has 11 after it and stays.
  if (state.currentRow > 1 && state.currentRow < 16 && state.entryCount - state.currentEntry > 11) {
    NextPage(state, p);
  }
  MoveCue(p);
}

void MoveToEntry(MenuState& state, platform::Platform& p, int entry) {
  if (entry < 1 || entry > state.entryCount) return;
  Unhighlight(state, p, state.currentEntry, state.currentRow, state.currentCol);
  PlaceOn(state, entry);
  Highlight(state, p);
  MoveCue(p);
}

void PrevPage(MenuState& state, platform::Platform& p) {
  if (state.currentCol == FIRST_TITLE_COL) {
    // From the first page the highlight wraps to the last entry; an empty menu has none.
    if (state.entryCount > 0) {
      Unhighlight(state, p, state.currentEntry, state.currentRow, state.currentCol);
      PlaceOn(state, state.entryCount);
      Highlight(state, p);
    }
    // The exception skips the rest of the caller too, so the page arithmetic below never runs with
    // a column left of the first page.
    throw platform::MainLoopReset{};
  }
  state.currentEntry -= ENTRIES_PER_PAGE;
  state.currentCol -= PAGE_WIDTH;
  // The position has already moved, so the old title's entry and column are worked out backwards.
  // This must come before the wrap adjustment, which changes the row as well.
  Unhighlight(state, p, state.currentEntry + ENTRIES_PER_PAGE, state.currentRow, state.currentCol + PAGE_WIDTH);
  if (state.pageWrap == 1) {
    state.currentRow += ENTRIES_PER_PAGE - 1;
    state.currentEntry += ENTRIES_PER_PAGE - 1;
    state.pageWrap = 0;
  }
  Highlight(state, p);
  MoveCue(p);
}

void NextPage(MenuState& state, platform::Platform& p) {
  if (state.currentCol == LAST_PAGE_TITLE_COL) return;
  state.currentEntry += ENTRIES_PER_PAGE;
  state.currentCol += PAGE_WIDTH;
  Unhighlight(state, p, state.currentEntry - ENTRIES_PER_PAGE, state.currentRow, state.currentCol - PAGE_WIDTH);
  if (state.pageWrap == 1) {
    state.currentRow -= ENTRIES_PER_PAGE - 1;
    state.currentEntry -= ENTRIES_PER_PAGE - 1;
    state.pageWrap = 0;
  }
  Highlight(state, p);
  MoveCue(p);
}

}  // namespace menu
