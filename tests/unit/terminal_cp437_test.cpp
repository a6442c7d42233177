// Code page 437 tables: the reverse map, known glyphs, their UTF-8 and the ASCII stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp437.h"

namespace platform {
namespace {

// The code point of one UTF-8 character (the test's own decoder).
char32_t DecodeUtf8(std::string_view s) {
  // The cast through unsigned char keeps bytes from 0x80 up positive where char is signed.
  const auto b = [&s](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  // For 0xC9's text, E2 95 94, the parts are 0x2000, 0x540 and 0x14, which make 0x2554.
  if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  // An empty or longer text gives a value beyond Unicode's range, so it can match no glyph of the
  // table.
  return 0xFFFFFFFF;
}

TEST(TerminalCp437, EveryByteRoundTripsThroughUnicode) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  // Coming back to the same byte also proves that no two bytes share a code point.
  for (int b = 0; b < 256; ++b) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    // ASSERT stops the test here, before an empty optional is dereferenced below.
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, b) << "byte " << b;
  }
}

TEST(TerminalCp437, KnownGlyphs) {
  struct Case {
    int byte;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x0F, 0x263C}, {0x10, 0x25BA},
      {0x11, 0x25C4}, {0x18, 0x2191}, {0x1F, 0x25BC}, {0x41, U'A'},   {0x7F, 0x2302},
      {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500},
      {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE3, 0x03C0},
      {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.unicode) << "byte " << c.byte;
  }
  EXPECT_EQ(Cp437Utf8(0xC9), "\xE2\x95\x94");
  EXPECT_EQ(Cp437Utf8(0xFF), "\xC2\xA0");
}

TEST(TerminalCp437, Utf8IsTheGlyphAndByteZeroIsABlank) {
  EXPECT_EQ(Cp437Utf8(0x00), " ");
  // Byte 0 is left out because its text is a blank, whatever code point the round trip gives it.
  for (int b = 1; b < 256; ++b) {
    const std::string_view utf8 = Cp437Utf8(static_cast<std::uint8_t>(b));
    EXPECT_EQ(DecodeUtf8(utf8), Cp437ToUnicode(static_cast<std::uint8_t>(b))) << "byte " << b;
  }
}

TEST(TerminalCp437, StandInsArePrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    const char c = Cp437Ascii(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(b));
    }
  }
  struct Case {
    int byte;
    char ascii;
  };
  const Case cases[] = {
      {0xB0, '#'}, {0xB2, '#'}, {0xDB, '#'}, {0xDF, '#'}, {0xB3, '|'}, {0xBA, '|'},
      {0xC4, '-'}, {0xCD, '-'}, {0xC9, '+'}, {0xDA, '+'}, {0xC5, '+'}, {0xB4, '+'},
      {0x80, 'C'}, {0x82, 'e'}, {0x9A, 'U'}, {0xA4, 'n'}, {0x00, ' '}, {0xFF, ' '},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(c.byte)), c.ascii) << "byte " << c.byte;
}

TEST(TerminalCp437, ReverseMapTakesLookAlikesAndRefusesTheRest) {
  // Byte 0xE1 itself maps to 0x00DF, so this direction accepts more than one code point for a
  // byte.
  EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);  // beta typed for sharp s
  EXPECT_EQ(UnicodeToCp437(0x03BC), 0xE6);  // mu for micro
  EXPECT_EQ(UnicodeToCp437(U'x'), 'x');
  EXPECT_EQ(UnicodeToCp437(0x20AC), std::nullopt);  // euro sign
  EXPECT_EQ(UnicodeToCp437(0x00EB), 0x89);  // e with diaeresis
  EXPECT_EQ(UnicodeToCp437(0x1F600), std::nullopt);
}

}  // namespace
}  // namespace platform
