#include "cards/folder/card_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"

namespace {

// A card's poster: the window shows it with wildcards in the card's name
// matching, erasing and copying take exactly that name.
TEST(CardPaths, PosterOfACardAsTheFolderSpellsIt) {
  test::TempDir dir;
  for (const char* name : {"Alien.FILM", "Alien.JPG", "a?c.film", "abc.jpg", "Brazil.film"}) {
    test::WriteFile(dir / name, "x");
  }
  struct Case {
    std::string card;
    FilmDir::Find how;
    std::string poster;
  };
  const Case cases[] = {
      {dir / "Alien.FILM", FilmDir::Find::Pattern, dir / "Alien.JPG"},
      {dir / "alien.film", FilmDir::Find::File, dir / "Alien.JPG"},
      {dir / "a?c.film", FilmDir::Find::Pattern, dir / "abc.jpg"},
      {dir / "a?c.film", FilmDir::Find::File, ""},
      {dir / "Brazil.film", FilmDir::Find::File, ""},
      {dir / "Brazil.film", FilmDir::Find::Pattern, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardPaths::PosterOf(c.card, c.how), c.poster)
        << c.card << (c.how == FilmDir::Find::File ? " (file)" : " (pattern)");
  }
}

TEST(CardPaths, PosterToWriteIsTheOneThereElseTheCardsName) {
  test::TempDir dir;
  test::WriteFile(dir / "Alien.JPG", "x");
  test::WriteFile(dir / "abc.jpg", "x");
  EXPECT_EQ(CardPaths::PosterToWrite(dir / "alien.film"), dir / "Alien.JPG");
  EXPECT_EQ(CardPaths::PosterToWrite(dir / "Brazil.film"), dir / "Brazil.jpg");
  // Never another film's poster through a wildcard.
  EXPECT_EQ(CardPaths::PosterToWrite(dir / "a?c.film"), dir / "a?c.jpg");
}

}  // namespace
