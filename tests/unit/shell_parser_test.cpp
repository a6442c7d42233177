// The interpreter's parser in tables: %0-%9 and %NAME% replacement, pipes and redirections,
// @ and labels, the command word, arguments with quotes, and the file commands' path texts.
#include <gtest/gtest.h>

#include <map>

#include "shell/file_paths.h"
#include "shell/parser.h"

namespace shell {
namespace {

// Feeds literal command texts to the interpreter's parsing functions and compares each result with
// the expected values in the same table row. Every function is called on its own, never with
// another's output, and the tests share no state, so they can run in any order. A failed row
// prints its input and the rows after it still run. Blanks, quotes and separators in the expected
// texts are part of the contract, as the comparisons are exact.
struct ExpandCase {
  const char* line;
  const char* expanded;
};

TEST(ShellExpand, ReplacesParametersAndVariablesAsDosDoes) {
  // The index is the digit after the percent sign, so entry 0 is the batch file's own name. Entry
  // 2 carries its quotes, and they must come through the replacement.
  const std::vector<std::string> parameters = {"X.BAT", "FIRST", "\"A B.TXT\""};
  const std::map<std::string, std::string> variables = {{"HOME", "C:\\UM"}, {"EMPTY", ""}};
  // An unknown name gives nullopt and EMPTY gives an empty string; the table expects both to
  // expand to nothing.
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  // The line is read once from left to right and replaced text is not read again: %%1 yields a
  // percent sign followed by a plain 1, not the first parameter. In %HOME%%1 the second percent
  // sign closes the name, so the third one starts %1.
  const ExpandCase cases[] = {
      {"ECHO %1", "ECHO FIRST"},
      {"%0 called", "X.BAT called"},
      {"COPY %2 C:\\UM", "COPY \"A B.TXT\" C:\\UM"},
      {"ECHO [%3][%9]", "ECHO [][]"},  // missing parameters are empty
      {"CD %HOME%\\DOCS", "CD C:\\UM\\DOCS"},
      {"ECHO [%UNKNOWN%]", "ECHO []"},
      {"ECHO [%EMPTY%]", "ECHO []"},
      {"ECHO 100%%", "ECHO 100%"},
      {"ECHO %%1 is %1", "ECHO %1 is FIRST"},
      {"ECHO 50% off", "ECHO 50 off"},  // a % that opens no variable is dropped
      {"ECHO a%", "ECHO a"},
      {"ECHO %HOME%%1", "ECHO C:\\UMFIRST"},
      {"no percent at all", "no percent at all"},
  };
  for (const ExpandCase& c : cases) {
    EXPECT_EQ(ExpandBatchLine(c.line, parameters, lookup), c.expanded) << c.line;
  }
}

struct ParseCase {
  const char* line;
  std::vector<CommandPart> parts;
  bool missingTarget = false;
};

// Only the operator and its target leave the command text; the blanks around them stay. SORT <
// IN.TXT > OUT.TXT keeps the blank before each operator, hence two after SORT. Redirections are
// listed in the order written and belong to their own side of the pipe.
TEST(ShellParseLine, TakesOutRedirectionsAndSplitsPipes) {
  using K = Redirection::Kind;
  const ParseCase cases[] = {
      {"ECHO HELLO", {{"ECHO HELLO", {}}}},
      {"ECHO HELLO > OUT.TXT", {{"ECHO HELLO ", {{K::Output, "OUT.TXT"}}}}},
      {"ECHO HELLO>>LOG", {{"ECHO HELLO", {{K::Append, "LOG"}}}}},
      {"SORT < IN.TXT > OUT.TXT", {{"SORT  ", {{K::Input, "IN.TXT"}, {K::Output, "OUT.TXT"}}}}},
      // The installer's copy command: the redirection right after a quoted target.
      {"copy \"A:\\QUORRAX.EXE\" \"C:\\UM\"> nul", {{"copy \"A:\\QUORRAX.EXE\" \"C:\\UM\"", {{K::Output, "nul"}}}}},
      {"copy A:\\QUORRAX.EXE C:\\UM> nul", {{"copy A:\\QUORRAX.EXE C:\\UM", {{K::Output, "nul"}}}}},
      // Quotes keep redirection and pipe characters literal, and a quoted target loses its quotes.
      {"ECHO \"a > b | c\"", {{"ECHO \"a > b | c\"", {}}}},
      {"ECHO X > \"MY FILE.TXT\"", {{"ECHO X ", {{K::Output, "MY FILE.TXT"}}}}},
      {"DIR | SORT > LIST", {{"DIR ", {}}, {" SORT ", {{K::Output, "LIST"}}}}},
      {"ECHO >", {{"ECHO ", {{K::Output, ""}}}}, true},
  };
  for (const ParseCase& c : cases) {
    const ParsedLine parsed = ParseLine(c.line);
    EXPECT_EQ(parsed.parts, c.parts) << c.line;
    // A redirection without a target is still listed, with an empty name, and the flag is set
    // beside it.
    EXPECT_EQ(parsed.missingTarget, c.missingTarget) << c.line;
  }
}

// The marks count only as the first character after leading blanks. An @ is removed together with
// the blanks around it, while a label keeps its colon in the text.
TEST(ShellClassifyLine, AtHidesALineAndAColonMakesALabel) {
  struct Case {
    const char* line;
    bool hidden, label;
    const char* text;
  };
  const Case cases[] = {
      {"@ECHO OFF", true, false, "ECHO OFF"},
      {"  @  CLS", true, false, "CLS"},
      {"ECHO @ home", false, false, "ECHO @ home"},
      {":LOOP", false, true, ":LOOP"},
      {"  :: a comment", false, true, ":: a comment"},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    const BatchLine line = ClassifyLine(c.line);
    EXPECT_EQ(line.hidden, c.hidden) << c.line;
    EXPECT_EQ(line.label, c.label) << c.line;
    EXPECT_EQ(line.text, c.text) << c.line;
  }
}

// Each line is split in two ways at once: as a program's name and as a possible built-in. CD.. is
// the word CD.. with no tail, but also the built-in name CD with the tail "..". A quoted word or a
// full host path leaves the built-in name empty, and both tails are then the same.
TEST(ShellCommandWord, EndsAtBlanksAndSwitchesAndNamesBuiltinsBeforeADotOrBackslash) {
  struct Case {
    const char* line;
    const char* word;
    const char* tail;
    const char* builtinName;
    const char* builtinTail;
  };
  const Case cases[] = {
      {"ECHO hello", "ECHO", " hello", "ECHO", " hello"},
      {"ECHO.", "ECHO.", "", "ECHO", "."},
      {"CD..", "CD..", "", "CD", ".."},
      {"CD\\UM", "CD\\UM", "", "CD", "\\UM"},
      {"DIR/W", "DIR", "/W", "DIR", "/W"},
      {"  QUORRAX.EXE", "QUORRAX.EXE", "", "QUORRAX", ".EXE"},
      {"C:\\UM\\PROG.EXE a", "C:\\UM\\PROG.EXE", " a", "C", ":\\UM\\PROG.EXE a"},
      {"SET A=B", "SET", " A=B", "SET", " A=B"},
      {"\"MY PROG.EXE\" x", "MY PROG.EXE", " x", "", " x"},
      // A full host path is one word and names no built-in, whatever its last name.
      {"/usr/bin/find . -name x", "/usr/bin/find", " . -name x", "", " . -name x"},
      {"  /opt/my,tool=1;x a", "/opt/my,tool=1;x", " a", "", " a"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const CommandWord word = SplitCommandWord(c.line);
    EXPECT_EQ(word.word, c.word) << c.line;
    EXPECT_EQ(word.tail, c.tail) << c.line;
    EXPECT_EQ(word.builtinName, c.builtinName) << c.line;
    EXPECT_EQ(word.builtinTail, c.builtinTail) << c.line;
  }
  // The word comes back without its quotes, so this flag is what still tells that it had them.
  EXPECT_TRUE(SplitCommandWord("\"MY PROG.EXE\"").quoted);
}

// Drops the quoted flags so that the tables can list plain strings; number and order of the
// arguments are still compared.
std::vector<std::string> Texts(const std::vector<Argument>& arguments) {
  std::vector<std::string> texts;
  for (const Argument& argument : arguments) texts.push_back(argument.text);
  return texts;
}

TEST(ShellArguments, QuotesMakeOneArgumentWithoutThem) {
  struct Case {
    const char* text;
    bool dosDelimiters;
    std::vector<std::string> arguments;
  };
  // Without DOS delimiters, quotes vanish and join what touches them, so pre"fix and"post is one
  // argument, and an empty pair still makes an empty one.
  const Case cases[] = {
      {" A.TXT  B.TXT ", false, {"A.TXT", "B.TXT"}},
      {"\"A B.TXT\" C:\\UM", false, {"A B.TXT", "C:\\UM"}},
      // A backslash before a quote is a folder's end, not an escape: the installer's root target.
      {"\"A:\\X.EXE\" \"C:\\\"", false, {"A:\\X.EXE", "C:\\"}},
      {"pre\"fix and\"post", false, {"prefix andpost"}},
      {"\"\" x", false, {"", "x"}},
      {"a,b;c=d e", false, {"a,b;c=d", "e"}},
      // Batch parameters: commas, semicolons and equals signs separate too, and quotes stay.
      {"a,b;c=d e", true, {"a", "b", "c", "d", "e"}},
      {"\"A B.TXT\" x", true, {"\"A B.TXT\"", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(SplitArguments(c.text, c.dosDelimiters)), c.arguments) << c.text;
  }
  const auto quoted = SplitArguments("\"A\" B");
  // Fatal, because the next checks index both elements.
  ASSERT_EQ(quoted.size(), 2u);
  EXPECT_TRUE(quoted[0].quoted);
  EXPECT_FALSE(quoted[1].quoted);
}

// A slash outside quotes begins a new argument even without a blank before it: C:\UM/W/P gives
// three, while the quoted A/B stays one.
TEST(ShellArguments, BuiltinsSplitSwitchesOffWhereverTheyStart) {
  struct Case {
    const char* text;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"/W", {"/W"}},
      {"C:\\UM/W/P", {"C:\\UM", "/W", "/P"}},
      {"\"A/B\" /Y", {"A/B", "/Y"}},
      {"A.TXT B.TXT", {"A.TXT", "B.TXT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(SplitBuiltinArguments(c.text)), c.arguments) << c.text;
}

TEST(ShellFilePaths, FolderAndNameAndWildcardNames) {
  struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
  };
  // The cut falls after the last backslash, or after the drive's colon where there is none. The
  // folder keeps that separator, so folder and name joined give the path again.
  const SplitCase splits[] = {
      {"A:\\QUORRAX.EXE", "A:\\", "QUORRAX.EXE"},
      {"C:X.TXT", "C:", "X.TXT"},
      {"SUB\\*.TXT", "SUB\\", "*.TXT"},
      {"C:\\UM\\", "C:\\UM\\", ""},
      {"NAME", "", "NAME"},
  };
  for (const SplitCase& c : splits) {
    const auto [folder, name] = SplitFolder(c.path);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
  // A backslash is added only where a name could not follow directly. Added to C: or to the empty
  // text, it would turn the current directory into the root.
  EXPECT_EQ(FolderText("C:\\UM"), "C:\\UM\\");
  EXPECT_EQ(FolderText("C:\\"), "C:\\");
  EXPECT_EQ(FolderText("C:"), "C:");
  EXPECT_EQ(FolderText(""), "");

  struct MapCase {
    const char* pattern;
    const char* name;
    const char* mapped;
  };
  // Name and extension are mapped separately. In ?X*.TXT the question mark takes A from ABCDEF, X
  // replaces B, the star takes the remaining CDEF and TXT replaces DOC. A pattern without an
  // extension drops the one in the name.
  const MapCase maps[] = {
      {"*.BAK", "LETTER.TXT", "LETTER.BAK"},
      {"*.*", "LETTER.TXT", "LETTER.TXT"},
      {"?X*.TXT", "ABCDEF.DOC", "AXCDEF.TXT"},
      {"NEW.*", "OLD.DAT", "NEW.DAT"},
      {"*", "README.TXT", "README"},
      {"*.", "README.TXT", "README"},
  };
  for (const MapCase& c : maps) EXPECT_EQ(MapWildcardName(c.pattern, c.name), c.mapped) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace shell
