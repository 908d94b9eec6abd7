/*
 * Runs FilmDir against real files in temporary folders, from the bare pattern matcher and name
 * order up to folder listings and path look-ups. The matcher and the order are checked first on
 * plain strings, and later tests then use ListingLess as the yardstick for whole listings. The
 * look-up tests ask for a path in one spelling and expect the path as the directory spells it, or
 * an empty string when nothing fits. The last tests change folders between calls, or list on one
 * thread while another looks names up, to show that a listing kept from an earlier call does not
 * give stale answers.
 */
#include "cards/folder/film_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as MatchCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << "'" << c.pattern << "' ~ '" << c.name << "'";
}

class MatchPatternTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchPatternTest, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(FilmDir::MatchPattern(c.pattern, c.name), c.match)
      << "'" << c.pattern << "' against '" << c.name << "'";
}

// A "*" may stand for nothing, so ".film" matches "*.FILM", while "?" needs exactly one character.
// That character may take two bytes: "a?c" matches "a", C3 A9, "c". Case folding covers T and t
// but not the bytes C9 and E9, hence the false result near the end. The literals are split after
// \xA9 because a following "c" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MatchPatternTest,
    testing::Values(MatchCase{"*.FILM", "a.film", true}, MatchCase{"*.FILM", "Alien.FILM", true},
                    MatchCase{"*.FILM", "b.Film", true}, MatchCase{"*.FILM", ".film", true},
                    MatchCase{"*.FILM", "c.film.bak", false}, MatchCase{"*.FILM", "d.films", false},
                    MatchCase{"*.FILM", "film", false}, MatchCase{"*.FILM", "x.y.film", true},
                    MatchCase{"a?c", "abc", true}, MatchCase{"a?c", "ac", false},
                    MatchCase{"a?c",
                              "a\xC3\xA9"
                              "c",
                              true},
                    MatchCase{"*", "", true}, MatchCase{"", "", true}, MatchCase{"", "a", false},
                    MatchCase{"a*b*c", "aXbYbZc", true}, MatchCase{"a*b*c", "aXbYbZ", false},
                    MatchCase{"**x", "yyx", true}, MatchCase{"\xC9T\xC9", "\xE9t\xE9", false},
                    MatchCase{"Alien.JPG", "alien.jpg", true}));

TEST(ListingOrder, CapitalsFirstThenBytes) {
  // Names that differ only in case are settled by their bytes: "A.film" precedes "a.FILM" since A
  // is 65 and a is 97, and "a.FILM" precedes "a.film" since F is 70 and f is 102. "ab.film"
  // follows them because "." (46) is below B (66).
  std::vector<std::string> names = {"b.film", "A.film",        "a.film",  "_x.film",
                                    "B.FILM", "\xC3\xA9.film", "ab.film", "a.FILM"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return FilmDir::ListingLess(a, b); });
  // "_" (95) sorts after the capitals (65 to 90) and before non-ASCII bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"A.film", "a.FILM", "a.film", "ab.film", "B.FILM",
                                             "b.film", "_x.film", "\xC3\xA9.film"}));
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own TempDir.
class FilmDirFiles : public testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(FilmDirFiles, ListCardsTakesFilesOfEveryKindInListingOrder) {
  for (const char* name : {"b.film", "a.FILM", "C.Film", ".hidden.film", "c.film.bak", "x.jpg"}) {
    test::WriteFile(dir / name, "t\r\n");
  }
  chmod((dir / "b.film").c_str(), 0444);
  mkdir((dir / "d.film").c_str(), 0755);
  // These link targets are relative, so they resolve inside the folder that holds the link.
  symlink("b.film", (dir / "link.film").c_str());
  symlink("d.film", (dir / "linkdir.film").c_str());
  symlink("nowhere", (dir / "broken.film").c_str());

  // A link counts as what it points to: the one to b.film is listed, while the link to a folder
  // and the broken one are left out, as is the folder d.film itself. The read-only card stays in.
  EXPECT_EQ(FilmDir::ListCards(dir.path()),
            (std::vector<std::string>{".hidden.film", "a.FILM", "b.film", "C.Film", "link.film"}));
  // A folder that doesn't exist gives an empty list, not an error.
  EXPECT_TRUE(FilmDir::ListCards(dir / "missing/").empty());
}

TEST_F(FilmDirFiles, ListCardsOrdersManyNamesAsListingLess) {
  // Names made of bytes that fold, bytes that don't, and names that are
  // others with more after (".film" inside), so that every step of the
  // order is taken.
  const std::string alphabet[] = {"a", "A",        "b",        "B",    "_",     "0",
                                  ".", "\xC3\xA9", "\xC3\x89", "\xFF", ".film", ".FiLm"};
  // The set drops repeated names, so the loop below runs until there are 600 different ones. Some
  // differ only in letter case, so the test needs a file system that keeps such names apart.
  std::set<std::string> names;
  // A fixed seed gives the same names on every run. The unsigned arithmetic wraps at 32 bits,
  // which is well defined, and only bits from 16 up are used because the low bits of such a
  // generator repeat after short cycles.
  std::uint32_t seed = 12345;
  while (names.size() < 600) {
    std::string name;
    seed = seed * 1103515245 + 12345;
    const unsigned length = 1 + (seed >> 16) % 5;
    for (unsigned i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      name += alphabet[(seed >> 16) % std::size(alphabet)];
    }
    seed = seed * 1103515245 + 12345;
    // The ending makes each name a card, and also keeps the pieces "." from forming the reserved
    // names "." and "..".
    name += (seed >> 16) % 2 == 0 ? ".film" : ".FILM";
    names.insert(name);
  }
  for (const std::string& name : names) {
    test::WriteFile(dir / name, "");
  }
  // The set iterates in plain byte order, which is not the listing order, so a sort is still
  // needed.
  std::vector<std::string> expected(names.begin(), names.end());
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return FilmDir::ListingLess(a, b); });
  EXPECT_EQ(FilmDir::ListCards(dir.path()), expected);
}

TEST_F(FilmDirFiles, FindFilesWithWildcards) {
  for (const char* name : {"Alien.FILM", "Alien.JPG", "Aliens.film", "Amadeus.film"}) {
    test::WriteFile(dir / name, "");
  }
  // Results are bare names without the folder. "Aliens.film" is not among them because the pattern
  // wants a dot right after the "n".
  EXPECT_EQ(FilmDir::FindFiles(dir / "alien.*"),
            (std::vector<std::string>{"Alien.FILM", "Alien.JPG"}));
  // In "Alien.FILM" the "?" takes "l" and the "*" takes "en". "Amadeus.film" fails at its third
  // letter, which is not an "i".
  EXPECT_EQ(FilmDir::FindFiles(dir / "A?i*.film"),
            (std::vector<std::string>{"Alien.FILM", "Aliens.film"}));
  EXPECT_TRUE(FilmDir::FindFiles(dir.path()).empty());
}

TEST_F(FilmDirFiles, SpellingSpellsTheNameAsTheDirectoryDoes) {
  test::WriteFile(dir / "Alien.FILM", "Alien\r\n");
  test::WriteFile(dir / "Alien.JPG", "jpeg");
  mkdir((dir / "folder.jpg").c_str(), 0755);

  struct Case {
    std::string asked;
    std::string found;
  };
  // An empty expected path means nothing was found. "*.jpg" fits both Alien.JPG and folder.jpg,
  // but a folder is no answer to this kind of look-up.
  const Case cases[] = {
      {dir / "Alien.FILM", dir / "Alien.FILM"},
      {dir / "alien.film", dir / "Alien.FILM"},
      {dir / "Alien.jpg", dir / "Alien.JPG"},
      {dir / "ALIEN.JPG", dir / "Alien.JPG"},
      {dir / "*.jpg", dir / "Alien.JPG"},
      {dir / "Alien.jpeg", ""},
      {dir / "folder.jpg", ""},
      {dir / "missing/Alien.JPG", ""},
      {dir.path(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilmDir::Spelling(c.asked, FilmDir::Find::Pattern), c.found) << c.asked;
  }
}

TEST_F(FilmDirFiles, SpellingPrefersTheExactName) {
  test::WriteFile(dir / "A.jpg", "upper");
  test::WriteFile(dir / "a.jpg", "lower");
  // Both files fit when case is ignored, and A.jpg comes first in listing order, so only the rule
  // that an exact name wins gives a.jpg here.
  EXPECT_EQ(FilmDir::Spelling(dir / "a.jpg", FilmDir::Find::Pattern), dir / "a.jpg");
  // The first in listing order.
  EXPECT_EQ(FilmDir::Spelling(dir / "A.JPG", FilmDir::Find::Pattern), dir / "A.jpg");
}

// The three look-ups on one folder: what each finds for FIFOs, folders,
// names holding wildcards and names spelt in other capitals.
TEST_F(FilmDirFiles, SpellingByKindOfLookUp) {
  test::WriteFile(dir / "Alien.FILM", "Alien\r\n");
  test::WriteFile(dir / "Who?.film", "Who\r\n");
  ASSERT_EQ(mkfifo((dir / "tube.film").c_str(), 0666), 0);
  ASSERT_EQ(mkdir((dir / "folder.film").c_str(), 0755), 0);

  // Each row holds one asked path and the answer expected from Find::File, Find::Pattern and
  // Find::ForOpen in turn.
  struct Case {
    std::string asked;
    std::string file;
    std::string pattern;
    std::string forOpen;
  };
  const std::string alien = dir / "Alien.FILM";
  const std::string who = dir / "Who?.film";
  // File and Pattern accept only what leads to a regular file, while ForOpen also returns the
  // FIFO, the folder and even a path that goes through a card. Wildcards separate them too:
  // "Wh*.film" finds a card only as a Pattern, and "WHO?.FILM" fails as a File although ForOpen
  // takes its "?" as a plain character and ignores case. A path with a NUL byte inside is refused
  // by all three.
  const Case cases[] = {
      {dir / "alien.film", alien, alien, alien},
      {dir / "tube.film", "", "", dir / "tube.film"},
      {dir / "folder.film", "", "", dir / "folder.film"},
      {who, who, who, who},
      {dir / "WHO?.FILM", "", who, who},
      {dir / "Wh*.film", "", who, ""},
      {dir / "missing.film", "", "", ""},
      {dir / "missing/alien.film", "", "", ""},
      {dir.path(), "", "", dir.path()},
      {alien + "/x", "", "", alien + "/x"},
      {alien + std::string(1, '\0') + "x", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilmDir::Spelling(c.asked, FilmDir::Find::File), c.file) << c.asked;
    EXPECT_EQ(FilmDir::Spelling(c.asked, FilmDir::Find::Pattern), c.pattern) << c.asked;
    EXPECT_EQ(FilmDir::Spelling(c.asked, FilmDir::Find::ForOpen), c.forOpen) << c.asked;
  }
}

TEST_F(FilmDirFiles, EmptyFolderMeansTheCurrentOne) {
  test::WriteFile(dir / "Here.film", "");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // The working directory belongs to the whole process, so the results are collected first and
  // compared only once it has been put back.
  const auto found = FilmDir::ListCards("");
  const auto resolved = FilmDir::Spelling("here.FILM", FilmDir::Find::Pattern);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(found, std::vector<std::string>{"Here.film"});
  // A path asked without a folder comes back without one.
  EXPECT_EQ(resolved, "Here.film");
}

}  // namespace

namespace {

// Sets the folder's modification time well into the past, so that its file
// names may be remembered between lookups.
void Age(const std::string& folder, time_t when) {
  // The first entry is the access time, the second the modification time. The call cannot set the
  // change time, which the system moves to the present.
  const timespec times[2] = {{when, 0}, {when, 0}};
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

TEST_F(FilmDirFiles, LookupsSeeEveryChangeOfAnUnchangedLookingFolder) {
  test::WriteFile(dir / "Alien.JPG", "jpeg");
  const time_t past = time(nullptr) - 3600;
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::Spelling(dir / "alien.jpg", FilmDir::Find::Pattern), dir / "Alien.JPG");
  // This miss matters: if it were remembered too long, the look-up after Brazil.JPG is written
  // would still fail.
  EXPECT_EQ(FilmDir::Spelling(dir / "brazil.jpg", FilmDir::Find::Pattern), "");

  test::WriteFile(dir / "Brazil.JPG", "jpeg");
  EXPECT_EQ(FilmDir::Spelling(dir / "brazil.jpg", FilmDir::Find::Pattern), dir / "Brazil.JPG");

  // Even with the modification time put back, the change time shows it.
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::Spelling(dir / "brazil.jpg", FilmDir::Find::Pattern), dir / "Brazil.JPG");
  // Adding a file moves the modification time, and Age then puts it back to the very value seen at
  // the last look-up. Only the change time still tells the two states apart.
  test::WriteFile(dir / "Casablanca.JPG", "jpeg");
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::Spelling(dir / "casablanca.jpg", FilmDir::Find::Pattern),
            dir / "Casablanca.JPG");
  unlink((dir / "Alien.JPG").c_str());
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::Spelling(dir / "alien.jpg", FilmDir::Find::Pattern), "");

  // Another folder, then back.
  test::TempDir other;
  // The same file name in a second folder shows that an answer carries the path of the folder
  // asked about.
  test::WriteFile(other / "Alien.JPG", "jpeg");
  EXPECT_EQ(FilmDir::Spelling(other / "ALIEN.jpg", FilmDir::Find::Pattern), other / "Alien.JPG");
  EXPECT_EQ(FilmDir::Spelling(dir / "CASABLANCA.jpg", FilmDir::Find::Pattern),
            dir / "Casablanca.JPG");
}

// The card listing also serves the look-ups that follow it, which must
// still spell every kind of name, not only posters.
TEST_F(FilmDirFiles, LookupsAfterAListingSpellEveryName) {
  for (const char* name : {"Alien.FILM", "Alien.JPG", "Notes.TXT", "b.Jpg", "B.jpg"}) {
    test::WriteFile(dir / name, "x");
  }
  Age(dir.path(), time(nullptr) - 3600);
  ASSERT_EQ(FilmDir::ListCards(dir.path()), std::vector<std::string>{"Alien.FILM"});

  struct Case {
    std::string asked;
    std::string found;
  };
  // For "b.JPG" both B.jpg and b.Jpg fit, and B (66) sorts before b (98). "Notes" finds nothing,
  // since the extension is part of the name.
  const Case cases[] = {
      {dir / "alien.jpg", dir / "Alien.JPG"},
      {dir / "alien.film", dir / "Alien.FILM"},
      {dir / "notes.txt", dir / "Notes.TXT"},
      {dir / "b.JPG", dir / "B.jpg"},
      {dir / "brazil.jpg", ""},
      {dir / "brazil.film", ""},
      {dir / "Notes", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilmDir::Spelling(c.asked, FilmDir::Find::Pattern), c.found) << c.asked;
  }
}

TEST_F(FilmDirFiles, LookupsSeeALinkThatNowPointsToAFolder) {
  test::TempDir elsewhere;
  test::WriteFile(elsewhere / "target", "jpeg");
  ASSERT_EQ(symlink((elsewhere / "target").c_str(), (dir / "Poster.JPG").c_str()), 0);
  Age(dir.path(), time(nullptr) - 3600);
  // This first look-up succeeds, so that there is an earlier answer which could be wrongly
  // repeated below.
  EXPECT_EQ(FilmDir::Spelling(dir / "poster.jpg", FilmDir::Find::Pattern), dir / "Poster.JPG");
  // The link's target changes in another folder: this one looks the same.
  unlink((elsewhere / "target").c_str());
  // The link is untouched, yet it now leads to a folder, so the kind of file has to be checked
  // again at each look-up.
  mkdir((elsewhere / "target").c_str(), 0755);
  EXPECT_EQ(FilmDir::Spelling(dir / "poster.jpg", FilmDir::Find::Pattern), "");
}

// The search lists the folder on its own thread while the window looks up
// the poster of the card shown: both go through the one listing cache.
TEST_F(FilmDirFiles, ListingOnOneThreadWhileAnotherLooksUpPosters) {
  constexpr int kCards = 3000;
  const auto name = [](const char* format, int i) {
    char text[32];
    std::snprintf(text, sizeof text, format, i);
    return std::string(text);
  };
  for (int i = 0; i < kCards; ++i) {
    test::WriteFile(dir / name("Film%04d.film", i), "");
    // Only even cards get a poster, so the look-ups meet both hits and misses.
    if (i % 2 == 0) {
      test::WriteFile(dir / name("Film%04d.JPG", i), "jpeg");
    }
  }
  // Trusted while its stamp stays: the look-ups answer from the listing.
  Age(dir.path(), time(nullptr) - 3600);
  // Looked up now and then, so that the look-ups list a folder too.
  test::TempDir other;
  test::WriteFile(other / "Other.JPG", "jpeg");

  // These two are shared between the threads and therefore atomic, whereas the look-up counters
  // below belong to the main thread alone.
  std::atomic<bool> listing{true};
  std::atomic<int> wrongListings{0};
  std::thread lister([&] {
    for (int round = 0; round < 40; ++round) {
      const FilmDir::NameList cards = FilmDir::ListCardNames(dir.path());
      // The size is tested first, so cards[0] is not read from an empty list.
      if (cards.size() != kCards || cards[0] != "Film0000.film") {
        ++wrongListings;
      }
    }
    listing = false;
  });
  int looked = 0;
  int wrong = 0;
  // The loop lasts as long as the lister does and makes at least 6000 look-ups, so each of the
  // 3000 cards is asked for at least twice even if the listing ends early.
  while (listing || looked < 2 * kCards) {
    const int i = looked % kCards;
    const std::string expected = i % 2 == 0 ? dir / name("Film%04d.JPG", i) : std::string();
    wrong += FilmDir::Spelling(dir / name("film%04d.jpg", i), FilmDir::Find::Pattern) != expected;
    if (looked % 100 == 0) {
      wrong +=
          FilmDir::Spelling(other / "other.jpg", FilmDir::Find::Pattern) != other / "Other.JPG";
    }
    ++looked;
  }
  // The lister uses locals of this test by reference, so it must have ended before they go away
  // and before its count is judged.
  lister.join();
  EXPECT_EQ(wrong, 0) << "of " << looked << " look-ups";
  EXPECT_EQ(wrongListings, 0);
}

}  // namespace
