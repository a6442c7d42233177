// The blanker's notice box, its ten seconds of true elapsed time, and the black screen.
#include "menu/screens/blanker.h"

#include <chrono>

#include "menu/autoexe.h"
#include "menu/screens/shadow_box.h"

namespace menu {
namespace {

constexpr std::chrono::milliseconds KEY_WAIT{100};

}  // namespace

void BlankScreen(platform::Platform& p) {
  platform::Console& console = p.console;
  console.SetClickKeys({});  // the key legend is covered
  console.SetColor(14, 4);
  for (int i = 0; i < 3; ++i) Chirp(p);
  DrawShadowBox(console, 14, 4, 15, 66, 11, 16);
  console.SetColor(15, 4);
  for (int line = 0; line < 4; ++line) {
    console.Locate(12 + line, 16);
    console.Print(BLANKER_LINES[line]);
  }
  // Measured on the monotonic clock, so that a notice across midnight lasts ten seconds too.
  const platform::MonoTime end = p.clock.Now() + std::chrono::seconds(NOTICE_TIME);
  while (p.clock.Now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - p.clock.Now());
    if (console.PollKey(std::min(KEY_WAIT, std::max(left, std::chrono::milliseconds(1)))) == "\x1b") {
      throw platform::Restart{};
    }
  }
  console.SetColor(14, 0, 0);
  console.ResetWindow();
  console.ClearWindow();
}

}  // namespace menu
