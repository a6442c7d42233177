// Where the main screen's targets are (the buttons, the page tabs of row 2, the keys named on
// row 24) and what a press on each does.
#include "menu/core/clicks.h"

#include <optional>

#include "menu/core/launch.h"
#include "menu/core/pages.h"

namespace menu {
namespace {

namespace key = platform::key;
constexpr int TAB_ROW = 2, LEGEND_ROW = 24;
constexpr int FIRST_PAGE_LEFT = 2;
constexpr int BUTTON_WIDTH = 14;  // the half blocks and the twelve title columns
constexpr int TAB_WIDTH = 13;     // the tab's block and its label

// The legend's keys and their columns on row 24.
struct LegendKey {
  int from, to;
  platform::Key key;
};
const LegendKey LEGEND[] = {
    {2, 11, platform::Key(1, key::ESC)},
    {13, 21, key::Extended(key::F1)},
    {59, 68, key::Extended(key::F1 + 1)},
    {70, 79, key::Extended(key::F1 + 2)},
};

// The page (0-4) whose column group holds `col` within its first `width` columns.
std::optional<int> PageAt(int col, int width) {
  if (col < FIRST_PAGE_LEFT) return std::nullopt;
  const int page = (col - FIRST_PAGE_LEFT) / PAGE_WIDTH;
  if (page >= PAGE_COUNT || (col - FIRST_PAGE_LEFT) % PAGE_WIDTH >= width) return std::nullopt;
  return page;
}

// An entry with a button on the screen.
bool HasButton(MenuState& state, int entry) {
  return entry >= 1 && entry <= state.entryCount && !state.menuTable.At(entry, 1).empty();
}

void ClickButton(MenuState& state, platform::Platform& p, int row, int col) {
  const auto page = PageAt(col, BUTTON_WIDTH);
  if (!page || row < FIRST_TITLE_ROW || row > LAST_TITLE_ROW) return;
  const int entry = *page * ENTRIES_PER_PAGE + row - FIRST_TITLE_ROW + 1;
  if (!HasButton(state, entry)) return;
  if (entry != state.currentEntry) {
    MoveToEntry(state, p, entry);
    return;
  }
  state.searchPrefix.clear();
  LaunchEntry(state, p);
}

void ClickTab(MenuState& state, platform::Platform& p, int col) {
  const auto page = PageAt(col, TAB_WIDTH);
  if (!page) return;
  const int first = *page * ENTRIES_PER_PAGE + 1;
  if (HasButton(state, first)) MoveToEntry(state, p, first);
}

}  // namespace

void ServeMouse(MenuState& state, platform::Platform& p, const platform::MouseEvent& event) {
  using platform::MouseButton;
  if (!event.press) return;
  switch (event.button) {
    case MouseButton::WHEEL_DOWN: MoveDown(state, p); return;
    case MouseButton::WHEEL_UP: MoveUp(state, p); return;
    case MouseButton::LEFT: break;
    default: return;
  }
  // A press on the legend that came before the menu was up: the key it names, now.
  if (auto named = p.console.ClickKeyAt(event.row, event.col)) {
    p.console.PushKey(std::move(*named));
  } else if (event.row == TAB_ROW) {
    ClickTab(state, p, event.col);
  } else {
    ClickButton(state, p, event.row, event.col);
  }
}

std::vector<platform::Console::ClickKey> LegendClickKeys() {
  std::vector<platform::Console::ClickKey> keys;
  for (const LegendKey& k : LEGEND) keys.push_back({LEGEND_ROW, k.from, k.to, k.key});
  return keys;
}

}  // namespace menu
