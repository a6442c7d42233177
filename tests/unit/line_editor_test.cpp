// The prompt's line editor fed keys as the decoder gives them: what each key does to the line
// and the cursor, the cap on the line's length, the template, the history walk, completion.
#include "shell/line_editor.h"

#include <gtest/gtest.h>

#include "platform/console/console.h"

namespace shell {
namespace {

platform::Key Ext(int code) { return platform::key::Extended(code); }
platform::Key Char(char c) { return platform::Key(1, c); }

// Makes one key per byte, so it suits ASCII text alone. A character of several bytes has to be one
// key, as "é" is in the cases below.
std::vector<platform::Key> Typed(std::string_view text) {
  std::vector<platform::Key> keys;
  for (const char c : text) keys.push_back(Char(c));
  return keys;
}

// The keys come as a list of lists so that a case can mix typed text from Typed() with a braced
// run of special keys.
struct EditorCase {
  const char* name;
  std::vector<std::vector<platform::Key>> keys;  // joined in order
  std::string text;
  std::size_t cursor;
};

namespace key = platform::key;
// The function keys have consecutive codes, so each is F1 plus its distance from it.
constexpr int CTRL_END = 117, CTRL_HOME = 119, F2 = key::F1 + 1, F3 = key::F1 + 2, F4 = key::F1 + 3;
constexpr int F8 = key::F1 + 7;

TEST(LineEditor, EditsTheLineAsEachKeySays) {
  // The oldest line comes first: one Up gives "echo template", a second "dir /w". That newest line
  // is also the template F2 and F3 copy from. F2 looks for its character after the cursor's place:
  // over "ECHO" from the start, 'e' passes the template's first letter and stops before the one at
  // index 6, giving "echo t".
  const std::vector<std::string> history = {"dir /w", "echo template"};
  const EditorCase cases[] = {
      {"CtrlHomeDeletesToTheStart", {Typed("echo abc"), {Ext(key::LEFT), Ext(CTRL_HOME)}}, "c", 0},
      {"CtrlEndDeletesToTheEnd", {Typed("echo abc"), {Ext(key::HOME), Ext(key::RIGHT), Ext(CTRL_END)}}, "e", 1},
      {"OvertypeAtTheEndAppends", {Typed("ab"), {Ext(key::INS)}, Typed("cd")}, "abcd", 4},
      {"BackspaceAtTheStartDoesNothing", {Typed("ab"), {Ext(key::HOME), Char(key::BACKSPACE)}}, "ab", 0},
      {"DelAtTheEndDoesNothing", {Typed("ab"), {Ext(key::DEL)}}, "ab", 2},
      {"EscapeAfterTheHistoryStartsItsWalkAgain",
       {{Ext(key::UP), Ext(key::UP), Char(key::ESC), Ext(key::UP)}}, "echo template", 13},
      {"UpAtTheOldestStays", {{Ext(key::UP), Ext(key::UP), Ext(key::UP)}}, "dir /w", 6},
      {"F3PastTheTemplateDoesNothing", {Typed("echo template and more"), {Ext(F3)}}, "echo template and more", 22},
      {"ControlCharactersStayOut", {{Char('\x01'), Char('\x0c'), Char('\x1b'), Char('a'), Char('\x7f')}}, "a", 1},
      {"AMultiByteCharacterIsOne", {{platform::Key("é"), Ext(key::LEFT), Char('x')}}, "xé", 1},
      {"F2CopiesTheTemplateUpToTheCharacter", {{Ext(F2), Char('t')}}, "echo ", 5},
      {"F2CopiesOverWhatIsTyped", {Typed("ECHO"), {Ext(key::HOME), Ext(F2), Char('e')}}, "echo t", 6},
      {"F2WithACharacterNotInTheTemplateDoesNothing", {{Ext(F2), Char('z')}}, "", 0},
      {"F4DeletesTheLineUpToTheCharacter", {Typed("echo abc def"), {Ext(key::HOME), Ext(F4), Char('a')}}, "abc def", 0},
      {"F4WithACharacterNotAfterTheCursorDoesNothing", {Typed("echo abc"), {Ext(F4), Char('a')}}, "echo abc", 8},
      {"F4ThenAKeyThatIsNoCharacterIsThatKey", {Typed("ab"), {Ext(F4), Ext(key::LEFT)}, Typed("x")}, "axb", 2},
      {"F8FindsTheNewestLineStartingAsTyped", {Typed("DI"), {Ext(F8)}}, "dir /w", 2},
      {"F8AgainFindsTheNextOlderAndThenTheNewest", {{Ext(F8), Ext(F8), Ext(F8)}}, "echo template", 0},
      {"F8WithoutAMatchLeavesTheLine", {Typed("zz"), {Ext(F8)}}, "zz", 2},
  };
  for (const EditorCase& c : cases) {
    // Each case gets its own editor, because the insert mode, the place in the history and a
    // waiting F2 or F4 carry over from key to key.
    LineEditor editor(history, nullptr, 127);
    for (const auto& keys : c.keys) {
      // Keys that change nothing, and F2 or F4 while waiting for their character, must also answer
      // Editing.
      for (const platform::Key& k : keys) EXPECT_EQ(editor.Take(k), LineEditor::Outcome::Editing) << c.name;
    }
    EXPECT_EQ(editor.Text(), c.text) << c.name;
    EXPECT_EQ(editor.Cursor(), c.cursor) << c.name;
  }
}

TEST(LineEditor, KeepsAtMostTheCharactersDosKept) {
  // Longer than the cap of 127, so both Up and the template have something to cut.
  const std::vector<std::string> history = {std::string(200, 'h')};
  LineEditor editor(history, [](std::string_view) { return std::vector<std::string>{std::string(50, 'n')}; }, 127);
  // Three more than fit. "ä" is two bytes in UTF-8, so a length of 127 afterwards shows that
  // characters are counted, not bytes.
  for (int i = 0; i < 130; ++i) editor.Take(platform::Key("ä"));
  EXPECT_EQ(editor.Length(), 127u);
  editor.Take(Ext(key::UP));  // a longer line from the history is cut
  EXPECT_EQ(editor.Length(), 127u);
  // Empties the line first, so that F3 copies the template from its beginning.
  editor.Take(Char(key::ESC));
  editor.Take(Ext(F3));  // and so is the template it makes
  EXPECT_EQ(editor.Text(), std::string(127, 'h'));
  editor.Take(Ext(key::F1));
  EXPECT_EQ(editor.Length(), 127u);
  editor.Take(Char(key::ESC));
  // 100 letters and a blank make 101 characters, which leaves room for 26 of the 50 in the
  // completed name.
  for (int i = 0; i < 100; ++i) editor.Take(Char('a'));
  editor.Take(Char(' '));
  editor.Take(Char('\t'));  // a completion is cut to what fits
  EXPECT_EQ(editor.Length(), 127u);
  EXPECT_EQ(editor.Text(), std::string(100, 'a') + " " + std::string(26, 'n'));
}

TEST(LineEditor, EndsOnEnterAndOnCtrlDInAnEmptyLine) {
  const std::vector<std::string> history;
  LineEditor editor(history, nullptr, 127);
  // Ctrl-D ends the input while the line is empty; two steps on, with "a" typed, it is one more
  // editing key.
  EXPECT_EQ(editor.Take(Char('\x04')), LineEditor::Outcome::InputEnded);
  editor.Take(Char('a'));
  EXPECT_EQ(editor.Take(Char('\x04')), LineEditor::Outcome::Editing);
  EXPECT_EQ(editor.Take(Ext(key::F1 + 6)), LineEditor::Outcome::ShowHistory);
  EXPECT_EQ(editor.Take(Char(key::ENTER)), LineEditor::Outcome::Entered);
  EXPECT_EQ(editor.Take(Char('\n')), LineEditor::Outcome::Entered);
  // Neither Enter nor the history request clears the line, so the caller can still read it.
  EXPECT_EQ(editor.Text(), "a");
}

TEST(LineEditor, CompletesTheWordBeforeTheCursorAndCyclesItsNames) {
  const std::vector<std::string> history;
  // Records the word of each lookup, so the test can tell a new lookup from a step through names
  // already found.
  std::vector<std::string> asked;
  LineEditor editor(history, [&](std::string_view word) {
    asked.emplace_back(word);
    return std::vector<std::string>{"Docs\\One File.txt", "Docs\\two.txt"};
  }, 127);
  // The opening quote is typed too. A name with a blank comes back in quotes, and one without a
  // blank replaces the quotes along with the word.
  for (const platform::Key& k : Typed("type \"docs\\")) editor.Take(k);
  editor.Take(Char('\t'));
  EXPECT_EQ(editor.Text(), "type \"Docs\\One File.txt\"");
  editor.Take(Char('\t'));
  EXPECT_EQ(editor.Text(), "type Docs\\two.txt");
  editor.Take(Ext(15));  // Shift-Tab: the one before
  EXPECT_EQ(editor.Text(), "type \"Docs\\One File.txt\"");
  EXPECT_EQ(asked, std::vector<std::string>{"docs\\"}) << "the quotes are not part of the word; one lookup";
  // After another key, Tab looks again from the word now before the cursor.
  editor.Take(Char(' '));
  // After '>' a new word begins, so the lookup that follows is asked for an empty one.
  editor.Take(Char('>'));
  editor.Take(Char('\t'));
  EXPECT_EQ(asked.back(), "");
}

}  // namespace
}  // namespace shell
