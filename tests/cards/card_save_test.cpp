#include "cards/file/card_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "cards/file/op_film.h"
#include "tests/support/files.h"
#include "tests/support/full_disk.h"

namespace {

const Card::Lines kAlien{"Alien", "Ridley Scott", "1979", "USA", "SF", "117", "S. Weaver", "R."};
const std::string kAlienText =
    "Alien\r\nRidley Scott\r\n1979\r\nUSA\r\nSF\r\n117\r\nS. Weaver\r\nR.\r\n";

class CardSaveTest : public testing::Test {
 protected:
  test::TempDir films;
  test::TempDir elsewhere;
};

TEST_F(CardSaveTest, AddsANewCardWithItsPoster) {
  test::WriteFile(elsewhere / "picture.jpeg", "JPEG");
  const CardSave::Added added =
      CardSave::AddCard(kAlien, films / "alien.film", elsewhere / "picture.jpeg", films.path());
  EXPECT_EQ(added.card, films / "alien.film");
  EXPECT_FALSE(added.replaced);
  EXPECT_EQ(test::ReadFile(films / "alien.film"), kAlienText);
  EXPECT_EQ(test::ReadFile(films / "alien.jpg"), "JPEG");
  EXPECT_EQ(test::Names(films.path()), (std::set<std::string>{"alien.film", "alien.jpg"}));
}

TEST_F(CardSaveTest, ReplacesTheCardAndPosterAsTheFolderSpellsThem) {
  test::WriteFile(films / "Alien.FILM", "Le huitième passager\r\n");
  test::WriteFile(films / "Alien.JPG", "old");
  test::WriteFile(elsewhere / "new.jpg", "new");
  const CardSave::Added added =
      CardSave::AddCard(kAlien, films / "alien.film", elsewhere / "new.jpg", films.path());
  EXPECT_EQ(added.card, films / "Alien.FILM");
  EXPECT_TRUE(added.replaced);
  EXPECT_EQ(added.replacedTitle, "Le huitième passager");
  EXPECT_EQ(test::ReadFile(films / "Alien.FILM"), kAlienText);
  EXPECT_EQ(test::ReadFile(films / "Alien.JPG"), "new");
  EXPECT_EQ(test::Names(films.path()), (std::set<std::string>{"Alien.FILM", "Alien.JPG"}));
}

TEST_F(CardSaveTest, PosterThatCannotBeWrittenStopsTheSaveBeforeTheCard) {
  test::WriteFile(films / "alien.film", "old\r\n");
  test::WriteFile(films / "alien.jpg", "old poster");
  chmod((films / "alien.jpg").c_str(), 0444);
  test::WriteFile(elsewhere / "new.jpg", "new");
  try {
    CardSave::AddCard(kAlien, films / "alien.film", elsewhere / "new.jpg", films.path());
    ADD_FAILURE() << "no error";
  } catch (const Op_Film::InOutError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_EQ(test::ReadFile(films / "alien.film"), "old\r\n");
  EXPECT_EQ(test::ReadFile(films / "alien.jpg"), "old poster");
}

// The disk fills while the poster is copied, before anything else is
// written: the add stops with "Disque plein" and leaves nothing behind.
TEST_F(CardSaveTest, DiskFullDuringThePosterCopyStopsTheAddBeforeTheCard) {
  test::WriteFile(elsewhere / "big.jpg", std::string(8192, 'j'));
  const int rc = test::WithFileSizeLimit(2048, [&] {
    CardSave::AddCard(kAlien, films / "alien.film", elsewhere / "big.jpg", films.path());
    return 0;
  });
  EXPECT_EQ(rc, test::ThrownCode(101));
  EXPECT_EQ(test::Names(films.path()), std::set<std::string>{});
}

// A card or poster that is a symbolic link is replaced by the new file; the
// file it pointed to, outside the film directory, stays byte for byte.
TEST_F(CardSaveTest, LinksAreReplacedNeverWrittenThrough) {
  test::WriteFile(elsewhere / "victim.film", "victim card\r\n");
  test::WriteFile(elsewhere / "victim.jpg", "victim poster");
  test::WriteFile(elsewhere / "new.jpg", "new");
  ASSERT_EQ(symlink((elsewhere / "victim.film").c_str(), (films / "alien.film").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere / "victim.jpg").c_str(), (films / "alien.jpg").c_str()), 0);
  CardSave::AddCard(kAlien, films / "alien.film", elsewhere / "new.jpg", films.path());
  EXPECT_EQ(test::ReadFile(elsewhere / "victim.film"), "victim card\r\n");
  EXPECT_EQ(test::ReadFile(elsewhere / "victim.jpg"), "victim poster");
  for (const char* name : {"alien.film", "alien.jpg"}) {
    struct stat st {};
    ASSERT_EQ(lstat((films / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(test::ReadFile(films / "alien.film"), kAlienText);
  EXPECT_EQ(test::ReadFile(films / "alien.jpg"), "new");
  EXPECT_EQ(test::Names(films.path()), (std::set<std::string>{"alien.film", "alien.jpg"}));
}

TEST_F(CardSaveTest, DiskFullDuringTheCardLeavesTheOldCard) {
  test::WriteFile(films / "alien.film", "old\r\n");
  Card::Lines big = kAlien;
  big[7] = std::string(4000, 'r');
  const int rc = test::WithFileSizeLimit(1024, [&] {
    CardSave::AddCard(big, films / "alien.film", "", films.path());
    return 0;
  });
  EXPECT_EQ(rc, test::ThrownCode(101));
  EXPECT_EQ(test::ReadFile(films / "alien.film"), "old\r\n");
  EXPECT_EQ(test::Names(films.path()), std::set<std::string>{"alien.film"});
}

TEST_F(CardSaveTest, ErasesCardAndPosterAsTheFolderSpellsThem) {
  test::WriteFile(films / "Alien.FILM", kAlienText);
  test::WriteFile(films / "Alien.JPG", "JPEG");
  test::WriteFile(films / "brazil.film", "Brazil\r\n");
  const CardSave::Erased erased = CardSave::EraseCard(films.path(), "alien.film");
  EXPECT_EQ(erased.card, films / "Alien.FILM");
  EXPECT_EQ(erased.posterError, 0);
  EXPECT_EQ(test::Names(films.path()), std::set<std::string>{"brazil.film"});

  // Nothing left to erase is no error.
  const CardSave::Erased again = CardSave::EraseCard(films.path(), "alien.film");
  EXPECT_EQ(again.card, "");
  EXPECT_EQ(again.posterError, 0);
}

TEST_F(CardSaveTest, ReadOnlyFilesAreNotErased) {
  // A read-only card stays with its poster.
  test::WriteFile(films / "alien.film", kAlienText);
  test::WriteFile(films / "alien.jpg", "JPEG");
  chmod((films / "alien.film").c_str(), 0444);
  try {
    CardSave::EraseCard(films.path(), "alien.film");
    ADD_FAILURE() << "no error";
  } catch (const Op_Film::InOutError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_EQ(test::Names(films.path()), (std::set<std::string>{"alien.film", "alien.jpg"}));

  // A read-only poster stays, and the card that went is still reported.
  chmod((films / "alien.film").c_str(), 0644);
  chmod((films / "alien.jpg").c_str(), 0444);
  const CardSave::Erased erased = CardSave::EraseCard(films.path(), "alien.film");
  EXPECT_EQ(erased.card, films / "alien.film");
  EXPECT_EQ(erased.posterError, 5);
  EXPECT_EQ(test::Names(films.path()), std::set<std::string>{"alien.jpg"});
}

}  // namespace

namespace {

// New cards of an import: never over a file, the poster beside, nothing
// left behind by a failure.
TEST_F(CardSaveTest, NewCardsNeverReplaceAFile) {
  test::WriteFile(elsewhere / "picture.png.jpg", "JPEG");
  for (const bool durable : {true, false}) {
    const std::string card = films / (durable ? "a.film" : "b.film");
    CardSave::AddNewCard(kAlien, card, elsewhere / "picture.png.jpg", durable);
    EXPECT_EQ(test::ReadFile(card), kAlienText);
    EXPECT_EQ(test::ReadFile(card.substr(0, card.size() - 5) + ".jpg"), "JPEG");
  }
  EXPECT_EQ(Card::SyncFolder(films.path()), 0);

  test::WriteFile(films / "c.film", "mine");
  EXPECT_THROW(CardSave::AddNewCard(kAlien, films / "c.film", "", false), Op_Film::InOutError);
  EXPECT_EQ(test::ReadFile(films / "c.film"), "mine");

  // A poster already there (an orphan) takes the new card with it again.
  test::WriteFile(films / "d.jpg", "orphan");
  EXPECT_THROW(CardSave::AddNewCard(kAlien, films / "d.film", elsewhere / "picture.png.jpg", false),
               Op_Film::InOutError);
  EXPECT_EQ(test::ReadFile(films / "d.jpg"), "orphan");

  // A poster that cannot be read stops the add before the card is written.
  EXPECT_THROW(CardSave::AddNewCard(kAlien, films / "e.film", elsewhere / "missing.jpg", false),
               Op_Film::InOutError);
  EXPECT_EQ(test::Names(films.path()),
            (std::set<std::string>{"a.film", "a.jpg", "b.film", "b.jpg", "c.film", "d.jpg"}));
}

// A poster put in place of a card's own: whole, under the name the folder
// already spells, and the old one untouched until the rename.
TEST_F(CardSaveTest, StagedPosterTakesThePostersPlaceOnlyOnCommit) {
  const struct {
    const char* existing;  // the card's poster before, "" for none
    const char* written;   // where the new one lands
    bool commit;
  } cases[] = {
      {"", "alien.jpg", true},
      {"Alien.JPG", "Alien.JPG", true},
      {"alien.jpg", "alien.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    test::TempDir folder;
    test::WriteFile(folder / "alien.film", kAlienText);
    if (*c.existing != '\0') {
      test::WriteFile(folder / c.existing, "old");
    }
    test::WriteFile(elsewhere / "found.jpg", "found");
    {
      CardSave::StagedPoster staged(elsewhere / "found.jpg", folder / "alien.film");
      // Until the commit the card keeps what it had.
      if (*c.existing != '\0') {
        EXPECT_EQ(test::ReadFile(folder / c.existing), "old");
      }
      if (c.commit) {
        staged.Commit();
      }
    }
    std::set<std::string> expected{"alien.film", c.written};
    if (*c.existing == '\0' && !c.commit) {
      expected.erase(c.written);
    }
    EXPECT_EQ(test::Names(folder.path()), expected);
    EXPECT_EQ(test::ReadFile(folder / c.written), c.commit ? "found" : "old");
  }
}

TEST_F(CardSaveTest, StagedPosterThatCannotBeCopiedLeavesTheOldOne) {
  test::WriteFile(films / "alien.film", kAlienText);
  test::WriteFile(films / "alien.jpg", "old");
  // A picture gone before the copy.
  try {
    CardSave::StagedPoster staged(elsewhere / "missing.jpg", films / "alien.film");
    ADD_FAILURE() << "no error";
  } catch (const Op_Film::InOutError& e) {
    EXPECT_EQ(e.code(), 2);
  }
  // The disk fills during the copy.
  test::WriteFile(elsewhere / "big.jpg", std::string(8192, 'j'));
  const int rc = test::WithFileSizeLimit(2048, [&] {
    CardSave::StagedPoster staged(elsewhere / "big.jpg", films / "alien.film");
    staged.Commit();
    return 0;
  });
  EXPECT_EQ(rc, test::ThrownCode(101));
  EXPECT_EQ(test::ReadFile(films / "alien.jpg"), "old");
  EXPECT_EQ(test::Names(films.path()), (std::set<std::string>{"alien.film", "alien.jpg"}));
}

}  // namespace

namespace {

// What a stopped import left is removed by the next one, never through a
// link, and never what an import still running in another process writes.
TEST_F(CardSaveTest, LeftoversOfStoppedSavesAndImportsAreRemoved) {
  const std::string mine = ".OlunImp-" + std::to_string(getpid());
  const std::string gone = ".OlunImp-2147483646";  // no process has that id
  const std::string link = ".OlunImp-2147483645";
  ASSERT_EQ(mkdir((films / mine).c_str(), 0700), 0);
  test::WriteFile(films / mine + "/1-1.$$$", "going on");
  ASSERT_EQ(mkdir((films / gone).c_str(), 0700), 0);
  test::WriteFile(films / gone + "/1-1.$$$", "cut");
  // An import's second folder, where it writes while the first is named.
  ASSERT_EQ(mkdir((films / mine + "-1").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((films / gone + "-1").c_str(), 0700), 0);
  test::WriteFile(films / gone + "-1/2-1.$$$", "cut");
  test::WriteFile(elsewhere / "keep.film", "not ours");
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (films / link).c_str()), 0);
  test::WriteFile(films / "OlunAdd.$$$", "cut");
  test::WriteFile(films / "OlunAff.$$$", "cut");
  test::WriteFile(films / "alien.film", kAlienText);
  test::WriteFile(films / "OlunImp.film", kAlienText);  // a card, whatever its name
  // Cards that only begin as an import's folder does (a CSV's "Fichier" names them).
  const std::set<std::string> cards{".OlunImp-x.film", ".OlunImp-2147483646.film",
                                    ".OlunImp-2147483646-1.film"};
  for (const std::string& card : cards) {
    test::WriteFile(films / card, kAlienText);
  }

  CardSave::RemoveLeftovers(films.path());
  std::set<std::string> kept{mine, mine + "-1", "alien.film", "OlunImp.film"};
  kept.insert(cards.begin(), cards.end());
  EXPECT_EQ(test::Names(films.path()), kept);
  for (const std::string& card : cards) {
    EXPECT_EQ(test::ReadFile(films / card), kAlienText) << card;
  }
  EXPECT_EQ(test::ReadFile(films / mine + "/1-1.$$$"), "going on");
  EXPECT_EQ(test::ReadFile(elsewhere / "keep.film"), "not ours");
}

// New files are written aside and named together, a poster before its card;
// a card never takes the place of a file, a poster replaces a link.
TEST_F(CardSaveTest, NewFilesAreNamedOnlyWhenPlaced) {
  test::WriteFile(films / "taken.film", "mine");
  test::WriteFile(elsewhere / "victim.jpg", "victim");
  ASSERT_EQ(symlink((elsewhere / "victim.jpg").c_str(), (films / "linked.jpg").c_str()), 0);
  {
    CardSave::NewFiles files(films.path());
    files.Add("poster", "linked.jpg", false, 1);
    files.Add(kAlienText, "linked.film", true, 1);
    files.Add("other poster", "taken.jpg", false, 2);
    files.Add(kAlienText, "taken.film", true, 2);
    files.Add(kAlienText, "dropped.film", true, 3);
    files.Forget(3);
    // Nothing under its name before Place().
    EXPECT_FALSE(test::Exists(films / "linked.film"));
    const std::vector<CardSave::NewFiles::Placed> placed = files.Place();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].err, 0);
    EXPECT_EQ(placed[1].err, EEXIST);
  }
  EXPECT_EQ(test::ReadFile(films / "linked.jpg"), "poster");
  EXPECT_EQ(test::ReadFile(elsewhere / "victim.jpg"), "victim");
  EXPECT_EQ(test::ReadFile(films / "linked.film"), kAlienText);
  EXPECT_EQ(test::ReadFile(films / "taken.film"), "mine");
  // The poster named before its card failed stays, whole; no temporary is left.
  EXPECT_EQ(test::Names(films.path()),
            (std::set<std::string>{"linked.film", "linked.jpg", "taken.film", "taken.jpg"}));
}

}  // namespace
