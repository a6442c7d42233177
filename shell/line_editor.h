// The prompt's line editor, fed keys: the cursor keys, insert and overtype, DOSKEY's history
// (F7 lists it, F8 searches it), DOS's template keys F1 to F4, and Tab completion of names. No terminal here: the prompt
// (prompt_line.cpp) feeds it the decoder's keys and draws what it holds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/device.h"

namespace shell {

class LineEditor {
 public:
  enum class Outcome { Editing, Entered, InputEnded, ShowHistory };
  // The names a word may complete to, each the whole word as it would stand, in order.
  using Completer = std::function<std::vector<std::string>(std::string_view word)>;

  // `history`: the lines typed before, oldest first; the newest is the template of F1 and F3.
  // At most `maxCharacters` characters are kept.
  LineEditor(const std::vector<std::string>& history, Completer complete, std::size_t maxCharacters);

  // One key: Entered on Enter, InputEnded on Ctrl-D in an empty line, ShowHistory on F7.
  Outcome Take(const platform::Key& key);

  std::string Text() const;
  std::size_t Length() const { return characters_.size(); }  // in characters
  std::size_t Cursor() const { return cursor_; }                // before this character
  bool Overtype() const { return overtype_; }
  // The characters of the line, one UTF-8 character each.
  const std::vector<std::string>& Characters() const { return characters_; }

 private:
  void TakeCharacter(const std::string& character);
  void TakeSearchCharacter(const std::string& character);
  void SearchHistory();
  void TakeExtended(int code);
  void SetText(std::string_view text);
  void ShowHistoryLine(std::size_t index);
  void Complete(bool backwards);
  bool InWord(std::size_t i) const;

  const std::vector<std::string>& history_;
  Completer complete_;
  std::size_t maxCharacters_;
  std::vector<std::string> characters_;
  std::size_t cursor_ = 0;
  bool overtype_ = false;
  std::size_t historyIndex_;  // history_.size(): the line being typed
  std::string draft_;         // the line being typed while the history is shown
  std::vector<std::string> template_;
  // F2 and F4 take the next character typed as the one to copy or delete up to.
  enum class UpTo { Nothing, CopyTemplate, DeleteLine } upTo_ = UpTo::Nothing;

  // Tab's completions: the word they replace starts at wordStart_; the one shown is choice_.
  struct Completions {
    bool active = false;
    std::size_t wordStart = 0, shownLength = 0, choice = 0;
    std::vector<std::string> names;
  } completions_;
};

}  // namespace shell
