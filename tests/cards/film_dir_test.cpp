#include "cards/film_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << "'" << c.pattern << "' ~ '" << c.name << "'";
}

class MatchPatternTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchPatternTest, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(FilmDir::MatchPattern(c.pattern, c.name), c.match)
      << "'" << c.pattern << "' against '" << c.name << "'";
}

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
  std::vector<std::string> names = {"b.film", "A.film",        "a.film",  "_x.film",
                                    "B.FILM", "\xC3\xA9.film", "ab.film", "a.FILM"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return FilmDir::ListingLess(a, b); });
  // "_" (95) sorts after the capitals (65 to 90) and before non-ASCII bytes.
  EXPECT_EQ(names, (std::vector<std::string>{"A.film", "a.FILM", "a.film", "ab.film", "B.FILM",
                                             "b.film", "_x.film", "\xC3\xA9.film"}));
}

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
  symlink("b.film", (dir / "link.film").c_str());
  symlink("d.film", (dir / "linkdir.film").c_str());
  symlink("nowhere", (dir / "broken.film").c_str());

  EXPECT_EQ(FilmDir::ListCards(dir.path()),
            (std::vector<std::string>{".hidden.film", "a.FILM", "b.film", "C.Film", "link.film"}));
  EXPECT_TRUE(FilmDir::ListCards(dir / "missing/").empty());
}

TEST_F(FilmDirFiles, FindFilesWithWildcards) {
  for (const char* name : {"Alien.FILM", "Alien.JPG", "Aliens.film", "Amadeus.film"}) {
    test::WriteFile(dir / name, "");
  }
  EXPECT_EQ(FilmDir::FindFiles(dir / "alien.*"),
            (std::vector<std::string>{"Alien.FILM", "Alien.JPG"}));
  EXPECT_EQ(FilmDir::FindFiles(dir / "A?i*.film"),
            (std::vector<std::string>{"Alien.FILM", "Aliens.film"}));
  EXPECT_TRUE(FilmDir::FindFiles(dir.path()).empty());
}

TEST_F(FilmDirFiles, ResolveFileSpellsTheNameAsTheDirectoryDoes) {
  test::WriteFile(dir / "Alien.FILM", "Alien\r\n");
  test::WriteFile(dir / "Alien.JPG", "jpeg");
  mkdir((dir / "folder.jpg").c_str(), 0755);

  struct Case {
    std::string asked;
    std::string found;
  };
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
    EXPECT_EQ(FilmDir::ResolveFile(c.asked), c.found) << c.asked;
  }
}

TEST_F(FilmDirFiles, ResolveFilePrefersTheExactName) {
  test::WriteFile(dir / "A.jpg", "upper");
  test::WriteFile(dir / "a.jpg", "lower");
  EXPECT_EQ(FilmDir::ResolveFile(dir / "a.jpg"), dir / "a.jpg");
  EXPECT_EQ(FilmDir::ResolveFile(dir / "A.JPG"), dir / "A.jpg");  // first in listing order
}

TEST_F(FilmDirFiles, EmptyFolderMeansTheCurrentOne) {
  test::WriteFile(dir / "Here.film", "");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const auto found = FilmDir::ListCards("");
  const auto resolved = FilmDir::ResolveFile("here.FILM");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(found, std::vector<std::string>{"Here.film"});
  EXPECT_EQ(resolved, "Here.film");
}

}  // namespace

namespace {

// Sets the folder's modification time well into the past, so that its file
// names may be remembered between lookups.
void Age(const std::string& folder, time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

TEST_F(FilmDirFiles, LookupsSeeEveryChangeOfAnUnchangedLookingFolder) {
  test::WriteFile(dir / "Alien.JPG", "jpeg");
  const time_t past = time(nullptr) - 3600;
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::ResolveFile(dir / "alien.jpg"), dir / "Alien.JPG");
  EXPECT_EQ(FilmDir::ResolveFile(dir / "brazil.jpg"), "");

  test::WriteFile(dir / "Brazil.JPG", "jpeg");
  EXPECT_EQ(FilmDir::ResolveFile(dir / "brazil.jpg"), dir / "Brazil.JPG");

  // Even with the modification time put back, the change time shows it.
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::ResolveFile(dir / "brazil.jpg"), dir / "Brazil.JPG");
  test::WriteFile(dir / "Casablanca.JPG", "jpeg");
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::ResolveFile(dir / "casablanca.jpg"), dir / "Casablanca.JPG");
  unlink((dir / "Alien.JPG").c_str());
  Age(dir.path(), past);
  EXPECT_EQ(FilmDir::ResolveFile(dir / "alien.jpg"), "");

  // Another folder, then back.
  test::TempDir other;
  test::WriteFile(other / "Alien.JPG", "jpeg");
  EXPECT_EQ(FilmDir::ResolveFile(other / "ALIEN.jpg"), other / "Alien.JPG");
  EXPECT_EQ(FilmDir::ResolveFile(dir / "CASABLANCA.jpg"), dir / "Casablanca.JPG");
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
    EXPECT_EQ(FilmDir::ResolveFile(c.asked), c.found) << c.asked;
  }
}

TEST_F(FilmDirFiles, LookupsSeeALinkThatNowPointsToAFolder) {
  test::TempDir elsewhere;
  test::WriteFile(elsewhere / "target", "jpeg");
  ASSERT_EQ(symlink((elsewhere / "target").c_str(), (dir / "Poster.JPG").c_str()), 0);
  Age(dir.path(), time(nullptr) - 3600);
  EXPECT_EQ(FilmDir::ResolveFile(dir / "poster.jpg"), dir / "Poster.JPG");
  // The link's target changes in another folder: this one looks the same.
  unlink((elsewhere / "target").c_str());
  mkdir((elsewhere / "target").c_str(), 0755);
  EXPECT_EQ(FilmDir::ResolveFile(dir / "poster.jpg"), "");
}

}  // namespace
