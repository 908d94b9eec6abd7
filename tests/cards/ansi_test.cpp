/*
 * Checks the conversion of single-byte Windows-1252 text to and from Unicode code points and
 * UTF-8, and the changing of case within that code page. Conversions are run there and back, over
 * all 256 byte values for the table, so that no byte of a text can be lost on the way. The case
 * tests separate mapping of ASCII letters alone from mapping that also covers accented letters.
 * The tests share no state and can run in any order.
 */
#include "cards/text/ansi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnsiTable, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Ansi::ToUnicode(static_cast<unsigned char>(b));
    EXPECT_EQ(Ansi::FromUnicode(cp), b) << "byte " << b;
    std::string back;
    const std::string one(1, static_cast<char>(b));
    // The assertion ends the test on a refusal, since back would then hold nothing worth
    // comparing.
    ASSERT_TRUE(Ansi::FromUtf8(Ansi::ToUtf8(one), back)) << "byte " << b;
    EXPECT_EQ(back, one);
  }
}

TEST(AnsiTable, KnownCodePoints) {
  struct Case {
    unsigned char byte;
    char32_t cp;
  };
  // From 0xA0 up a byte equals its code point. Below that, most of the bytes from 0x80 map
  // elsewhere, as 0x80 to U+20AC, while those the code page leaves undefined, such as 0x81, map to
  // the control of the same number.
  const Case cases[] = {
      {0x41, U'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8C, 0x0152}, {0x8D, 0x008D},
      {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9C, 0x0153}, {0x9D, 0x009D},
      {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(Ansi::ToUnicode(c.byte)), static_cast<unsigned>(c.cp))
        << std::hex << int(c.byte);
  }
}

TEST(AnsiTable, CharactersOutsideTheCodePage) {
  // C1 controls that the code page uses for other characters, and beyond.
  for (char32_t cp :
       {char32_t(0x80), char32_t(0x9F), char32_t(0x100), char32_t(0x3B1), char32_t(0x1F600)}) {
    // The answer is -1 because 0 is a valid byte. U+0080 has to be refused: byte 0x80 already
    // stands for U+20AC, and two code points on one byte could not both come back.
    EXPECT_EQ(Ansi::FromUnicode(cp), -1) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(AnsiUtf8, ConvertsFrenchText) {
  const std::string ansi =
      "\xC9t\xE9 \x9C"
      "uvre \x80 \x85";  // Été œuvre € …
  EXPECT_EQ(Ansi::ToUtf8(ansi), "Été œuvre € …");
  std::string back;
  ASSERT_TRUE(Ansi::FromUtf8("Été œuvre € …", back));
  EXPECT_EQ(back, ansi);
}

TEST(AnsiUtf8, RefusesWhatHasNoByteOrIsMalformed) {
  const char* bad[] = {
      "\xCE\xB1",          // Greek alpha: no byte in the code page
      "\xF0\x9F\x98\x80",  // emoji
      "\xC3",              // cut sequence
      "\xC0\xA9",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xFF",              // not UTF-8 at all
      "\xC2\x80",          // U+0080 is not the euro sign's byte
  };
  for (const char* text : bad) {
    std::string out;
    // Only the refusal is checked. What out holds afterwards is not fixed by this test, so callers
    // should not rely on it.
    EXPECT_FALSE(Ansi::FromUtf8(text, out)) << text;
  }
}

TEST(AnsiCase, AsciiFoldingLeavesEverythingElse) {
  const std::string mixed = "Am\xE9lie \xE0 Z\xFF!";
  // 0xE9 stays as it is here, whereas UpperChar turns it into 0xC9.
  EXPECT_EQ(Ansi::UpperAscii(mixed), "AM\xE9LIE \xE0 Z\xFF!");
  EXPECT_EQ(Ansi::LowerAscii("AM\xC9LIE Z"), "am\xC9lie z");
}

struct CasePair {
  // Becomes the suffix of the test's name, where gtest accepts only letters, digits and
  // underscores, and each must be unique.
  const char* name;
  unsigned char small;
  unsigned char capital;
};

class AnsiCasePairs : public testing::TestWithParam<CasePair> {};

TEST_P(AnsiCasePairs, MapBothWays) {
  const auto& p = GetParam();
  EXPECT_EQ(Ansi::UpperChar(p.small), p.capital);
  EXPECT_EQ(Ansi::LowerChar(p.capital), p.small);
  EXPECT_EQ(Ansi::UpperChar(p.capital), p.capital);
  EXPECT_EQ(Ansi::LowerChar(p.small), p.small);
}

// No single offset fits all pairs: 0xE9 and 0xC9 are 0x20 apart, 0x9C and 0x8C only 0x10. Taking
// 0x20 from 0xFF would give 0xDF, which is ß, instead of 0x9F.
INSTANTIATE_TEST_SUITE_P(
    Letters, AnsiCasePairs,
    testing::Values(CasePair{"a", 'a', 'A'}, CasePair{"z", 'z', 'Z'},
                    CasePair{"e_acute", 0xE9, 0xC9}, CasePair{"a_grave", 0xE0, 0xC0},
                    CasePair{"c_cedilla", 0xE7, 0xC7}, CasePair{"thorn", 0xFE, 0xDE},
                    CasePair{"oe", 0x9C, 0x8C}, CasePair{"s_caron", 0x9A, 0x8A},
                    CasePair{"z_caron", 0x9E, 0x8E}, CasePair{"y_diaeresis", 0xFF, 0x9F}),
    [](const auto& info) { return std::string(info.param.name); });

// × and ÷ lie 0x20 apart among the accented letters, so shifting the whole range would turn 0xF7
// into 0xD7. The ASCII signs chosen sit just outside A to Z and a to z.
TEST(AnsiCase, BytesWithoutAnotherCaseStay) {
  // ß µ ª º, × ÷, digits, punctuation, the euro sign and the C1 fillers.
  for (int c : {0xDF, 0xB5, 0xAA, 0xBA, 0xD7, 0xF7, int('1'), int('@'), int('['), int('`'),
                int('{'), 0x80, 0x81, 0x9D}) {
    EXPECT_EQ(Ansi::UpperChar(c), c) << int(c);
    EXPECT_EQ(Ansi::LowerChar(c), c) << int(c);
  }
}

TEST(AnsiCase, WholeStringsKeepTheirLength) {
  const std::string text =
      "\x9C"
      "uvre d'\xE9t\xE9 \xDF \xFF";
  const std::string upper = Ansi::Upper(text);
  EXPECT_EQ(upper,
            "\x8C"
            "UVRE D'\xC9T\xC9 \xDF \x9F");
  // The way back gives the same text only because it had no capitals to begin with. ß stays one
  // byte and does not become SS.
  EXPECT_EQ(Ansi::Lower(upper), text);
}

TEST(AnsiCase, UpperThenLowerIsStableForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    EXPECT_EQ(Ansi::UpperChar(Ansi::LowerChar(Ansi::UpperChar(c))), Ansi::UpperChar(c)) << b;
    EXPECT_EQ(Ansi::LowerChar(Ansi::UpperChar(Ansi::LowerChar(c))), Ansi::LowerChar(c)) << b;
  }
}

}  // namespace
