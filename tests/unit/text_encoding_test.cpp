// Text at the host boundary: UTF-8 characters, code page 437 files from DOS, the glyph each
// character is drawn with, DOS's upper case of titles and the locale's encoding.
#include <gtest/gtest.h>

#include "platform/text/text_encoding.h"

namespace platform {
namespace {

TEST(TextEncoding, CharactersAreCountedCutAndPaddedAsCharactersNotBytes) {
  const std::string title = "Übersicht € 日本";  // 14 characters, 21 bytes
  EXPECT_EQ(CharacterCount(title), 14u);
  EXPECT_EQ(title.size(), 21u);
  EXPECT_EQ(FirstCharacters(title, 4), "Über");
  EXPECT_EQ(FitCharacters(title, 12), "Übersicht € ");
  EXPECT_EQ(FitCharacters("Café", 6), "Café  ");
  EXPECT_EQ(CharacterCount(FitCharacters("ÄÖÜäöüßéèêçñ€", 12)), 12u);
  std::string typed = "Kä€";
  DropLastCharacter(typed);
  EXPECT_EQ(typed, "Kä");
  DropLastCharacter(typed);
  EXPECT_EQ(typed, "K");
  // A broken byte is one character of its own, and cutting never splits a character.
  EXPECT_EQ(CharacterCount("a\xff" "b"), 3u);
  EXPECT_EQ(FirstCharacters("\xc3\xa9", 1), "\xc3\xa9");
  EXPECT_EQ(FirstCharacters("\xc3", 1), "\xc3");
}

TEST(TextEncoding, OnlyWellFormedUtf8IsUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"plain ASCII,echo hi\r\n", true},     {"Caf\xc3\xa9", true},
      {"\xe2\x82\xac \xe6\x97\xa5 \xf0\x9f\x98\x80", true},
      {"Caf\x82", false},                    // code page 437 e acute
      {"\x9a" "bersicht", false},           // code page 437 U umlaut
      {"\xc3", false},                       // cut off
      {"\xc0\xaf", false},                   // overlong slash
      {"\xe0\x80\xaf", false},               // overlong, three bytes
      {"\xed\xa0\x80", false},               // a surrogate
      {"\xf4\x90\x80\x80", false},           // past U+10FFFF
      {"\xc9\xcd\xbb", false},               // box lines from DOS
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(TextEncoding, ACodePage437FileDecodesToItsCharactersAndEncodesBackByteForByte) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  ASSERT_EQ(EncodingOf(every), TextEncoding::Cp437);
  const std::string text = DecodeText(every, TextEncoding::Cp437);
  EXPECT_TRUE(IsValidUtf8(text));
  EXPECT_EQ(CharacterCount(text), 256u);
  EXPECT_EQ(EncodeText(text, TextEncoding::Cp437), every);
  // Control bytes stay control characters; the upper half is DOS's letters and lines.
  EXPECT_EQ(DecodeText("a\tb\r\n", TextEncoding::Cp437), "a\tb\r\n");
  EXPECT_EQ(DecodeText("Caf\x82 \x9a" "bung \xc9\xcd\xbb", TextEncoding::Cp437), "Café Übung ╔═╗");
}

TEST(TextEncoding, ACharacterCodePage437CannotHoldIsRefusedNeverReplaced) {
  EXPECT_EQ(EncodeText("Käse", TextEncoding::Cp437), "K\x84se");
  EXPECT_EQ(EncodeText("Käse €", TextEncoding::Cp437), std::nullopt);
  EXPECT_EQ(EncodeText("β", TextEncoding::Cp437), std::nullopt);  // drawn as ß, but not ß
  EXPECT_EQ(EncodeText("Käse €", TextEncoding::Utf8), "Käse €");
}

// Lines written back in the encoding they were read in read back as the same characters, also
// when the code page 437 bytes left happen to be well-formed UTF-8 (the line that showed them
// to be code page 437 is gone): those are written in UTF-8.
TEST(TextEncoding, LinesWrittenBackReadBackAsTheSameCharacters) {
  const TextLines read = DecodeLines({"E FI\xaa\xba -", "HELLO\xde\xba" "CHO H"});
  ASSERT_EQ(read.encoding, TextEncoding::Cp437);
  for (const std::vector<std::string>& kept : {read.lines, std::vector<std::string>{read.lines[1]}}) {
    TextEncoding encoding = read.encoding;
    const std::vector<std::string> written = EncodeLines(kept, encoding);
    EXPECT_EQ(DecodeLines(written).lines, kept);
  }
  TextEncoding encoding = TextEncoding::Cp437;
  EXPECT_EQ(EncodeLines({"Caf\u00e9 \u2554\u2550\u2557"}, encoding), std::vector<std::string>{"Caf\x82 \xc9\xcd\xbb"});
  EXPECT_EQ(encoding, TextEncoding::Cp437) << "bytes that are no UTF-8 stay code page 437";
}

TEST(TextEncoding, EveryCharacterFillsOneCellWithItsGlyphABlankOrTheStandIn) {
  struct Case {
    std::string text;
    std::string cells;
  };
  const Case cases[] = {
      {"CAFÉ", "CAF\x90"},
      {"ÜBERSICHT", "\x9a" "BERSICHT"},
      {"ñß½░▓█─│┌", "\xa4\xe1\xab\xb0\xb2\xdb\xc4\xb3\xda"},
      {"Preis €", "Preis \xfe"},                    // no glyph: the stand-in
      {"日本", "\xfe\xfe"},                           // double width: still one cell each
      {"\xf0\x9f\x98\x80", "\xfe"},
      {"A\tB\x01" "C\x7f", "A B C "},                 // control characters are blanks
      {"a\xff" "b", "a\xfe" "b"},                     // a broken byte
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphsOf(c.text), c.cells) << c.text;
}

TEST(TextEncoding, TitlesAreUpperCasedAsDosShowsThemAndNothingIsLost) {
  struct Case {
    std::string text, upper;
  };
  const Case cases[] = {
      {"Café", "CAFÉ"},
      {"Übersicht", "ÜBERSICHT"},
      {"übersicht", "ÜBERSICHT"},
      {"käse ñandú çà å æ ö", "KÄSE ÑANDú Çà Å Æ Ö"},  // ú and à have no capital glyph
      {"straße", "STRAßE"},
      {"crème brûlée", "CRèME BRûLÉE"},
      {"€ 日本 a\tb", "€ 日本 A\tB"},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCaseText(c.text), c.upper) << c.text;
}

TEST(TextEncoding, TheLocaleIsUtf8WhenItsFirstSetVariableNamesUtf8) {
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},       {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "en_US.UTF-8@euro", true}, {"C", nullptr, "C.UTF-8", false},
      {"", "fr_FR.UTF-8", "C", true},            {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "de_DE.ISO-8859-1", false}, {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "UTF-8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8) << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace platform
