#include "cards/text/storable.h"

#include <gtest/gtest.h>

#include <string>

#include "cards/text/ansi.h"

namespace {

std::string Cp1252(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Ansi::FromUtf8(utf8, out)) << utf8;
  return out;
}

TEST(Storable, ClosestLetterTable) {
  struct Case {
    const char* in;      // UTF-8
    const char* stored;  // UTF-8 of what the card holds
    int replacements;
  };
  const Case cases[] = {
      {"Łódź", "Lódz", 2},                  // ł has no decomposition; ó is storable
      {"Kieślowski", "Kieslowski", 1},      // ś -> s
      {"Petőfi", "Petofi", 1},              // double acute
      {"Ş Ğ ı İ", "S G i I", 4},            // Turkish
      {"Đorđe", "Dorde", 2},                // đ listed by hand
      {"Œuvre à 10 €", "Œuvre à 10 €", 0},  // storable: stays
      {"Straße Ærø", "Straße Ærø", 0},      // ß æ ø are in the code page
      {"Ǻ", "Å", 1},                        // the first mark kept where storable
      {"Nguyễn", "Nguyên", 1},              // ễ -> ê
      {"e\xCC\x81t\xC3\xA9", "été", 0},     // e + combining acute composes to é
      {"x\xCC\x83", "x", 1},                // a mark with no storable letter is dropped
      {"a\xE2\x80\x90"
       "b",
       "a-b", 1},                   // U+2010 hyphen
      {"\xC2\x81", "\xC2\x81", 0},  // an unassigned byte's C1 control round-trips
  };
  for (const auto& c : cases) {
    const Ansi::Storable s = Ansi::ToStorable(std::string_view(c.in));
    EXPECT_TRUE(s.ok()) << c.in;
    EXPECT_EQ(s.bytes, Cp1252(c.stored)) << c.in;
    EXPECT_EQ(static_cast<int>(s.replaced.size()), c.replacements) << c.in;
  }
}

TEST(Storable, NoStorableFormIsReportedNeverQuestionMark) {
  for (const char* text : {"東京物語", "Ангел", "Ελένη", "a 😀 b"}) {
    const Ansi::Storable s = Ansi::ToStorable(std::string_view(text));
    EXPECT_FALSE(s.ok()) << text;
    EXPECT_FALSE(s.unstorable.empty()) << text;
    EXPECT_EQ(s.bytes.find('?'), std::string::npos) << text;
  }
  const Ansi::Storable mixed = Ansi::ToStorable(std::string_view("Łódź 東"));
  ASSERT_EQ(mixed.unstorable.size(), 1u);
  EXPECT_EQ(mixed.unstorable[0], U'東');
}

TEST(Storable, EveryCodePageCharacterStaysAsItIs) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  const Ansi::Storable s = Ansi::ToStorable(std::string_view(Ansi::ToUtf8(all)));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.bytes, all);
  EXPECT_TRUE(s.replaced.empty());
}

TEST(Storable, ReplacementsNameWhatWasReplaced) {
  const Ansi::Storable s = Ansi::ToStorable(std::u32string_view(U"łő"));
  ASSERT_EQ(s.replaced.size(), 2u);
  EXPECT_EQ(s.replaced[0], (Ansi::Replacement{U'ł', U'l'}));
  EXPECT_EQ(s.replaced[1], (Ansi::Replacement{U'ő', U'o'}));
  EXPECT_EQ(Ansi::Describe(U'ł'), "U+0142 ł");
}

TEST(Storable, MalformedUtf8IsRefused) {
  for (const char* bad : {"\xC3", "\xFF", "a\xED\xA0\x80", "\xC0\xAF"}) {
    EXPECT_FALSE(Ansi::ToStorable(std::string_view(bad)).validUtf8) << bad;
  }
}

}  // namespace
