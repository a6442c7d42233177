// The editors' confirmation: a red field with the highlighted title and a Y/N question.
#include "menu/data/editor_prompts.h"

#include "menu/data/menu_file.h"
#include "menu/menu_table.h"
#include "platform/console/mouse.h"
#include "platform/text/text_encoding.h"

namespace menu {
namespace {

// " <Y/N>" stands at row 20 from column 26: a press on its Y or N is that key.
constexpr int ANSWER_ROW = 20, YES_COL = 28, NO_COL = 30;

platform::Key AnswerKeyOf(const platform::Key& k) {
  const auto press = platform::AsMouse(k);
  if (!press || press->button != platform::MouseButton::LEFT || press->row != ANSWER_ROW) return k;
  if (press->col == YES_COL) return "Y";
  if (press->col == NO_COL) return "N";
  return k;
}

}  // namespace

bool ConfirmOverInstructionBox(platform::Platform& p, int promptCol, const std::string& prompt,
                               const std::string& title) {
  platform::Console& console = p.console;
  console.SetColor(14, 0);
  console.Locate(18, promptCol);
  console.Print(prompt);
  console.Locate(19, 26);
  console.SetColor(15, 4);
  console.Print(std::string(10, ' '));
  console.PrintText(platform::FirstCharacters(title, TITLE_WIDTH));
  console.Print(std::string(7, ' '));
  console.Locate(20, 26);
  console.SetColor(14, 0);
  console.Print(std::string(30, ' '));
  console.Locate(20, 26);
  console.Print(CONFIRM_PROMPT);
  return UpperCase(AnswerKeyOf(console.WaitKey())) == "Y";
}

}  // namespace menu
