#include "cards/folder/title_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cards/file/op_film.h"
#include "tests/support/files.h"

namespace {

class TitleIndexTest : public testing::Test {
 protected:
  void Card(const std::string& name, const std::string& title) {
    test::WriteFile(dir / name, title + "\r\nDirector\r\n1979\r\n");
  }

  // (card file, title) of each card, in listing order.
  std::vector<std::pair<std::string, std::string>> Load() {
    std::vector<std::string> titles;
    index.Load(dir.path(), titles);
    std::vector<std::pair<std::string, std::string>> got;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      got.emplace_back(index.Card(i), titles[i]);
    }
    return got;
  }

  // A card whose every read fails, even for root: reading this process's
  // memory at offset 0 gives an I/O error.
  void LinkUnreadable(const std::string& name) {
    unlink((dir / name).c_str());
    ASSERT_EQ(symlink("/proc/self/mem", (dir / name).c_str()), 0);
  }

  std::string Find(const std::string& title) { return index.FindFilmByTitle(dir.path(), title); }

  test::TempDir dir;
  Titles::TitleIndex index;
};

TEST_F(TitleIndexTest, LoadReadsLineOneOfEveryCardInListingOrder) {
  Card("b.film", "Brazil");
  Card("A.FILM", "Alien");
  test::WriteFile(dir / "empty.film", "");
  test::WriteFile(dir / "cr.film", "Cr only\rsecond\r");
  test::WriteFile(dir / "z.film",
                  "Zelig\x1A"
                  "after");
  test::WriteFile(dir / "long.film", std::string(9000, 'L') + "\r\nx");
  test::WriteFile(dir / "poster.jpg", "not a card");
  mkdir((dir / "dir.film").c_str(), 0755);

  EXPECT_EQ(Load(),
            (std::vector<std::pair<std::string, std::string>>{{"A.FILM", "Alien"},
                                                              {"b.film", "Brazil"},
                                                              {"cr.film", "Cr only"},
                                                              {"empty.film", ""},
                                                              {"long.film", std::string(9000, 'L')},
                                                              {"z.film", "Zelig"}}));
}

TEST_F(TitleIndexTest, LoadAppendsAndKeepsWhatWasReadBeforeAFailure) {
  Card("a.film", "Alien");
  Card("c.film", "Casablanca");
  mkdir((dir / "b.film").c_str(), 0755);  // not a card
  std::vector<std::string> out{"before"};
  index.Load(dir.path(), out);
  EXPECT_EQ(out, (std::vector<std::string>{"before", "Alien", "Casablanca"}));
  EXPECT_EQ(index.Card(1), "c.film");

  // A card that cannot be read stops the load after the ones before it.
  LinkUnreadable("c.film");
  out.clear();
  try {
    index.Load(dir.path(), out);
    FAIL() << "no error";
  } catch (const Op_Film::InOutError& e) {
    EXPECT_EQ(e.code(), 1000 + EIO);
  }
  EXPECT_EQ(out, std::vector<std::string>{"Alien"});
  EXPECT_EQ(Find("Alien"), "a.film");
}

// Enough cards for every reading thread to have several batches: the
// titles still come in listing order, the first card of a title is the
// one found, and of several unreadable cards the first in listing order
// ends the load, whichever thread meets its card first.
TEST_F(TitleIndexTest, ManyCardsReadInParallelGiveTheOneByOneResult) {
  constexpr int kCards = 3000;
  std::vector<std::pair<std::string, std::string>> expected;
  for (int i = 0; i < kCards; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "c%05d.film", i);
    // Every tenth title repeats an earlier one.
    const std::string title = "Film " + std::to_string(i % 10 == 9 ? i / 2 : i);
    Card(name, title);
    expected.emplace_back(name, title);
  }
  EXPECT_EQ(Load(), expected);
  EXPECT_EQ(Find("Film 5"), "c00005.film");  // not c00011.film, which repeats it
  EXPECT_EQ(Find("Film 2498"), "c02498.film");

  for (const int bad : {2900, 1700, 2000}) {
    char name[32];
    std::snprintf(name, sizeof name, "c%05d.film", bad);
    LinkUnreadable(name);
  }
  for (int round = 0; round < 5; ++round) {
    std::vector<std::string> titles;
    EXPECT_THROW(index.Load(dir.path(), titles), Op_Film::InOutError);
    ASSERT_EQ(titles.size(), 1700u);
    EXPECT_EQ(titles.back(), expected[1699].second);
    EXPECT_EQ(Find("Film 1698"), "c01698.film");
  }
}

TEST_F(TitleIndexTest, EqualTitlesLeadToTheFirstCardInListingOrder) {
  Card("b.film", "Same");
  Card("A.film", "Same");
  Card("a.film", "same");
  Load();
  EXPECT_EQ(Find("Same"), "A.film");
  EXPECT_EQ(Find("same"), "a.film");
  EXPECT_EQ(Find("SAME"), "");
}

TEST_F(TitleIndexTest, FallsBackToTheScanWhenTheIndexIsStale) {
  Card("a.film", "Alien");
  Card("b.film", "Brazil");
  Card("c.film", "Casablanca");
  Load();

  // Retitled behind our back: the index card no longer carries the title.
  Card("a.film", "Amadeus");
  Card("d.film", "Alien");
  EXPECT_EQ(Find("Alien"), "d.film");
  // Never loaded: found by the scan.
  EXPECT_EQ(Find("Amadeus"), "a.film");
  // Gone: the next card with the title, or nothing.
  unlink((dir / "b.film").c_str());
  EXPECT_EQ(Find("Brazil"), "");
  Card("e.film", "Brazil");
  EXPECT_EQ(Find("Brazil"), "e.film");
}

TEST_F(TitleIndexTest, ScanErrorsPropagate) {
  Card("a.film", "Alien");
  Load();
  index.Clear();
  mkdir((dir / "0.film").c_str(), 0755);  // folders never count
  EXPECT_EQ(Find("Alien"), "a.film");
  LinkUnreadable("0a.film");
  EXPECT_THROW(Find("Alien"), Op_Film::InOutError);
}

TEST_F(TitleIndexTest, AddKeepsTheCardFirstInListingOrder) {
  Card("m.film", "Metropolis");
  Card("N.film", "Metropolis");
  Card("L.film", "Metropolis");
  index.Add("Metropolis", "m.film");
  index.Add("Metropolis", "N.film");
  EXPECT_EQ(Find("Metropolis"), "m.film");
  index.Add("Metropolis", "L.film");
  EXPECT_EQ(Find("Metropolis"), "L.film");
}

TEST_F(TitleIndexTest, RemoveForgetsTheCard) {
  Card("a.film", "Alien");
  Card("b.film", "Alien");
  Load();
  ASSERT_EQ(Find("Alien"), "a.film");
  // The index keeps its word while the card is there; once forgotten, the
  // scan answers and finds the card still on disk.
  index.Remove("Alien");
  EXPECT_EQ(Find("Alien"), "a.film");
  unlink((dir / "a.film").c_str());
  EXPECT_EQ(Find("Alien"), "b.film");
}

TEST_F(TitleIndexTest, LookupDoesNotReadOtherCards) {
  // With the index, the card is verified directly: an unreadable card
  // earlier in the listing is not met. (A folder named like a card cannot
  // be opened as one, which works as "unreadable" even for root.)
  Card("b.film", "Brazil");
  Load();
  Card("a.film", "Alien");
  ASSERT_EQ(Find("Brazil"), "b.film");
  unlink((dir / "a.film").c_str());
  mkdir((dir / "a.film").c_str(), 0755);
  EXPECT_EQ(Find("Brazil"), "b.film");
}

TEST_F(TitleIndexTest, LongTitlesAreFoundWholeAndExactly) {
  // The lookup compares the whole line as it reads: a prefix, a longer line
  // or a last byte that differs is no match.
  const std::string longTitle = "Long" + std::string(300000, 't');
  Card("b.film", longTitle);
  Card("c.film", longTitle);
  Card("d.film", longTitle + "u");
  Card("e.film", longTitle.substr(0, longTitle.size() - 1) + "x");
  Card("f.film", "Court");
  const auto entries = Load();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].second, longTitle);

  EXPECT_EQ(Find(longTitle), "b.film");
  EXPECT_EQ(Find(longTitle + "u"), "d.film");
  EXPECT_EQ(Find(longTitle.substr(0, 5000)), "");
  EXPECT_EQ(Find(longTitle.substr(0, longTitle.size() - 1) + "x"), "e.film");
  EXPECT_EQ(Find("Court"), "f.film");

  // A card added earlier in listing order is the one found from then on.
  Card("a.film", longTitle);
  index.Add(longTitle, "a.film");
  EXPECT_EQ(Find(longTitle), "a.film");
}

}  // namespace
