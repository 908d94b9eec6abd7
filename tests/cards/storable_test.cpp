#include "cards/text/storable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// What Unicode's decompositions give where the table has nothing: one
// storable character, or a storable letter with marks; never a space for a
// spacing accent, never a lone letter for a ligature of two.
TEST(Storable, DecompositionsGiveTheirStorableLetter) {
  struct Case {
    std::u32string in;
    const char* stored;  // UTF-8, "" for no storable form
  };
  const Case cases[] = {
      {U"\uFF21\uFF2B\uFF29\uFF32\uFF21", "AKIRA"},  // fullwidth letters
      {U"\uFF11\uFF19\uFF15\uFF10", "1950"},         // fullwidth digits
      {U"\u212B", "Å"},                              // Ångström sign: canonically Å
      {U"\u212A", "K"},                              // Kelvin sign
      {U"\u3000", " "},                              // ideographic space
      {U"\U0001D400", "A"},                          // mathematical bold A
      {U"\u2460", "1"},                              // circled 1
      {U"\u1E9B", "s"},                              // long s with dot: s and a mark
      {U"\uFB01", ""},                               // fi ligature: two letters
      {U"\u02D8", ""},                               // spacing breve: a space and a mark
      {U"\u2126", ""},                               // Ohm sign: Greek omega
  };
  for (const auto& c : cases) {
    const Ansi::Storable s = Ansi::ToStorable(std::u32string_view(c.in));
    const std::string want = Cp1252(c.stored);
    EXPECT_EQ(s.ok(), !want.empty()) << c.stored;
    if (!want.empty()) {
      EXPECT_EQ(s.bytes, want) << c.stored;
      EXPECT_EQ(s.replaced.size(), c.in.size()) << c.stored;
      EXPECT_EQ(s.replaced[0].from, c.in[0]);
    }
  }
}

// The lookup's form: what has no storable form goes, with brackets left
// empty and the space the gap would double; the rest stays as ToStorable
// makes it.
TEST(Storable, DroppingKeepsWhatIsStorable) {
  struct Case {
    std::u32string in;
    const char* kept;  // UTF-8
    std::size_t dropped;
  };
  const Case cases[] = {
      {U"Rashōmon (羅生門) de Kurosawa", "Rashomon de Kurosawa", 3},
      {U"Rashōmon (羅生門), 1950", "Rashomon, 1950", 3},
      {U"Le prix « 金獅子賞 » à Venise", "Le prix à Venise", 4},
      {U"Kurosawa 黒澤明 Akira", "Kurosawa Akira", 3},
      {U"(東京) Tokyo", "Tokyo", 2},
      {U"Tokyo [東京]", "Tokyo", 2},
      {U"Voyage (東京 et Kyoto)", "Voyage (et Kyoto)", 2},  // the brackets keep words
      {U"Voyage (Kyoto 京都)", "Voyage (Kyoto)", 2},
      {U"Film [(羅生門)] fin", "Film fin", 3},                // nested
      {U"Rashomon \uFF08羅生門\uFF09", "Rashomon", 3},        // fullwidth brackets
      {U"Vide () là 東", "Vide () là", 1},                    // empty to begin with: stays
      {U"d'Akutagawa (羅生門, 藪の中).", "d'Akutagawa.", 6},  // separators left alone go
      {U"Tourné en 1950 (1950, 大映)", "Tourné en 1950 (1950)", 2},
      {U"Kurosawa, 黒澤明, 1950", "Kurosawa, 1950", 3},
      {U"Akira, 黒澤明", "Akira", 3},
      {U"Ici ; 東 ; là", "Ici ; là", 1},
      {U"e\u0301羅\u0301", "é", 1},  // a mark goes with its letter
      {U"Łódź 😀", "Lódz", 1},
      {U"\uFF21\uFF2B\uFF29\uFF32\uFF21 黒澤", "AKIRA", 2},
      {U"東京物語", "", 4},  // nothing storable remains
      {U"（東京）", "", 2},
      {U"Œuvre à 10 €", "Œuvre à 10 €", 0},
  };
  for (const auto& c : cases) {
    const Ansi::Storable s = Ansi::ToStorableDropping(std::u32string_view(c.in));
    EXPECT_EQ(s.bytes, Cp1252(c.kept)) << c.kept;
    EXPECT_EQ(s.unstorable.size(), c.dropped) << c.kept;
    EXPECT_EQ(s.ok(), c.dropped == 0) << c.kept;
    EXPECT_EQ(s.bytes.find('?'), std::string::npos) << c.kept;
  }
  const Ansi::Storable named = Ansi::ToStorableDropping(std::u32string_view(U"Łódź (東)"));
  EXPECT_EQ(named.unstorable, std::vector<char32_t>{U'東'});
  EXPECT_EQ(named.replaced, (std::vector<Ansi::Replacement>{{U'Ł', U'L'}, {U'ź', U'z'}}));
  // NUL is a byte of the code page: both forms keep it (the lookup takes
  // control characters out before).
  const Ansi::Storable nul = Ansi::ToStorableDropping(std::u32string_view(U"a\0b", 3));
  EXPECT_TRUE(nul.ok());
  EXPECT_EQ(nul.bytes, std::string("a\0b", 3));
}

TEST(Storable, MalformedUtf8IsRefused) {
  for (const char* bad : {"\xC3", "\xFF", "a\xED\xA0\x80", "\xC0\xAF"}) {
    EXPECT_FALSE(Ansi::ToStorable(std::string_view(bad)).validUtf8) << bad;
  }
}

}  // namespace
