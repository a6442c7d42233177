// The five menu pages of twelve buttons, the highlight, and the six movement routines with
// their wrap rules and sound cues.
#pragma once

#include "menu/menu_state.h"
#include "platform/platform.h"

namespace menu {

inline constexpr int FIRST_TITLE_ROW = 3;
inline constexpr int LAST_TITLE_ROW = 14;
inline constexpr int FIRST_TITLE_COL = 3;
inline constexpr int LAST_PAGE_TITLE_COL = 67;
inline constexpr int PAGE_WIDTH = 16;

// The buttons of one page, rows 4 to 15, left edge at column b; titles filled to 12 in the table.
void DrawPage(MenuState& state, platform::Platform& p, int firstRow, int lastRow, int b);
void DrawButton(MenuState& state, platform::Platform& p, int r, int b);
// All five pages, then the highlight on entry 1.
void DrawMenuPages(MenuState& state, platform::Platform& p);

void InitialHighlight(MenuState& state, platform::Platform& p);
void Highlight(MenuState& state, platform::Platform& p);
void Unhighlight(MenuState& state, platform::Platform& p, int entry, int row, int col);

// MoveDown from the last entry and PrevPage from the first page end by throwing MainLoopReset.
void MoveDown(MenuState& state, platform::Platform& p);
void MoveUp(MenuState& state, platform::Platform& p);
void MoveLeft(MenuState& state, platform::Platform& p);
void MoveRight(MenuState& state, platform::Platform& p);
void PrevPage(MenuState& state, platform::Platform& p);
// The highlight straight to entry 1 to entryCount (Home, End, a click) with the Move cue;
// another entry, or an empty menu, moves nothing.
void MoveToEntry(MenuState& state, platform::Platform& p, int entry);
void NextPage(MenuState& state, platform::Platform& p);

void DownCue(platform::Platform& p);
void MoveCue(platform::Platform& p);

}  // namespace menu
