// The catalogue without any window: what it lists and counts, what each
// change writes, and what it tells its views.

#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "cards/file/op_film.h"
#include "cards/folder/film_dir.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "tests/support/files.h"

namespace {

Card::Lines Lines(const std::string& title, const std::string& year = "1979") {
  return {title, "Ridley Scott", year, "USA", "SF", "117 min", "Sigourney Weaver", "Nostromo."};
}

void WriteLines(const std::string& path, const Card::Lines& lines) {
  test::WriteFile(path, test::CardText(lines));
}

// The live titles in the order the entries came.
std::vector<std::string> ListedTitles(const Catalogue& catalogue) {
  std::vector<std::string> titles;
  for (const Catalogue::EntryId id : catalogue.Entries()) {
    titles.push_back(catalogue.Title(id));
  }
  return titles;
}

// What the views were told, in order: "+title", "-title", "reset", "folder".
class Told {
 public:
  explicit Told(Catalogue& catalogue) {
    QObject::connect(&catalogue, &Catalogue::Reset, &context_,
                     [this] { events.push_back("reset"); });
    QObject::connect(&catalogue, &Catalogue::FolderChanged, &context_,
                     [this] { events.push_back("folder"); });
    QObject::connect(
        &catalogue, &Catalogue::EntryAdded, &context_,
        [this, &catalogue](Catalogue::EntryId id) { events.push_back("+" + catalogue.Title(id)); });
    QObject::connect(
        &catalogue, &Catalogue::EntryRemoving, &context_,
        [this, &catalogue](Catalogue::EntryId id) { events.push_back("-" + catalogue.Title(id)); });
  }
  std::vector<std::string> events;

 private:
  QObject context_;
};

}  // namespace

class TestCatalogue : public QObject {
  Q_OBJECT

 private slots:
  void loadListsCountsAndFindsEachTitle() {
    test::TempDir films;
    test::WriteCard(films / "b.film", {"Brazil"});
    test::WriteCard(films / "a.film", {"Alien"});
    test::WriteCard(films / "a2.FILM", {"Alien"});
    test::WriteFile(films / "notes.txt", "not a card");

    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    Told told(catalogue);
    catalogue.Load();

    // Listing order: a, a2, b.
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Alien", "Alien", "Brazil"}));
    QCOMPARE(catalogue.FilmCount(), 3);
    QCOMPARE(told.events, (std::vector<std::string>{"reset", "reset"}));
    QCOMPARE(catalogue.FindFilmByTitle("Alien"), std::string("a.film"));
    QCOMPARE(catalogue.FindFilmByTitle("Brazil"), std::string("b.film"));
    QCOMPARE(catalogue.FindFilmByTitle("Zardoz"), std::string());
  }

  void addWritesTheCardAndTellsTheViews() {
    test::TempDir films, elsewhere;
    test::WriteCard(films / "b.film", {"Brazil"});
    test::WriteFile(elsewhere / "poster.jpg", "jpeg bytes");
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    const Catalogue::Added added =
        catalogue.AddCard(Lines("Alien"), films / "alien.film", elsewhere / "poster.jpg");

    QCOMPARE(catalogue.Title(added.entry), std::string("Alien"));
    QVERIFY(!added.replacedListed);
    QCOMPARE(catalogue.FilmCount(), 2);
    QCOMPARE(told.events, (std::vector<std::string>{"+Alien"}));
    QCOMPARE(test::ReadFile(films / "alien.film"), test::CardText(Lines("Alien")));
    QCOMPARE(test::ReadFile(films / "alien.jpg"), std::string("jpeg bytes"));
    QCOMPARE(catalogue.FindFilmByTitle("Alien"), std::string("alien.film"));
  }

  // A card of that name spelt in other capitals is the one replaced: its
  // entry goes, the count stays.
  void addOverACardReplacesItsEntry() {
    test::TempDir films;
    test::WriteCard(films / "ALIEN.FILM", {"Old Alien"});
    test::WriteCard(films / "b.film", {"Brazil"});
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    const Catalogue::Added added = catalogue.AddCard(Lines("Alien"), films / "alien.film", "");

    QVERIFY(added.saved.replaced);
    QVERIFY(added.replacedListed);
    QCOMPARE(told.events, (std::vector<std::string>{"-Old Alien", "+Alien"}));
    QCOMPARE(catalogue.FilmCount(), 2);
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Brazil", "Alien"}));
    QCOMPARE(catalogue.FindFilmByTitle("Old Alien"), std::string());
    QCOMPARE(test::Names(films.path()), (std::set<std::string>{"ALIEN.FILM", "b.film"}));
  }

  void failedAddChangesNothing() {
    test::TempDir films;
    test::WriteCard(films / "b.film", {"Brazil"});
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    // The poster's place holds a FIFO, which no copy may write into:
    // nothing is written.
    QCOMPARE(mkfifo((films / "alien.jpg").c_str(), 0600), 0);
    test::WriteFile(films / "poster.jpeg", "jpeg");
    try {
      catalogue.AddCard(Lines("Alien"), films / "alien.film", films / "poster.jpeg");
      QFAIL("the add did not fail");
    } catch (const Op_Film::InOutError& e) {
      QCOMPARE(e.code(), 5);
    }
    QVERIFY(told.events.empty());
    QCOMPARE(catalogue.FilmCount(), 1);
    QCOMPARE(test::Names(films.path()),
             (std::set<std::string>{"alien.jpg", "b.film", "poster.jpeg"}));
  }

  // The edited entry goes and comes back after its equals, under the title
  // the card now holds.
  void editRewritesTheCardAndMovesItsEntry() {
    test::TempDir films;
    test::WriteCard(films / "a.film", {"Alien"});
    test::WriteCard(films / "b.film", {"Brazil"});
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    const Catalogue::EntryId alien = catalogue.Entries()[0];
    const Catalogue::EntryId edited = catalogue.EditCard(alien, "a.film", Lines("Aliens", "1986"));

    QVERIFY(!catalogue.Alive(alien));
    QCOMPARE(catalogue.Title(edited), std::string("Aliens"));
    QCOMPARE(told.events, (std::vector<std::string>{"-Alien", "+Aliens"}));
    QCOMPARE(catalogue.FilmCount(), 2);
    QCOMPARE(test::ReadFile(films / "a.film"), test::CardText(Lines("Aliens", "1986")));
    QCOMPARE(catalogue.FindFilmByTitle("Aliens"), std::string("a.film"));
    QCOMPARE(catalogue.FindFilmByTitle("Alien"), std::string());
  }

  // A card deleted behind the program's back is not made again.
  void editOfAVanishedCardFailsAndKeepsTheEntry() {
    test::TempDir films;
    test::WriteCard(films / "a.film", {"Alien"});
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);
    unlink((films / "a.film").c_str());

    try {
      catalogue.EditCard(catalogue.Entries()[0], "a.film", Lines("Aliens"));
      QFAIL("the edit did not fail");
    } catch (const Op_Film::InOutError& e) {
      QCOMPARE(e.code(), 2);
    }
    QVERIFY(told.events.empty());
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Alien"}));
    QVERIFY(test::Names(films.path()).empty());
  }

  void deleteErasesCardAndPoster() {
    test::TempDir films;
    test::WriteCard(films / "a.film", {"Alien"});
    test::WriteFile(films / "a.jpg", "jpeg");
    test::WriteCard(films / "b.film", {"Brazil"});
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    catalogue.DeleteCard(catalogue.Entries()[0]);

    QCOMPARE(told.events, (std::vector<std::string>{"-Alien"}));
    QCOMPARE(catalogue.FilmCount(), 1);
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Brazil"}));
    QCOMPARE(test::Names(films.path()), (std::set<std::string>{"b.film"}));
  }

  // A read-only card is never erased, even by root.
  void refusedDeleteKeepsEverything() {
    test::TempDir films;
    test::WriteCard(films / "a.film", {"Alien"});
    chmod((films / "a.film").c_str(), 0444);
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    try {
      catalogue.DeleteCard(catalogue.Entries()[0]);
      QFAIL("the delete did not fail");
    } catch (const Op_Film::InOutError& e) {
      QCOMPARE(e.code(), 5);
    }
    QVERIFY(told.events.empty());
    QCOMPARE(catalogue.FilmCount(), 1);
    QVERIFY(test::Exists(films / "a.film"));
  }

  void changeOfFolderGivesBackWhatWasRead() {
    test::TempDir first, second;
    WriteLines(first / "a.film", Lines("Alien"));
    WriteLines(second / "z.film", Lines("Zardoz"));
    Catalogue catalogue;
    catalogue.SetFilmPath(first.path());
    catalogue.Load();
    ReadAll(catalogue);
    QCOMPARE(catalogue.Search().Index().Size(), std::size_t{1});
    Told told(catalogue);
    QSignalSpy cleared(&catalogue.Search(), &CatalogueSearch::Cleared);

    catalogue.ChangeFolder(second.path());

    QCOMPARE(catalogue.FilmPath(), second.path());
    QCOMPARE(told.events, (std::vector<std::string>{"folder", "reset", "reset"}));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(catalogue.Search().Index().Size(), std::size_t{0});
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Zardoz"}));
  }

  // Once read, the search follows the catalogue's own changes without
  // reading the folder again.
  void searchFollowsTheCatalogueChanges() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil", "1985"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    ReadAll(catalogue);
    CatalogueSearch& search = catalogue.Search();
    const auto found = [&search](const std::string& word) {
      std::vector<std::string> files;
      for (const std::uint32_t id : search.Known({word}, FilmSearch::Field::All)) {
        files.push_back(search.RowOf(id).file);
      }
      std::sort(files.begin(), files.end());
      return files;
    };
    QCOMPARE(found("brazil"), (std::vector<std::string>{"b.film"}));

    catalogue.AddCard(Lines("Zardoz", "1974"), films / "z.film", "");
    QCOMPARE(found("zardoz"), (std::vector<std::string>{"z.film"}));
    QCOMPARE(found("1974"), (std::vector<std::string>{"z.film"}));

    const Catalogue::EntryId brazil = catalogue.Entries()[1];
    QCOMPARE(catalogue.Title(brazil), std::string("Brazil"));
    catalogue.EditCard(brazil, "b.film", Lines("Brazil", "1986"));
    QCOMPARE(found("1985"), std::vector<std::string>{});
    QCOMPARE(found("1986"), (std::vector<std::string>{"b.film"}));

    catalogue.DeleteCard(catalogue.Entries()[0]);
    QCOMPARE(found("alien"), std::vector<std::string>{});
    QCOMPARE(found("scott"), (std::vector<std::string>{"b.film", "z.film"}));
  }

  // The search's passes list the folder on their thread while this one adds,
  // edits and deletes cards and looks up the poster of the card shown: both
  // sides use the folder's listing (ThreadSanitizer's build runs this).
  void changesWhileAPassReadsTheFolder() {
    test::TempDir films;
    constexpr int kCards = 300;
    for (int i = 0; i < kCards; ++i) {
      const std::string number = std::to_string(1000 + i);
      WriteLines(films / ("f" + number + ".film"), Lines("Film " + number));
      if (i % 2 == 0) {
        test::WriteFile(films / ("F" + number + ".JPG"), "jpeg");
      }
    }
    test::TempDir elsewhere;
    test::WriteFile(elsewhere / "poster.jpg", "jpeg");
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    CatalogueSearch& search = catalogue.Search();
    QSignalSpy ended(&search, &CatalogueSearch::PassEnded);

    int passes = 0;
    int wrongPosters = 0;
    search.StartPass({"film"}, FilmSearch::Field::Titre);
    for (int round = 0; round < 150 || passes < 3; ++round) {
      QVERIFY2(round < 5000, "the passes never ended");
      const std::string added = "new" + std::to_string(round % 3) + ".film";
      const Catalogue::Added made =
          catalogue.AddCard(Lines("Zardoz " + std::to_string(round)), films / added,
                            round % 2 == 0 ? elsewhere / "poster.jpg" : std::string());
      const std::string shown = "f" + std::to_string(1000 + round % kCards) + ".film";
      const std::string poster = round % 2 == 0 ? films / ("F" + shown.substr(1, 4) + ".JPG") : "";
      wrongPosters += Catalogue::PosterOfCard(films / shown) != poster;
      catalogue.EditCard(made.entry, added, Lines("Zardoz", std::to_string(1900 + round)));
      if (round % 3 == 2) {
        catalogue.DeleteCard(catalogue.FirstEntryOf("Zardoz"));
      }
      QCoreApplication::processEvents();
      if (ended.count() > passes) {
        passes = static_cast<int>(ended.count());
        search.StartPass({"film"}, FilmSearch::Field::Titre);
      }
    }
    if (search.Reading()) {
      QVERIFY(ended.wait(10000));
    }
    for (const QList<QVariant>& end : ended) {
      QCOMPARE(end.at(1).toString(), QString());
    }
    QCOMPARE(wrongPosters, 0);
    QCOMPARE(catalogue.FilmCount(), static_cast<int>(catalogue.Entries().size()));
    QCOMPARE(FilmDir::ListCards(films.path()).size(), catalogue.Entries().size());
    QCOMPARE(search.Known({"film"}, FilmSearch::Field::Titre).size(), std::size_t{kCards});
  }

  // A pass that is stopped says nothing more; the next one finishes.
  void stoppedPassSaysNothing() {
    test::TempDir films;
    for (int i = 0; i < 200; ++i) {
      WriteLines(films / ("f" + std::to_string(i) + ".film"), Lines("Film " + std::to_string(i)));
    }
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    CatalogueSearch& search = catalogue.Search();
    QSignalSpy ended(&search, &CatalogueSearch::PassEnded);
    search.StartPass({"film"}, FilmSearch::Field::Titre);
    search.StopPass();
    QVERIFY(!search.Reading());
    QTest::qWait(50);
    QCOMPARE(ended.count(), 0);

    ReadAll(catalogue);
    QCOMPARE(search.Known({"film"}, FilmSearch::Field::Titre).size(), std::size_t{200});
  }

  // Other programs' changes reach the entries and the count without a
  // reload: a new card, a rewrite that changes the title, a rename, a
  // removal; a FIFO named like a card and other files are no cards.
  void followsOtherProgramsChanges() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    QVERIFY(catalogue.Following());
    Told told(catalogue);
    QSignalSpy outside(&catalogue, &Catalogue::OutsideChanges);

    WriteLines(films / "c.film", Lines("Casablanca"));
    QTRY_COMPARE_WITH_TIMEOUT(catalogue.FilmCount(), 3, 1000);
    QCOMPARE(told.events, (std::vector<std::string>{"+Casablanca"}));
    QCOMPARE(catalogue.FindFilmByTitle("Casablanca"), std::string("c.film"));

    told.events.clear();
    test::WriteFile(films / "a.film", test::CardText(Lines("Aliens")));  // truncated and rewritten
    QTRY_COMPARE_WITH_TIMEOUT(told.events, (std::vector<std::string>{"-Alien", "+Aliens"}), 1000);
    QCOMPARE(catalogue.FilmCount(), 3);

    told.events.clear();
    QCOMPARE(rename((films / "b.film").c_str(), (films / "z.FILM").c_str()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(told.events, (std::vector<std::string>{"-Brazil", "+Brazil"}), 1000);
    QCOMPARE(catalogue.FindFilmByTitle("Brazil"), std::string("z.FILM"));
    QCOMPARE(catalogue.FilmCount(), 3);

    told.events.clear();
    unlink((films / "c.film").c_str());
    QCOMPARE(mkfifo((films / "fifo.film").c_str(), 0600), 0);
    test::WriteFile(films / "notes.txt", "no card");
    QTRY_COMPARE_WITH_TIMEOUT(told.events, (std::vector<std::string>{"-Casablanca"}), 1000);
    QCOMPARE(catalogue.FilmCount(), 2);
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Aliens", "Brazil"}));
    QVERIFY(outside.count() >= 4);
  }

  // The program's own changes are not taken for another program's.
  void ownChangesAreNotOutsideChanges() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    QSignalSpy outside(&catalogue, &Catalogue::OutsideChanges);
    Told told(catalogue);

    catalogue.AddCard(Lines("Brazil"), films / "b.film", "");
    catalogue.EditCard(catalogue.Entries()[0], "a.film", Lines("Aliens"));
    catalogue.DeleteCard(catalogue.Entries()[0]);
    QTest::qWait(600);
    QCOMPARE(outside.count(), 0);
    QCOMPARE(told.events, (std::vector<std::string>{"+Brazil", "-Alien", "+Aliens", "-Brazil"}));
    QCOMPARE(catalogue.FilmCount(), 1);
  }

  // A sync tool's burst: every card counted once, in a few batches.
  void burstOfChangesCountsEveryCard() {
    test::TempDir films;
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    QSignalSpy outside(&catalogue, &Catalogue::OutsideChanges);
    QSignalSpy resorted(&catalogue, &Catalogue::Resorted);
    for (int i = 0; i < 3000; ++i) {
      WriteLines(films / ("f" + std::to_string(i) + ".film"), Lines("Film " + std::to_string(i)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(catalogue.FilmCount(), 3000, 5000);
    QCOMPARE(catalogue.Entries().size(), std::size_t{3000});
    QVERIFY(outside.count() < 50);
    // Placed by one sort rather than row by row.
    QVERIFY(resorted.count() >= 1);
  }

 private:
  // Runs one whole reading pass of the search and waits for its end.
  static void ReadAll(Catalogue& catalogue) {
    QSignalSpy ended(&catalogue.Search(), &CatalogueSearch::PassEnded);
    catalogue.Search().StartPass({"x"}, FilmSearch::Field::All);
    QVERIFY(ended.wait(10000));
    QVERIFY(!catalogue.Search().Reading());
  }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
