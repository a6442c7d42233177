// The terminal presenter's CPU time and output size: a full 4000-byte frame (every cell in
// its own colours, or a menu-like screen), a highlight move of 24 cells, an unchanged frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/terminal/presenter.h"

namespace {

using platform::Attribute;
using platform::Presenter;
using platform::ScreenState;
using platform::TerminalCaps;
using platform::TerminalSize;

// A busy screen: box drawing, text and many colours.
ScreenState BusyScreen() {
  ScreenState s;
  std::uint32_t x = 7;
  for (int r = 1; r <= platform::SCREEN_ROWS; ++r) {
    for (int c = 1; c <= platform::SCREEN_COLS; ++c) {
      // Unsigned arithmetic wraps modulo 2^32 and the seed is fixed, so each run draws the same
      // screen and its byte counts can be compared.
      x = x * 1664525u + 1013904223u;
      // Columns 9, 18 and so on up to 72 hold the box character; the others take a letter from the
      // top eight bits of x.
      const std::uint8_t ch = (c % 9 == 0) ? 0xBA : static_cast<std::uint8_t>('A' + (x >> 24) % 26);
      // The mask keeps the attribute in 0 to 127, so its top bit is never set.
      s.Put(r, c, ch, static_cast<std::uint8_t>((x >> 8) & 0x7F));
    }
  }
  return s;
}

// A menu-like screen: a frame, rows of buttons and a status line in a handful of colours.
ScreenState MenuScreen() {
  ScreenState s;
  for (int r = 1; r <= platform::SCREEN_ROWS; ++r) {
    for (int c = 1; c <= platform::SCREEN_COLS; ++c) {
      const bool frame = r == 1 || r == 24 || c == 1 || c == 80;
      // Leaving out multiples of 3 gives buttons two rows high with a gap between: rows 4-5, 7-8,
      // up to 19-20, each 31 cells wide.
      const bool button = r >= 4 && r <= 21 && r % 3 != 0 && ((c >= 6 && c <= 36) || (c >= 44 && c <= 74));
      const std::uint8_t ch = frame ? 0xCD : button ? static_cast<std::uint8_t>('A' + (r + c) % 26) : ' ';
      s.Put(r, c, ch, frame ? Attribute(14, 1) : button ? Attribute(0, 7) : Attribute(15, 1));
    }
  }
  // Comes after the loop because it overwrites the frame cells that the loop put at columns 1 and
  // 80 of row 25.
  for (int c = 1; c <= 80; ++c) s.Put(25, c, ' ', Attribute(0, 3));
  return s;
}

TerminalCaps CapsFor(int colors, bool utf8) {
  TerminalCaps caps;
  caps.colors = colors;
  caps.utf8 = utf8;
  return caps;
}

void FullFrame(benchmark::State& state) {
  // The range indexes follow the order of ArgNames below: colors, utf8, rows, cols, busy.
  // Reordering one without the other mislabels the results.
  Presenter presenter(CapsFor(static_cast<int>(state.range(0)), state.range(1) != 0));
  const ScreenState screen = state.range(4) != 0 ? BusyScreen() : MenuScreen();
  const TerminalSize size{static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Without this, every iteration after the first would present a screen already shown and
    // measure the unchanged case.
    presenter.Invalidate();
    const std::string out = presenter.Present(screen, size);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
// Each later case differs from the first in one respect: content, colours, UTF-8 or terminal size.
BENCHMARK(FullFrame)
    ->ArgNames({"colors", "utf8", "rows", "cols", "busy"})
    ->Args({256, 1, 25, 80, 1})
    ->Args({256, 1, 25, 80, 0})
    ->Args({8, 1, 25, 80, 1})
    ->Args({256, 0, 25, 80, 1})
    ->Args({256, 1, 50, 160, 1});

void HighlightMove(benchmark::State& state) {
  Presenter presenter;
  const TerminalSize size{25, 80};
  ScreenState a = BusyScreen();
  a.cursorVisible = false;
  const std::uint8_t normal = Attribute(15, 1), highlight = Attribute(0, 7);
  for (int c = 20; c < 32; ++c) {
    a.Put(8, c, a.Char(8, c), highlight);
    a.Put(9, c, a.Char(9, c), normal);
  }
  // Copied from a, so the two screens differ only in the attributes of columns 20 to 31 on rows 8
  // and 9.
  ScreenState b = a;
  for (int c = 20; c < 32; ++c) {
    b.Put(8, c, b.Char(8, c), normal);
    b.Put(9, c, b.Char(9, c), highlight);
  }
  // Shows a before timing starts; toB begins true, so the first timed call already moves the
  // highlight.
  benchmark::DoNotOptimize(presenter.Present(a, size));
  std::size_t bytes = 0;
  bool toB = true;
  for (auto _ : state) {
    const std::string out = presenter.Present(toB ? b : a, size);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    toB = !toB;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
  // 12 columns on 2 rows; change it together with the loops above.
  state.counters["cells_changed"] = 24;
}
BENCHMARK(HighlightMove);

void UnchangedFrame(benchmark::State& state) {
  Presenter presenter;
  const ScreenState screen = BusyScreen();
  // The untimed first frame takes the cost of the full draw, leaving only repeats in the loop.
  benchmark::DoNotOptimize(presenter.Present(screen, TerminalSize{}));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = presenter.Present(screen, TerminalSize{});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(UnchangedFrame);

}  // namespace

BENCHMARK_MAIN();
