// Shared by the insert and delete editor scenarios: a program run on a drive of its own,
// menu files of numbered entries, and the checks of the confirmation and of a restart.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menu/core/menu_program.h"
#include "platform/headless/headless.h"
#include "tests/scenario/menu_fixture.h"

namespace menu::editor_scenario {

using platform::Attribute;

inline constexpr std::uint8_t HIGHLIGHTED = Attribute(14, 0, true);  // 30 on 0
inline constexpr std::uint8_t BUTTON = Attribute(0, 7);
inline constexpr std::uint8_t PROMPT = Attribute(14, 0);
inline constexpr std::uint8_t RED_FIELD = Attribute(15, 4);
inline constexpr std::uint8_t INSTRUCTION = Attribute(11, 0);

// The main screen's instruction box, rows 18 to 20 from column 25, in 11 on 0.
inline const std::string INSTRUCTION_ROWS[3] = {" Use Arrow Keys or Alpha-Quick  ", " Search a Task by beginning to  ",
                                                " type its title. <ENTER> to Run "};

// The screen's texts, blanks included.
inline const std::string CONFIRM_TEXT = " <Y/N>";
inline const std::string FATAL_TEXT = "FATAL ERROR! Please check file locations and paths for possible errors..";

// Lines, each ended by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A title as the program writes it back: filled with blanks to 12 characters.
inline std::string Filled(std::string title) {
  if (title.size() < 12) title.resize(12, ' ');
  return title;
}

// The numbered entry n as a hand-written file holds it ("ENTRY 7,RUN 7") and as the program
// writes it back after the pages have been drawn.
inline std::string Entry(int n) { return "ENTRY " + std::to_string(n) + ",RUN " + std::to_string(n); }
inline std::string Written(int n) { return Filled("ENTRY " + std::to_string(n)) + ",RUN " + std::to_string(n); }

// Entries 1 to count as a file holds them.
inline std::string NumberedMenu(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back(Entry(n));
  return CrLf(lines);
}

// Written(n) for each n in turn, as lines of a file.
inline std::string WrittenMenu(const std::vector<int>& numbers) {
  std::vector<std::string> lines;
  for (const int n : numbers) lines.push_back(Written(n));
  return CrLf(lines);
}

// The numbers from `from` to `to`.
inline std::vector<int> Numbers(int from, int to) {
  std::vector<int> numbers;
  for (int n = from; n <= to; ++n) numbers.push_back(n);
  return numbers;
}

// Where entry n's title stands on the menu pages.
inline int PlaceRow(int n) { return 3 + (n - 1) % 12; }
inline int PlaceCol(int n) { return 3 + 16 * ((n - 1) / 12); }

// One run of the menu program on a drive of its own, whose root is the working directory:
// what MenuScenario gives a single test, for each case of a table.
class EditorRun : public MenuRun {
 public:
  EditorRun() = default;
  explicit EditorRun(const std::string& menu) { drive.Write("MENU.DAT", menu); }
};

// Down n - 1 times from entry 1.
inline void HighlightEntry(platform::HeadlessDevice& device, int n) {
  for (int i = 1; i < n; ++i) device.PressExtended(platform::key::DOWN);
}

// The names of the files in a folder of the drive, in upper case, sorted.
inline std::vector<std::string> FileNames(const platform::TempFolder& drive, const std::string& folder = "") {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(drive.Path()) / folder)) {
    if (!item.is_regular_file()) continue;
    std::string name = item.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The contents of the one menu file in a folder of the drive, whatever the case of its name.
inline std::string MenuFileIn(const platform::TempFolder& drive, const std::string& folder = "") {
  std::vector<std::filesystem::path> found;
  for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(drive.Path()) / folder)) {
    std::string name = item.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (name == "MENU.DAT") found.push_back(item.path());
  }
  EXPECT_EQ(found.size(), 1u) << "one menu file";
  if (found.empty()) return "<no menu file>";
  return drive.Read(std::filesystem::relative(found.front(), drive.Path()).string());
}

// The confirmation over the instruction box: `prompt` in 14 on 0 at row 18 from `promptCol`;
// `field` in 15 on 4 at row 19 from column 26; " <Y/N>" and blanks to 30 columns in 14 on 0
// at row 20 from column 26; the rest of the instruction box as it was.
inline void ExpectConfirmation(const platform::HeadlessPlatform& hp, int promptCol, const std::string& prompt,
                               const std::string& field) {
  const int promptEnd = promptCol + static_cast<int>(prompt.size()) - 1;
  EXPECT_EQ(hp.RowText(18, promptCol, promptEnd), prompt);
  for (int c = promptCol; c <= promptEnd; ++c) EXPECT_EQ(hp.AttrAt(18, c), PROMPT) << "row 18 column " << c;
  for (int c = 25; c < promptCol; ++c) EXPECT_EQ(hp.AttrAt(18, c), INSTRUCTION) << "row 18 column " << c;
  EXPECT_EQ(hp.RowText(18, promptEnd + 1, 56),
            INSTRUCTION_ROWS[0].substr(static_cast<std::size_t>(promptEnd + 1 - 25)));

  const int fieldEnd = 26 + static_cast<int>(field.size()) - 1;
  EXPECT_EQ(hp.RowText(19, 26, fieldEnd), field);
  for (int c = 26; c <= fieldEnd; ++c) EXPECT_EQ(hp.AttrAt(19, c), RED_FIELD) << "row 19 column " << c;
  EXPECT_EQ(hp.AttrAt(19, 25), INSTRUCTION);
  EXPECT_EQ(hp.RowText(19, fieldEnd + 1, 56), INSTRUCTION_ROWS[1].substr(static_cast<std::size_t>(fieldEnd + 1 - 25)))
      << "the field ends at column " << fieldEnd;
  EXPECT_EQ(hp.AttrAt(19, fieldEnd + 1), INSTRUCTION);

  EXPECT_EQ(hp.RowText(20, 26, 55), CONFIRM_TEXT + std::string(24, ' '));
  for (int c = 26; c <= 55; ++c) EXPECT_EQ(hp.AttrAt(20, c), PROMPT) << "row 20 column " << c;
  EXPECT_EQ(hp.AttrAt(20, 25), INSTRUCTION);
  EXPECT_EQ(hp.AttrAt(20, 56), INSTRUCTION);
  EXPECT_FALSE(hp.console.Screen().cursorVisible) << "no field input yet: the cursor stays hidden";
}

// The program has started again from the files: the instruction box is back, entry 1 is
// highlighted when the menu has entries, and `former` (an entry that still has a button, or
// 0) shows as an ordinary button.
inline void ExpectRestarted(const platform::HeadlessPlatform& hp, bool menuHasEntries, int former) {
  for (int r = 0; r < 3; ++r) EXPECT_EQ(hp.RowText(18 + r, 25, 56), INSTRUCTION_ROWS[r]) << "row " << 18 + r;
  if (menuHasEntries) {
    EXPECT_EQ(hp.AttrAt(3, 3), HIGHLIGHTED) << "entry 1 is highlighted";
  }
  if (former > 1) {
    EXPECT_EQ(hp.AttrAt(PlaceRow(former), PlaceCol(former)), BUTTON) << "entry " << former;
  }
}

}  // namespace menu::editor_scenario
