// The prompt's line editor: each key's effect on the line, the cursor, the history walk, the
// template and the completions. Keys are the decoder's: a character in UTF-8, or character 0
// and the PC's extended code.
#include "shell/line_editor.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/text/text_encoding.h"
#include "shell/parser.h"

namespace shell {
namespace {

constexpr char CTRL_D = 4, TAB = '\t', LINE_FEED = '\n';
constexpr int SHIFT_TAB = 15, CTRL_LEFT = 115, CTRL_RIGHT = 116, CTRL_END = 117, CTRL_HOME = 119;
constexpr int F2 = platform::key::F1 + 1, F3 = platform::key::F1 + 2, F4 = platform::key::F1 + 3;
constexpr int F7 = platform::key::F1 + 6, F8 = platform::key::F1 + 7;

std::vector<std::string> SplitCharacters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::max<std::size_t>(platform::CharacterAt(text, at).length, 1);
    characters.emplace_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

bool IsBlank(const std::string& c) { return c == " " || c == "\t"; }
// Where a word of a command line ends, outside quotes: blanks, pipes and redirections.
bool EndsWord(const std::string& c) { return IsBlank(c) || c == "|" || c == "<" || c == ">"; }

}  // namespace

LineEditor::LineEditor(const std::vector<std::string>& history, Completer complete, std::size_t maxCharacters)
    : history_(history), complete_(std::move(complete)), maxCharacters_(maxCharacters), historyIndex_(history.size()) {
  if (!history.empty()) template_ = SplitCharacters(history.back());
  // The template copies into the line: never past what the line may hold.
  if (template_.size() > maxCharacters_) template_.resize(maxCharacters_);
}

std::string LineEditor::Text() const {
  std::string text;
  for (const std::string& c : characters_) text += c;
  return text;
}

LineEditor::Outcome LineEditor::Take(const platform::Key& key) {
  if (key.empty()) return Outcome::Editing;
  const bool extended = key[0] == '\0' && key.size() > 1;
  const bool tab = key == std::string(1, TAB) || (extended && static_cast<unsigned char>(key[1]) == SHIFT_TAB);
  if (!tab) completions_.active = false;
  if (upTo_ != UpTo::Nothing) {
    // Any other key than a character leaves F2 or F4 without effect, and is taken as itself.
    const bool character = !extended && (key.size() > 1 || static_cast<unsigned char>(key[0]) >= 0x20);
    if (character && static_cast<unsigned char>(key[0]) != 0x7F) {
      TakeSearchCharacter(SplitCharacters(key).front());
      return Outcome::Editing;
    }
    upTo_ = UpTo::Nothing;
  }
  if (extended) {
    const int code = static_cast<unsigned char>(key[1]);
    if (code == F7) return Outcome::ShowHistory;
    if (code == F2 || code == F4) {
      upTo_ = code == F2 ? UpTo::CopyTemplate : UpTo::DeleteLine;
      return Outcome::Editing;
    }
    if (code == F8) {
      SearchHistory();
      return Outcome::Editing;
    }
    if (code == SHIFT_TAB) {
      Complete(true);
    } else {
      TakeExtended(code);
    }
    return Outcome::Editing;
  }
  const auto first = static_cast<unsigned char>(key[0]);
  if (key.size() == 1 && first < 0x20) {
    switch (key[0]) {
      case platform::key::ENTER:
      case LINE_FEED:
        return Outcome::Entered;
      case CTRL_D:
        if (characters_.empty()) return Outcome::InputEnded;
        break;
      case platform::key::BACKSPACE:
        if (cursor_ > 0) characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(--cursor_));
        break;
      case platform::key::ESC:
        // DOSKEY's Escape: the line is cleared, the history walk starts again.
        characters_.clear();
        cursor_ = 0;
        historyIndex_ = history_.size();
        break;
      case TAB:
        Complete(false);
        break;
      default:
        break;  // other control characters never go into a line
    }
    return Outcome::Editing;
  }
  if (first == 0x7F) return Outcome::Editing;
  for (const std::string& c : SplitCharacters(key)) TakeCharacter(c);
  return Outcome::Editing;
}

// F2: the template up to the character's next place after the cursor; F4: the line's characters
// from the cursor up to the character's next place. Where it does not come again, nothing.
void LineEditor::TakeSearchCharacter(const std::string& character) {
  const std::vector<std::string>& searched = upTo_ == UpTo::CopyTemplate ? template_ : characters_;
  upTo_ = UpTo::Nothing;
  if (cursor_ >= searched.size()) return;
  const auto found = std::find(searched.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, searched.end(), character);
  if (found == searched.end()) return;
  const auto end = static_cast<std::size_t>(found - searched.begin());
  if (&searched == &characters_) {
    characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(cursor_), found);
    return;
  }
  for (std::size_t i = cursor_; i < end; ++i) {
    if (i < characters_.size()) {
      characters_[i] = template_[i];
    } else {
      characters_.push_back(template_[i]);
    }
  }
  cursor_ = end;
}

// F8: the next older line of the history that starts as the line does before the cursor (in
// either case, as DOS compares), from the newest again after the oldest; the cursor stays, so
// that F8 again finds the next one.
void LineEditor::SearchHistory() {
  if (history_.empty()) return;
  std::string prefix;
  for (std::size_t i = 0; i < cursor_; ++i) prefix += characters_[i];
  const auto startsWith = [&prefix](const std::string& line) {
    return line.size() >= prefix.size() && EqualNoCase(std::string_view(line).substr(0, prefix.size()), prefix);
  };
  const std::size_t count = history_.size();
  for (std::size_t step = 1; step <= count; ++step) {
    const std::size_t index = (historyIndex_ + count + 1 - step) % (count + 1);
    if (index == count || !startsWith(history_[index])) continue;
    const std::size_t keep = cursor_;
    ShowHistoryLine(index);
    cursor_ = std::min(keep, characters_.size());
    return;
  }
}

void LineEditor::TakeCharacter(const std::string& character) {
  if (overtype_ && cursor_ < characters_.size()) {
    characters_[cursor_++] = character;
    return;
  }
  if (characters_.size() >= maxCharacters_) return;
  characters_.insert(characters_.begin() + static_cast<std::ptrdiff_t>(cursor_++), character);
}

bool LineEditor::InWord(std::size_t i) const { return i < characters_.size() && !IsBlank(characters_[i]); }

void LineEditor::TakeExtended(int code) {
  namespace key = platform::key;
  switch (code) {
    case key::LEFT:
      if (cursor_ > 0) --cursor_;
      break;
    case key::RIGHT:
      // At the end of the line, Right copies the template's next character, as under DOS.
      if (cursor_ < characters_.size()) {
        ++cursor_;
      } else {
        TakeExtended(key::F1);
      }
      break;
    case key::HOME:
      cursor_ = 0;
      break;
    case key::END:
      cursor_ = characters_.size();
      break;
    case CTRL_LEFT:
      while (cursor_ > 0 && !InWord(cursor_ - 1)) --cursor_;
      while (cursor_ > 0 && InWord(cursor_ - 1)) --cursor_;
      break;
    case CTRL_RIGHT:
      while (InWord(cursor_)) ++cursor_;
      while (cursor_ < characters_.size() && !InWord(cursor_)) ++cursor_;
      break;
    case key::DEL:
      if (cursor_ < characters_.size()) characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(cursor_));
      break;
    case CTRL_END:
      characters_.resize(cursor_);
      break;
    case CTRL_HOME:
      characters_.erase(characters_.begin(), characters_.begin() + static_cast<std::ptrdiff_t>(cursor_));
      cursor_ = 0;
      break;
    case key::INS:
      overtype_ = !overtype_;
      break;
    case key::F1:
      // The template's character at the cursor's place.
      if (cursor_ < template_.size()) {
        if (cursor_ < characters_.size()) {
          characters_[cursor_] = template_[cursor_];
        } else {
          characters_.push_back(template_[cursor_]);
        }
        ++cursor_;
      }
      break;
    case F3:
      // The rest of the template from the cursor's place.
      if (cursor_ < template_.size()) {
        characters_.resize(cursor_);
        characters_.insert(characters_.end(), template_.begin() + static_cast<std::ptrdiff_t>(cursor_), template_.end());
        cursor_ = characters_.size();
      }
      break;
    case key::UP:
      if (historyIndex_ > 0) ShowHistoryLine(historyIndex_ - 1);
      break;
    case key::DOWN:
      if (historyIndex_ < history_.size()) ShowHistoryLine(historyIndex_ + 1);
      break;
    case key::PGUP:
      if (!history_.empty()) ShowHistoryLine(0);
      break;
    case key::PGDN:
      if (!history_.empty()) ShowHistoryLine(history_.size() - 1);
      break;
    default:
      break;
  }
}

void LineEditor::SetText(std::string_view text) {
  characters_ = SplitCharacters(text);
  if (characters_.size() > maxCharacters_) characters_.resize(maxCharacters_);
  cursor_ = characters_.size();
}

void LineEditor::ShowHistoryLine(std::size_t index) {
  if (historyIndex_ == history_.size()) draft_ = Text();
  historyIndex_ = index;
  SetText(index == history_.size() ? draft_ : history_[index]);
}

void LineEditor::Complete(bool backwards) {
  if (!completions_.active) {
    // The word before the cursor: from the last blank outside quotes, or from its opening quote.
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < cursor_; ++i) {
      if (characters_[i] == "\"") {
        quoted = !quoted;
        if (quoted) start = i;
      } else if (!quoted && EndsWord(characters_[i])) {
        start = i + 1;
      }
    }
    std::string word;
    for (std::size_t i = start; i < cursor_; ++i) {
      if (characters_[i] != "\"") word += characters_[i];
    }
    std::vector<std::string> names = complete_ ? complete_(word) : std::vector<std::string>{};
    if (names.empty()) return;
    completions_ = {true, start, cursor_ - start, backwards ? names.size() - 1 : 0, std::move(names)};
  } else {
    const std::size_t count = completions_.names.size();
    completions_.choice = (completions_.choice + (backwards ? count - 1 : 1)) % count;
  }
  const std::string& name = completions_.names[completions_.choice];
  const bool needsQuotes = std::any_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; });
  const std::vector<std::string> shown = SplitCharacters(needsQuotes ? "\"" + name + "\"" : name);
  const auto from = characters_.begin() + static_cast<std::ptrdiff_t>(completions_.wordStart);
  characters_.erase(from, from + static_cast<std::ptrdiff_t>(completions_.shownLength));
  const std::size_t room = maxCharacters_ - std::min(maxCharacters_, characters_.size());
  const std::size_t length = std::min(shown.size(), room);
  characters_.insert(characters_.begin() + static_cast<std::ptrdiff_t>(completions_.wordStart), shown.begin(),
                     shown.begin() + static_cast<std::ptrdiff_t>(length));
  completions_.shownLength = length;
  cursor_ = completions_.wordStart + length;
}

}  // namespace shell
