// The views' reading of the search index: title keys, the values to browse
// by, the groups of probable duplicates and the catalogue's figures.

#include "cards/search/facets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cards/search/fold.h"
#include "cards/search/title_key.h"

using namespace FilmSearch;

namespace {

// A card of the table: file, title, director, year, nationality, type, time, actors.
struct Row {
  // The fields follow the order of a card's first seven lines, so a row can be written as a plain
  // list of strings.
  const char *file, *title, *director, *year, *nationality, *type, *duration, *actors;
};

// Puts the rows in the order given. That order matters to the tests where the cards are read in
// another order than their file names sort.
void Fill(Index& index, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // The eighth line stays empty, as no row has a field for it.
    const Card::Lines lines = {row.title, row.director, row.year,   row.nationality,
                               row.type,  row.duration, row.actors, ""};
    Card::Lines folded;
    for (int line = 0; line < Card::LineCount; ++line) {
      // The index is handed the lines both as typed and folded, so the folding has to be done here
      // before Put.
      folded[line] = Fold(lines[line]);
    }
    index.Put(row.file, lines, folded, {});
  }
}

// "label=count" for each value, "label{child=count,...}=count" for a decade.
std::string Describe(const std::vector<FacetValue>& values) {
  std::string text;
  for (const FacetValue& value : values) {
    if (!text.empty()) {
      text += ' ';
    }
    text += value.label;
    // A decade of 0 or more marks a group of years, whose children are described by the same
    // function. A decade labelled 1980 with one film of 1981 and one of 1982 comes out as
    // "1980s{1981=1 1982=1}=2".
    if (value.decade >= 0) {
      text += "s{" + Describe(value.children) + "}";
    }
    text += '=' + std::to_string(value.ids.size());
  }
  return text;
}

// A test name of a text: letters and digits kept, the rest as "_".
std::string NameOf(const std::string& text) {
  // An empty text would otherwise print as nothing, and a failing case could not be told from a
  // missing name.
  if (text.empty()) {
    return "empty";
  }
  std::string name;
  for (const char c : text) {
    // The ranges are spelled out because bytes such as \xE9 can be negative as a char, which
    // isalnum does not accept. Each such byte becomes "_".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += plain ? c : '_';
  }
  return name;
}

// Turns ids into file names and keeps their order, so a comparison with a list of files also
// checks the order of the ids.
std::vector<std::string> Files(const Index& index, const std::vector<std::uint32_t>& ids) {
  std::vector<std::string> files;
  for (const std::uint32_t id : ids) {
    files.emplace_back(index.Show(id).file);
  }
  return files;
}

}  // namespace

struct KeyCase {
  const char* title;
  const char* key;
};

// The title goes through NameOf because it may hold bytes that are not valid UTF-8.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << NameOf(c.title); }

class FilmTitleKey : public ::testing::TestWithParam<KeyCase> {};

// Folding removes case and accents, punctuation turns into blanks, then one leading article goes.
// "L'Arm\xE9e des ombres" becomes "armee des ombres", and "Un homme et une femme" loses "Un" but
// keeps "une".
TEST_P(FilmTitleKey, FoldsAndDropsPunctuationAndArticle) {
  EXPECT_EQ(TitleKey(GetParam().title), GetParam().key);
}

// The literals are broken after an escape when the next letter is a hex digit, as the "e" after
// \xE9 would be read as part of it. Both the plain apostrophe and the Windows-1252 one, \x92, must
// part the article from the name.
INSTANTIATE_TEST_SUITE_P(
    Titles, FilmTitleKey,
    ::testing::Values(
        KeyCase{"Alien", "alien"}, KeyCase{"  ALIEN  ", "alien"},
        KeyCase{"L'Arm\xE9"
                "e des ombres",
                "armee des ombres"},
        KeyCase{"L\x92"
                "Arm\xE9"
                "e des Ombres",
                "armee des ombres"},
        KeyCase{"Le Voyage de Chihiro", "voyage de chihiro"}, KeyCase{"La Haine", "haine"},
        KeyCase{"Les Visiteurs", "visiteurs"},
        KeyCase{"Un homme et une femme", "homme et une femme"},
        KeyCase{"Une femme est une femme", "femme est une femme"},
        KeyCase{"Des hommes et des dieux", "hommes et des dieux"}, KeyCase{"The Thing", "thing"},
        KeyCase{"A Bout de souffle", "bout de souffle"}, KeyCase{"An Affair", "affair"},
        KeyCase{"Alien: le huiti\xE8me passager", "alien le huitieme passager"},
        KeyCase{"\xAB"
                "Casablanca\xBB"
                " !",
                "casablanca"},
        KeyCase{"M*A*S*H", "m a s h"},
        KeyCase{"2001 : l'odyss\xE9"
                "e",
                "2001 l odyssee"},
        // Nothing but the article: it is the title.
        KeyCase{"Les", "les"}, KeyCase{"Them!", "them"}, KeyCase{"...", ""},
        KeyCase{"Lesbos", "lesbos"}, KeyCase{"Theme", "theme"},
        // A year in parentheses at the end is the film's year, not its title.
        KeyCase{"Alien (1979)", "alien"}, KeyCase{"Alien ( 1979 ) ", "alien"},
        KeyCase{"Le Voyage (2001)", "voyage"}, KeyCase{"(1979)", "1979"},
        KeyCase{"Alien (79)", "alien 79"}, KeyCase{"Alien (1979) bis", "alien 1979 bis"},
        KeyCase{"1979", "1979"}, KeyCase{"Alien 1979", "alien 1979"}));

// The third field is what the title alone gives, the fourth what the title and the card's year
// line give together.
struct YearCase {
  const char* title;
  const char* yearLine;
  const char* titleYear;
  const char* filmYear;
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << NameOf(c.title) << "_" << c.yearLine; }

class FilmTitleYear : public ::testing::TestWithParam<YearCase> {};

// A year line that is not blank wins, with its blanks trimmed; the title is only asked when that
// line is empty. So "Alien (1979)" with "2003" gives "1979" for the title and "2003" for the film.
TEST_P(FilmTitleYear, ReadsTheYearInParenthesesWhenTheCardHasNone) {
  EXPECT_EQ(TitleYear(GetParam().title), GetParam().titleYear);
  EXPECT_EQ(FilmYear(GetParam().title, GetParam().yearLine), GetParam().filmYear);
}

// Only four digits between round parentheses at the end count, with or without a blank before
// them. "(1979)" alone gives no year, since the title would have nothing left.
INSTANTIATE_TEST_SUITE_P(
    Titles, FilmTitleYear,
    ::testing::Values(YearCase{"Alien (1979)", "", "1979", "1979"},
                      YearCase{"Alien (1979)", " 1979 ", "1979", "1979"},
                      // The card's own year line wins.
                      YearCase{"Alien (1979)", "2003", "1979", "2003"},
                      YearCase{"Alien", " 1979", "", "1979"}, YearCase{"Alien", "", "", ""},
                      YearCase{"(1979)", "", "", ""}, YearCase{"Alien (19790)", "", "", ""},
                      YearCase{"Alien (197a)", "", "", ""}, YearCase{"Alien [1979]", "", "", ""},
                      YearCase{"Alien 1979)", "", "", ""},
                      YearCase{"Alien(1979)", "", "1979", "1979"}));

struct FacetCase {
  Facet facet;
  const char* values;
};

void PrintTo(const FacetCase& c, std::ostream* os) {
  // The facet's number is the index here, so the names must stay in the order of the Facet values,
  // and a new facet needs its name before a case uses it.
  static const char* const kNames[] = {"Realisateur", "Annee", "Type", "Nationalite", "Acteur"};
  *os << kNames[static_cast<int>(c.facet)];
}

class FilmFacets : public ::testing::TestWithParam<FacetCase> {};

// Three sets of tests count on these rows: the facets, the removal of a card and the figures. A
// changed row changes expected counts in all of them. The odd spellings, doubled blanks, blank
// fields, textual year and actor named twice on one card are there on purpose.
const std::vector<Row> kBrowseTable = {
    {"a.film", "Alien", "Ridley Scott", "1979", "\xC9tats-Unis", "Science-fiction", "117 min",
     "Sigourney Weaver;Tom Skerritt"},
    {"b.film", "Blade Runner", "RIDLEY  SCOTT", " 1982 ", "Etats-Unis", "science-fiction", "1h57",
     "Harrison Ford;Sean Young"},
    {"c.film", "Casablanca", "Michael Curtiz", "1942", "\xC9tats-Unis", "Drame", "102",
     "Humphrey Bogart;Ingrid Bergman"},
    {"d.film", "Diva", "Jean-Jacques Beineix", "1981", "France", "", "", ""},
    {"e.film", "Empty", "", "", "", "Drame", "n/a", "Sigourney weaver;Sigourney Weaver"},
    {"f.film", "Future", "ridley scott", "vers 2030", "France", "Drame", "", "Harrison Ford"},
};

// Spellings that fold alike make one value: "Ridley Scott", "RIDLEY  SCOTT" and "ridley scott"
// count as 3 under one label. Cards with a blank field are kept and counted under "".
TEST_P(FilmFacets, CountsEqualFoldedValues) {
  Index index;
  Fill(index, kBrowseTable);
  EXPECT_EQ(Describe(Facets(index, GetParam().facet)), GetParam().values);
}

// The order ignores accents: \xC9tats-Unis comes before France although its first byte is greater
// than "F". A card with several actors counts under each of them, so the counts of a facet can add
// up to more than the six cards.
INSTANTIATE_TEST_SUITE_P(
    Fields, FilmFacets,
    ::testing::Values(FacetCase{Facet::Realisateur,
                                "=1 Jean-Jacques Beineix=1 Michael Curtiz=1 Ridley Scott=3"},
                      // Decades then years; the empty year first, a text year last.
                      FacetCase{Facet::Annee,
                                "=1 1940s{1942=1}=1 1970s{1979=1}=1 1980s{1981=1 1982=1}=2 "
                                "vers 2030=1"},
                      FacetCase{Facet::Type, "=1 Drame=3 Science-fiction=2"},
                      FacetCase{Facet::Nationalite, "=1 \xC9tats-Unis=3 France=2"},
                      // Folded and counted once per card; a card without actors counts under "".
                      FacetCase{Facet::Acteur,
                                "=1 Harrison Ford=2 Humphrey Bogart=1 Ingrid Bergman=1 "
                                "Sean Young=1 Sigourney Weaver=2 Tom Skerritt=1"}));

// Actors' lines as people type them, and cards read in another order than
// their files are listed (the index's ids come as the reading threads end).
struct ActorCase {
  // Also used as the test's name by the generator below, so it must be unique in the table and
  // hold only letters, digits or underscores.
  const char* name;
  std::vector<Row> cards;  // in the order the index reads them
  const char* values;
};

void PrintTo(const ActorCase& c, std::ostream* os) { *os << c.name; }

class FilmActors : public ::testing::TestWithParam<ActorCase> {};

// The label is the spelling found on the most cards. When spellings tie, the one on the card whose
// file name sorts first wins, whatever the order of reading.
TEST_P(FilmActors, CountsEachActorOncePerCard) {
  Index index;
  Fill(index, GetParam().cards);
  EXPECT_EQ(Describe(Facets(index, Facet::Acteur)), GetParam().values);
}

// Only the actors matter in these cases, so the file name doubles as the title and the other
// fields stay empty.
Row Actors(const char* file, const char* actors) {
  return {file, file, "", "", "", "", "", actors};
}

// In TieWithEarlierCards each spelling has two cards, and a.film sorts first, so "Jean Gabin" wins
// with all 4. In TieWithinOneCard "arletty" stands on a.film and c.film, against one card for each
// other spelling, and a.film still adds only one to the total of 3. In EmptyNames the three cards
// each give an empty name: after a final ";", before a leading one, and from an empty line.
INSTANTIATE_TEST_SUITE_P(
    Lines, FilmActors,
    ::testing::Values(
        // Between as many cards, the spelling of the card listed first.
        ActorCase{"TieToTheFirstListed",
                  {Actors("z.film", "jean GABIN"), Actors("a.film", "Jean Gabin")},
                  "Jean Gabin=2"},
        ActorCase{"TieToTheFirstListedReadFirst",
                  {Actors("a.film", "JEAN gabin"), Actors("z.film", "Jean Gabin")},
                  "JEAN gabin=2"},
        // The first spelling's cards before the second one came count too.
        ActorCase{"TieWithEarlierCards",
                  {Actors("m.film", "Jean Gabin"), Actors("a.film", "Jean Gabin"),
                   Actors("b.film", "JEAN GABIN"), Actors("z.film", "JEAN GABIN")},
                  "Jean Gabin=4"},
        ActorCase{"TieWithinOneCard",
                  {Actors("b.film", "Arletty"), Actors("a.film", "ARLETTY;arletty"),
                   Actors("c.film", "arletty")},
                  "arletty=3"},
        ActorCase{"MostCardsWin",
                  {Actors("a.film", "Michel Simon"), Actors("b.film", "MICHEL SIMON"),
                   Actors("c.film", "michel  simon"), Actors("d.film", "MICHEL SIMON")},
                  "MICHEL SIMON=4"},
        ActorCase{"BlanksAroundSeparators",
                  {Actors("a.film", " Jean Gabin ; Michel Simon;Arletty "),
                   Actors("b.film", "Arletty;  Jean   Gabin")},
                  "Arletty=2 Jean Gabin=2 Michel Simon=1"},
        // The character after a ";" joins the next name, a ";" too.
        ActorCase{"EmptyNames",
                  {Actors("a.film", "Arletty;;Jean Gabin;"), Actors("b.film", ";Arletty"),
                   Actors("c.film", "")},
                  "=3 ;Jean Gabin=1 Arletty=2"},
        // Names of many words (long token lists) group as short ones do.
        ActorCase{"ManyWords",
                  {Actors("a.film", "Jean Pierre Marie Leaud de la Tour du Pin;Arletty"),
                   Actors("b.film", "JEAN PIERRE MARIE LEAUD DE LA TOUR DU PIN"),
                   Actors("c.film", "Jean Pierre Marie Leaud de la Tour"),
                   Actors("d.film", "jean pierre marie leaud de la tour du pin")},
                  "Arletty=1 Jean Pierre Marie Leaud de la Tour=1 "
                  "Jean Pierre Marie Leaud de la Tour du Pin=3"},
        ActorCase{"AccentsAndCaseFolded",
                  {Actors("a.film", "Fran\xE7ois Cluzet"), Actors("b.film", "FRANCOIS CLUZET"),
                   Actors("c.film", "Francois Cluzet;fran\xE7ois cluzet")},
                  "Fran\xE7ois Cluzet=3"}),
    [](const testing::TestParamInfo<ActorCase>& info) { return std::string(info.param.name); });

// Directors joined by ", " count once each; the other ways of joining
// names are no rule of the card and stay one name.
struct DirectorCase {
  const char* name;
  std::vector<Row> cards;
  // Every value of the facet, in label order and with "" for a card without a director.
  const char* values;
  const char* top;  // the figures' most frequent
};

void PrintTo(const DirectorCase& c, std::ostream* os) { *os << c.name; }

class FilmDirectors : public ::testing::TestWithParam<DirectorCase> {};

// The facet and the figures must agree on how a line is split, so both are checked on the same
// cards.
TEST_P(FilmDirectors, CountsEachDirectorOfACard) {
  Index index;
  Fill(index, GetParam().cards);
  EXPECT_EQ(Describe(Facets(index, Facet::Realisateur)), GetParam().values);
  // The figures count each too.
  std::string top;
  // Builds the same "label=count" text as Describe. Order is by falling count, and the "" that the
  // facet lists is left out.
  for (const FacetValue& value : Statistics(index).directors) {
    top += (top.empty() ? "" : " ") + value.label + "=" + std::to_string(value.ids.size());
  }
  EXPECT_EQ(top, GetParam().top);
}

// The file name doubles as the title, and only the directors' line is filled in.
Row Directed(const char* file, const char* directors) {
  return {file, file, directors, "", "", "", "", ""};
}

// A card counts once under each of its directors, so the three cards of CommaJoined give 2 and 2.
// The same name twice on a card, in whatever case, adds one only. "ETHAN COEN" ties with "Ethan
// Coen" at one card each, and a.film, listed first, gives the label.
INSTANTIATE_TEST_SUITE_P(
    Lines, FilmDirectors,
    ::testing::Values(
        DirectorCase{"CommaJoined",
                     {Directed("a.film", "Joel Coen, Ethan Coen"), Directed("b.film", "Joel Coen"),
                      Directed("c.film", "ETHAN COEN")},
                     "Ethan Coen=2 Joel Coen=2",
                     "Ethan Coen=2 Joel Coen=2"},
        DirectorCase{"ThreeAndBlanks",
                     {Directed("a.film", " Lana Wachowski,  Lilly Wachowski, Tom Tykwer"),
                      Directed("b.film", "Lilly Wachowski, Lana Wachowski")},
                     "Lana Wachowski=2 Lilly Wachowski=2 Tom Tykwer=1",
                     "Lana Wachowski=2 Lilly Wachowski=2 Tom Tykwer=1"},
        DirectorCase{"SameNameTwiceCountsOnce",
                     {Directed("a.film", "Jean Renoir, jean renoir")},
                     "Jean Renoir=1",
                     "Jean Renoir=1"},
        DirectorCase{"OtherJoinsStayWhole",
                     {Directed("a.film", "Joel & Ethan Coen"), Directed("b.film", "Jean et Pierre"),
                      Directed("c.film", "Coen,Ethan"), Directed("d.film", "")},
                     "=1 Coen,Ethan=1 Jean et Pierre=1 Joel & Ethan Coen=1",
                     "Coen,Ethan=1 Jean et Pierre=1 Joel & Ethan Coen=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilmFacets, IdsFilterTheCardsOfAValueAndDeadCardsGo) {
  Index index;
  Fill(index, kBrowseTable);
  // Taken out after the index was filled, so the facets must skip a card that once had an id.
  index.Remove("b.film");
  const std::vector<FacetValue> directors = Facets(index, Facet::Realisateur);
  // Labels are sorted, which puts this one last. The check stops the test on failure, as the next
  // line would read another director's ids.
  ASSERT_EQ(directors.back().label, "Ridley Scott");
  EXPECT_EQ(Files(index, directors.back().ids), (std::vector<std::string>{"a.film", "f.film"}));
  const std::vector<FacetValue> years = Facets(index, Facet::Annee);
  // The values are "", 1940s, 1970s, 1980s and the textual year, so the 1980s are at 3. Without
  // b.film of 1982, only d.film of 1981 is left there.
  ASSERT_EQ(years[3].decade, 1980);
  EXPECT_EQ(Files(index, years[3].ids), (std::vector<std::string>{"d.film"}));
}

struct DuplicateCase {
  const char* name;
  std::vector<Row> cards;
  // Both the order of the groups and the order of the files in a group are part of what is
  // expected.
  std::vector<std::vector<std::string>> groups;
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }

class FilmDuplicates : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(FilmDuplicates, GroupsProbableCopies) {
  Index index;
  Fill(index, GetParam().cards);
  std::vector<std::vector<std::string>> groups;
  // Ids follow the order of reading, so each group is compared by file names instead.
  for (const auto& group : Duplicates(index)) {
    groups.push_back(Files(index, group));
  }
  EXPECT_EQ(groups, GetParam().groups);
}

// Two cards group when their title keys match and they share either the year or a director. Under
// JoinedThroughBothRules a.film meets b.film by year and c.film by director, so all three join
// though b.film and c.film share only the title. Empty directors do not match each other, and a
// title with an empty key groups with nothing. Groups come in order of title key, files in order
// of name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilmDuplicates,
    ::testing::Values(
        DuplicateCase{"ArticleAccentsPunctuation",
                      {{"b.film",
                        "L'Arm\xE9"
                        "e des ombres",
                        "Melville", "1969", "", "", "", ""},
                       {"a.film", "armee des ombres !", "", "1969", "", "", "", ""},
                       {"c.film", "Casablanca", "", "1942", "", "", "", ""}},
                      {{"a.film", "b.film"}}},
        DuplicateCase{"DifferentYearsKeptApart",
                      {{"a.film", "The Thing", "Christian Nyby", "1951", "", "", "", ""},
                       {"b.film", "Thing", "John Carpenter", "1982", "", "", "", ""},
                       {"c.film", "the thing", "John Carpenter", "1982", "", "", "", ""}},
                      {{"b.film", "c.film"}}},
        DuplicateCase{"SameDirectorOtherYear",
                      {{"a.film", "Alien", "Ridley Scott", "1979", "", "", "", ""},
                       {"b.film", "ALIEN", "ridley  scott", "1992", "", "", "", ""},
                       {"c.film", "Alien", "", "2003", "", "", "", ""},
                       {"d.film", "Alien", "", "2004", "", "", "", ""}},
                      {{"a.film", "b.film"}}},
        // A chain of both rules makes one group.
        DuplicateCase{"JoinedThroughBothRules",
                      {{"a.film", "Diva", "Beineix", "1981", "", "", "", ""},
                       {"b.film", "Diva", "", "1981", "", "", "", ""},
                       {"c.film", "Diva", "Beineix", "1982", "", "", "", ""},
                       {"z.film", "Amadeus", "", "1984", "", "", "", ""},
                       {"y.film", "amadeus", "", "1984", "", "", "", ""}},
                      {{"y.film", "z.film"}, {"a.film", "b.film", "c.film"}}},
        // "Alien (1979)" is Alien of 1979; another year in the title
        // or on the card keeps it apart.
        DuplicateCase{"YearInTitle",
                      {{"a.film", "Alien", "", "1979", "", "", "", ""},
                       {"b.film", "Alien (1979)", "", "", "", "", "", ""},
                       {"c.film", "Alien (1986)", "", "", "", "", "", ""},
                       {"d.film", "Alien (1979)", "", "2003", "", "", "", ""}},
                      {{"a.film", "b.film"}}},
        DuplicateCase{"YearInTitleSameDirector",
                      {{"a.film", "Alien", "Ridley Scott", "1979", "", "", "", ""},
                       {"b.film", "Alien (1979)", "Ridley Scott", "1979", "", "", "", ""},
                       {"c.film", "Aliens (1986)", "James Cameron", "", "", "", "", ""}},
                      {{"a.film", "b.film"}}},
        DuplicateCase{
            "EmptyTitlesNeverGroup",
            {{"a.film", "", "", "", "", "", "", ""}, {"b.film", "!!", "", "", "", "", "", ""}},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilmDuplicates, SameFilmFindsTheFoldedTitleOfThatYear) {
  Index index;
  Fill(index, {{"a.film",
                "L'Arm\xE9"
                "e des ombres",
                "", "1969", "", "", "", ""},
               {"b.film",
                "Arm\xE9"
                "e des ombres",
                "", "1970", "", "", "", ""}});
  // The typed title has neither the article nor the accent, and the year has a blank; a.film must
  // still be found. b.film has the same title key but is of 1970.
  EXPECT_EQ(Files(index, SameFilm(index, "ARMEE DES OMBRES", " 1969")),
            (std::vector<std::string>{"a.film"}));
  EXPECT_TRUE(SameFilm(index, "Armee des ombres", "1971").empty());
  // An empty title finds nothing, even with a year that is in the index.
  EXPECT_TRUE(SameFilm(index, "", "1969").empty());
  // With no year given, the one in parentheses at the end of the title is used, as for a card.
  EXPECT_EQ(Files(index, SameFilm(index, "Armee des ombres (1969)", "")),
            (std::vector<std::string>{"a.film"}));
}

struct MinutesCase {
  const char* text;
  // -1 stands for a text without a running time, which keeps it apart from a length of 0.
  int minutes;
};

void PrintTo(const MinutesCase& c, std::ostream* os) { *os << NameOf(c.text); }

class FilmMinutes : public ::testing::TestWithParam<MinutesCase> {};

// The text must start with a number, blanks aside. Followed by an "h" in either case it counts as
// hours, so "1h38" is 60 + 38 = 98; otherwise it is minutes. "min 98" starts with a word and gives
// -1.
TEST_P(FilmMinutes, ReadsTheRunningTime) {
  EXPECT_EQ(Minutes(GetParam().text), GetParam().minutes);
}

INSTANTIATE_TEST_SUITE_P(Texts, FilmMinutes,
                         ::testing::Values(MinutesCase{"98 min", 98}, MinutesCase{"98", 98},
                                           MinutesCase{" 1h38", 98}, MinutesCase{"1 H 38 min", 98},
                                           MinutesCase{"2h", 120}, MinutesCase{"", -1},
                                           MinutesCase{"n/a", -1}, MinutesCase{"min 98", -1}));

TEST(FilmStatistics, FiguresOfASmallCatalogue) {
  Index index;
  Fill(index, kBrowseTable);
  // The 2 caps the lists of directors and actors; the decades and types below come whole, with
  // more than two values.
  const Figures figures = Statistics(index, 2);
  EXPECT_EQ(figures.films, 6u);
  // a.film has "117 min", b.film "1h57", which is 60 + 57, and c.film "102".
  EXPECT_EQ(figures.minutes, 117 + 117 + 102);
  // The blank times of d.film and f.film and the "n/a" of e.film are left out of both the sum and
  // this count, so an average can be taken over 3 films, not 6.
  EXPECT_EQ(figures.withMinutes, 3u);
  EXPECT_EQ(Describe(figures.decades), Describe(Facets(index, Facet::Annee)));
  // Types keep the facet's label order and its "" value, unlike the directors and actors.
  EXPECT_EQ(Describe(figures.types), "=1 Drame=3 Science-fiction=2");
  // The most frequent first, no "" among them, cut at `top`.
  EXPECT_EQ(Describe(figures.directors), "Ridley Scott=3 Jean-Jacques Beineix=1");
  // Both have two cards, so the label decides their order. The actors with a single card fall past
  // the cut.
  EXPECT_EQ(Describe(figures.actors), "Harrison Ford=2 Sigourney Weaver=2");
}
