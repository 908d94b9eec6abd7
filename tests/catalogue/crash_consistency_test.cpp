// A program killed at any moment of an add, an edit or a delete, its search
// index read, leaves every card whole: its old or its new bytes, or (for a
// deleted card) nothing at all, never a cut or mixed card.
//
// Each child is forked from this single-threaded test, makes its own
// QCoreApplication and catalogue, reads the search index, says so, and
// changes cards until it is killed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "cards/file/card.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "tests/support/files.h"
#include "tests/support/kills.h"

namespace {

// One of the two texts of the card `title`; the same title in both, so that
// the child finds its entry again after a kill.
Card::Lines Version(const std::string& title, bool fresh) {
  Card::Lines lines = {title, "Réalisateur", "1979", "France", "Drame", "90 min", "Acteurs", ""};
  // Long enough that a write takes several system calls.
  lines[7] = std::string(fresh ? 50000 : 20000, fresh ? 'n' : 'o');
  if (fresh) {
    lines[2] = "nouvelle année";
  }
  return lines;
}

// Written in pieces of 1 KiB by the copy: a kill may cut it.
const std::string kPoster = [] {
  std::string bytes;
  for (int i = 0; bytes.size() < 5000; ++i) {
    bytes += "affiche " + std::to_string(i) + "\n";
  }
  return bytes;
}();

// edit.film is rewritten by EditCard, added.film replaced by AddCard with
// its poster, gone.film deleted (DeleteCard) and added again with its
// poster; still.film and its poster are never touched.
const std::set<std::string> kKnownNames = {"edit.film", "added.film", "added.jpg", "gone.film",
                                           "gone.jpg",  "still.film", "still.jpg"};

bool Fresh(const std::string& card) { return Card::ReadCard(card)[2] == "nouvelle année"; }

// A child's application object and its catalogue of `films`, loaded, for
// `body` to change until the child is killed.
[[noreturn]] void WithCatalogue(const std::string& films,
                                const std::function<void(Catalogue&)>& body) {
  int argc = 1;
  char name[] = "child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  Catalogue catalogue;
  catalogue.SetFilmPath(films);
  catalogue.Load();
  body(catalogue);
  _exit(0);
}

// Edits, adds over and deletes cards, once the search index is read.
void Churn(Catalogue& catalogue, const std::string& films, const std::string& poster, int ready) {
  // As after a first search: the index holds every card and follows the changes.
  bool read = false;
  QObject::connect(&catalogue.Search(), &CatalogueSearch::PassEnded, &catalogue,
                   [&] { read = true; });
  catalogue.Search().StartPass({"x"}, FilmSearch::Field::All);
  while (!read) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (catalogue.Search().NothingRead() || write(ready, "r", 1) != 1) {
    _exit(4);
  }
  for (bool fresh = true;; fresh = !fresh) {
    const auto edit = catalogue.FirstEntryOf("Edit");
    catalogue.EditCard(static_cast<Catalogue::EntryId>(edit), "edit.film",
                       Version("Edit", !Fresh(films + "edit.film")));
    catalogue.AddCard(Version("Added", !Fresh(films + "added.film")), films + "added.film", poster);
    if (const auto gone = catalogue.FirstEntryOf("Gone"); gone >= 0) {
      catalogue.DeleteCard(static_cast<Catalogue::EntryId>(gone));
    } else {
      catalogue.AddCard(Version("Gone", fresh), films + "gone.film", poster);
    }
  }
}

// Where the card must be one of its two texts.
void ExpectOneVersion(const test::TempDir& films, const std::string& name, const std::string& title,
                      int kill) {
  const std::string now = test::ReadFile(films / name);
  EXPECT_TRUE(now == test::CardText(Version(title, false)) ||
              now == test::CardText(Version(title, true)))
      << name << " is mixed or cut (" << now.size() << " bytes) after kill " << kill;
}

// The poster is copied aside, flushed and renamed into place: a kill
// leaves it whole or absent, never cut.
void ExpectWholePoster(const test::TempDir& films, const std::string& name, int kill) {
  const std::string now = test::ReadFile(films / name);
  EXPECT_EQ(now, kPoster) << name << " is not the whole poster after kill " << kill;
}

TEST(CrashConsistency, CatalogueChangesSurviveSigkillWithTheSearchIndexRead) {
  test::TempDir films, sources;
  test::WriteFile(sources / "poster.jpg", kPoster);
  test::WriteFile(films / "edit.film", test::CardText(Version("Edit", false)));
  test::WriteFile(films / "added.film", test::CardText(Version("Added", false)));
  test::WriteFile(films / "added.jpg", kPoster);
  test::WriteFile(films / "gone.film", test::CardText(Version("Gone", false)));
  test::WriteFile(films / "gone.jpg", kPoster);
  const std::string still = test::CardText(Version("Still", false));
  test::WriteFile(films / "still.film", still);
  test::WriteFile(films / "still.jpg", kPoster);

  int goneAbsent = 0;
  int gonePresent = 0;
  int tempLeft = 0;
  // The child says when its index is read: kills fall in its changes.
  const test::KillPlan plan{.seed = 20261216,
                            .maxPauseMicroseconds = 15000,
                            .maxKills = 300,
                            .minKills = 50,
                            .budget = std::chrono::seconds(30),
                            .waitUntilReady = true};
  const auto churn = [&](int ready) {
    WithCatalogue(films.path(), [&](Catalogue& catalogue) {
      Churn(catalogue, films.path(), sources / "poster.jpg", ready);
    });
  };
  const int kills = test::KillAtRandom(plan, churn, [&](int kills) {
    std::set<std::string> names = test::Names(films.path());
    tempLeft += names.erase("OlunAdd.$$$") > 0;
    tempLeft += names.erase("OlunAff.$$$") > 0;
    for (const auto& name : names) {
      ASSERT_TRUE(kKnownNames.count(name) > 0) << name << " after kill " << kills;
    }
    ASSERT_TRUE(names.count("edit.film") && names.count("added.film"))
        << "a card rewritten in place went missing after kill " << kills;
    ExpectOneVersion(films, "edit.film", "Edit", kills);
    ExpectOneVersion(films, "added.film", "Added", kills);
    ASSERT_EQ(test::ReadFile(films / "still.film"), still);
    ASSERT_EQ(test::ReadFile(films / "still.jpg"), kPoster);
    // The delete erases the card, then its poster; the add copies the poster
    // aside, writes the card, then renames the poster into place. So a card
    // is whole or absent, and its poster, always whole, may stay without it
    // only as a kill between the delete's two steps leaves it.
    if (names.count("gone.film")) {
      ++gonePresent;
      ExpectOneVersion(films, "gone.film", "Gone", kills);
    } else {
      ++goneAbsent;
    }
    for (const char* poster : {"added.jpg", "gone.jpg"}) {
      if (names.count(poster)) {
        ExpectWholePoster(films, poster, kills);
      }
    }
  });
  if (HasFailure()) {
    return;
  }
  EXPECT_GE(kills, plan.minKills) << "too few kills to mean anything";
  EXPECT_GT(goneAbsent, 0) << "no kill found the deleted card gone";
  EXPECT_GT(gonePresent, 0) << "no kill found the deleted card back";

  // A kill in a write may leave the temporary file; the next save drops it
  // before writing its own, and renames that one away.
  if (!test::Exists(films / "OlunAdd.$$$")) {
    test::WriteFile(films / "OlunAdd.$$$", "cut");
  }
  Catalogue catalogue;
  catalogue.SetFilmPath(films.path());
  catalogue.Load();
  catalogue.EditCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf("Edit")), "edit.film",
                     Version("Edit", true));
  catalogue.AddCard(Version("Added", true), films / "added.film", sources / "poster.jpg");
  // The last kill may have fallen between an add's card and its poster copy:
  // the card is back without its whole poster, which a new add writes again.
  if (catalogue.FirstEntryOf("Gone") < 0 || test::ReadFile(films / "gone.jpg") != kPoster) {
    catalogue.AddCard(Version("Gone", true), films / "gone.film", sources / "poster.jpg");
  }
  EXPECT_EQ(test::Names(films.path()), kKnownNames);
  EXPECT_EQ(test::ReadFile(films / "added.jpg"), kPoster);
  EXPECT_EQ(test::ReadFile(films / "gone.jpg"), kPoster);
  std::cout << kills << " kills, " << tempLeft << " left the temporary file, " << goneAbsent
            << " found the deleted card gone\n";
}

// Two pictures a lookup may put in place of a card's poster, several
// copy buffers long each, so that a kill can fall inside a copy.
std::string Picture(char fill) { return std::string(40000, fill); }

[[noreturn]] void ReplacePosters(const std::string& films, const std::string& sources, int ready) {
  WithCatalogue(films, [&](Catalogue& catalogue) {
    if (write(ready, "r", 1) != 1) {
      _exit(4);
    }
    for (;;) {
      const bool fresh = !Fresh(films + "edit.film");
      catalogue.EditCardAndPoster(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf("Edit")),
                                  "edit.film", Version("Edit", fresh),
                                  sources + (fresh ? "new.jpg" : "old.jpg"));
    }
  });
}

// A poster replaced through the catalogue is renamed into place: a kill
// leaves the old picture or the new one, never a cut one.
TEST(CrashConsistency, ReplacedPosterIsWholeAfterSigkill) {
  test::TempDir films, sources;
  test::WriteFile(sources / "old.jpg", Picture('o'));
  test::WriteFile(sources / "new.jpg", Picture('n'));
  test::WriteFile(films / "edit.film", test::CardText(Version("Edit", false)));
  test::WriteFile(films / "edit.jpg", Picture('o'));

  std::set<std::string> seen;
  const test::KillPlan plan{.seed = 20261217,
                            .maxPauseMicroseconds = 20000,
                            .maxKills = 150,
                            .minKills = 30,
                            .budget = std::chrono::seconds(20),
                            // A slow start (sanitizers, a loaded machine) must
                            // not take every pause, or no kill falls in a change.
                            .waitUntilReady = true};
  const auto replace = [&](int ready) { ReplacePosters(films.path(), sources.path(), ready); };
  const int kills = test::KillAtRandom(plan, replace, [&](int kills) {
    const std::string poster = test::ReadFile(films / "edit.jpg");
    ASSERT_TRUE(poster == Picture('o') || poster == Picture('n'))
        << "the poster is cut (" << poster.size() << " bytes) after kill " << kills;
    ExpectOneVersion(films, "edit.film", "Edit", kills);
    seen.insert(poster.substr(0, 1));
    std::set<std::string> names = test::Names(films.path());
    names.erase("OlunAdd.$$$");
    names.erase("OlunAff.$$$");
    ASSERT_EQ(names, (std::set<std::string>{"edit.film", "edit.jpg"})) << "after kill " << kills;
  });
  if (HasFailure()) {
    return;
  }
  EXPECT_GE(kills, plan.minKills) << "too few kills to mean anything";
  EXPECT_EQ(seen.size(), 2u) << "no kill found the poster replaced";
}

}  // namespace
