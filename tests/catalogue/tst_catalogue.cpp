// The catalogue without any window: what it lists and counts, what each
// change writes, and what it tells its views.

#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "cards/file/op_film.h"
#include "cards/folder/film_dir.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "catalogue/same_film.h"
#include "tests/support/files.h"

namespace {

// Title and year are the parts that tell cards apart. The director is the same in each card built
// here, so a search for "scott" finds them all, while a year such as "1986" picks out a single
// edit.
Card::Lines Lines(const std::string& title, const std::string& year = "1979") {
  return {title, "Ridley Scott", year, "USA", "SF", "117 min", "Sigourney Weaver", "Nostromo."};
}

// Writes straight to the disk, past the catalogue. Under a loaded catalogue this counts as another
// program's change and is seen only once the event loop has run.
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

// The live titles, sorted.
std::vector<std::string> SortedTitles(const Catalogue& catalogue) {
  std::vector<std::string> titles = ListedTitles(catalogue);
  std::sort(titles.begin(), titles.end());
  return titles;
}

// Whether the catalogue lists every card of its folder once, under the title
// the card holds, and counts them; `why` says what differs.
bool MatchesItsFolder(const Catalogue& catalogue, std::string& why) {
  std::vector<std::string> onDisk;
  // `why` is set only on a mismatch, so after a success it can still hold the reason from an
  // earlier call.
  for (const std::string& file : FilmDir::ListCards(catalogue.FilmPath())) {
    onDisk.push_back(Op_Film::ReadFilmLine(catalogue.CardPath(file), 1));
    // Checked by file name because two cards may hold the same title, and comparing titles alone
    // could not tell which of them lost its entry.
    if (!catalogue.Lists(file)) {
      why = file + " is not listed";
      return false;
    }
  }
  // The folder's order and the entries' order differ after an add or an edit, so both sides are
  // sorted. An entry left over from a vanished card shows here as one title too many.
  std::sort(onDisk.begin(), onDisk.end());
  if (SortedTitles(catalogue) != onDisk) {
    why = "the titles differ from the cards'";
    return false;
  }
  // FilmCount() is compared on its own, so a count that drifted from the entries is caught even
  // when the titles agree.
  if (catalogue.FilmCount() != static_cast<int>(onDisk.size())) {
    why = "the count is " + std::to_string(catalogue.FilmCount());
    return false;
  }
  return true;
}

// Root reads every folder whatever its mode: for its lifetime this thread,
// and the threads it starts, lose the capabilities that pass over modes.
class ModesHold {
 public:
  ModesHold() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) != 0) {
      return;
    }
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~ModesHold() {
    if (lowered_) {
      syscall(SYS_capset, &header_, saved_);
    }
  }
  ModesHold(const ModesHold&) = delete;
  ModesHold& operator=(const ModesHold&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

// What the views were told, in order: "+title", "-title", "~title" (an
// entry kept through a change of its card), "reset", "folder".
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
    QObject::connect(
        &catalogue, &Catalogue::EntryChanged, &context_,
        [this, &catalogue](Catalogue::EntryId id) { events.push_back("~" + catalogue.Title(id)); });
  }
  std::vector<std::string> events;

 private:
  QObject context_;
};

// "Came x.film", "Rewritten|Retitled b.film outside": what CardsChanged told.
class Heard {
 public:
  explicit Heard(Catalogue& catalogue) {
    QObject::connect(&catalogue, &Catalogue::CardsChanged, &context_,
                     [this](const std::vector<Catalogue::CardChange>& changes) {
                       for (const Catalogue::CardChange& change : changes) {
                         all.push_back(change);
                         said.push_back(Describe(change));
                       }
                     });
  }
  static QString Describe(const Catalogue::CardChange& change) {
    QStringList what;
    const std::pair<Catalogue::Change, const char*> names[] = {{Catalogue::Came, "Came"},
                                                               {Catalogue::Went, "Went"},
                                                               {Catalogue::Rewritten, "Rewritten"},
                                                               {Catalogue::Retitled, "Retitled"},
                                                               {Catalogue::NewPoster, "NewPoster"}};
    for (const auto& [flag, name] : names) {
      if (change.what & flag) {
        what << name;
      }
    }
    return what.join('|') + " " + QString::fromStdString(change.file) +
           (change.outside ? " outside" : "");
  }
  QStringList said;
  std::vector<Catalogue::CardChange> all;

 private:
  QObject context_;
};

// The card files the search index holds, sorted.
std::vector<std::string> IndexedFiles(Catalogue& catalogue) {
  return catalogue.Search().Visit([](const FilmSearch::Index& index) {
    std::vector<std::string> files = index.Files();
    std::sort(files.begin(), files.end());
    return files;
  });
}

std::vector<std::string> CardsOnDisk(const std::string& folder) {
  std::vector<std::string> files = FilmDir::ListCards(folder);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

class TestCatalogue : public QObject {
  Q_OBJECT

 private slots:
  void loadListsCountsAndFindsEachTitle() {
    test::TempDir films;
    test::WriteCard(films / "b.film", {"Brazil"});
    test::WriteCard(films / "a.film", {"Alien"});
    // Covers two cases at once: an ending in capitals still makes a card, and two cards may hold
    // the same title.
    test::WriteCard(films / "a2.FILM", {"Alien"});
    test::WriteFile(films / "notes.txt", "not a card");

    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    Told told(catalogue);
    catalogue.Load();

    // Listing order: a, a2, b.
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Alien", "Alien", "Brazil"}));
    QCOMPARE(catalogue.FilmCount(), 3);
    // One load resets the views twice, and the loaded entries are not announced one by one, so no
    // "+title" appears.
    QCOMPARE(told.events, (std::vector<std::string>{"reset", "reset"}));
    // Both a.film and a2.FILM hold this title. The first in listing order is the answer.
    QCOMPARE(catalogue.FindFilmByTitle("Alien"), std::string("a.film"));
    QCOMPARE(catalogue.FindFilmByTitle("Brazil"), std::string("b.film"));
    // A title that no card holds gives an empty string, not an exception.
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
    // The copied poster takes the card's name: poster.jpg beside alien.film becomes alien.jpg.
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
    // The replacement is a new entry at the end. ALIEN.FILM was listed before b.film at the load,
    // yet "Alien" now follows "Brazil".
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Brazil", "Alien"}));
    QCOMPARE(catalogue.FindFilmByTitle("Old Alien"), std::string());
    // The file keeps the spelling it had on disk. A second file alien.film beside ALIEN.FILM would
    // mean the old card was missed.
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
      // The poster cannot be placed, and the card must not be left behind without it, so the whole
      // add has to fail before alien.film appears.
      catalogue.AddCard(Lines("Alien"), films / "alien.film", films / "poster.jpeg");
      QFAIL("the add did not fail");
    } catch (const Op_Film::InOutError& e) {
      QCOMPARE(e.code(), 5);
    }
    QVERIFY(told.events.empty());
    QCOMPARE(catalogue.FilmCount(), 1);
    // alien.jpg in this list is the FIFO itself, still in its place. There is no alien.film.
    QCOMPARE(test::Names(films.path()),
             (std::set<std::string>{"alien.jpg", "b.film", "poster.jpeg"}));
  }

  // The edited card keeps its entry, under the title the card now holds.
  void editRewritesTheCardAndKeepsItsEntry() {
    test::TempDir films;
    test::WriteCard(films / "a.film", {"Alien"});
    test::WriteCard(films / "b.film", {"Brazil"});
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    Told told(catalogue);

    const Catalogue::EntryId alien = catalogue.Entries()[0];
    const Catalogue::EntryId edited = catalogue.EditCard(alien, "a.film", Lines("Aliens", "1986"));

    QCOMPARE(edited, alien);
    QCOMPARE(catalogue.Title(edited), std::string("Aliens"));
    QCOMPARE(catalogue.FileOf(edited), std::string("a.film"));
    QCOMPARE(told.events, (std::vector<std::string>{"~Aliens"}));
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
    // No event loop runs between this and the edit, so the entry is still listed and the edit
    // itself has to find out that the file is gone.
    unlink((films / "a.film").c_str());

    try {
      catalogue.EditCard(catalogue.Entries()[0], "a.film", Lines("Aliens"));
      QFAIL("the edit did not fail");
    } catch (const Op_Film::InOutError& e) {
      QCOMPARE(e.code(), 2);
    }
    QVERIFY(told.events.empty());
    QCOMPARE(ListedTitles(catalogue), (std::vector<std::string>{"Alien"}));
    // The folder stays empty: writing the new lines must not create a.film afresh.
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

    // a.film is listed first, so entry 0 is "Alien".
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
    // On Linux, removing a file depends on the rights of its folder and not on the file's own
    // mode, so a plain unlink would succeed here. The refusal has to come from a check of the
    // mode.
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
    // Fills the search index first, so that there is something to give back when the folder
    // changes.
    ReadAll(catalogue);
    QCOMPARE(catalogue.Search().Index().Size(), std::size_t{1});
    Told told(catalogue);
    QSignalSpy cleared(&catalogue.Search(), &CatalogueSearch::Cleared);

    catalogue.ChangeFolder(second.path());

    QCOMPARE(catalogue.FilmPath(), second.path());
    // The views learn of the new folder before its entries arrive. The two resets are those of a
    // load, so ChangeFolder needs no separate Load() after it.
    QCOMPARE(told.events, (std::vector<std::string>{"folder", "reset", "reset"}));
    // The search is cleared once, although the views are reset twice.
    QCOMPARE(cleared.count(), 1);
    // The new folder is listed but not yet read: its card enters the index only with a later pass.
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
      // Known() answers from what is already in the index and starts no pass, so a change is found
      // here only if the catalogue handed it to the search itself. The files are sorted below
      // because the order of the ids is not what these checks are about.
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

    // The added card came last, so the entries are Alien, Brazil, Zardoz and index 1 is Brazil.
    const Catalogue::EntryId brazil = catalogue.Entries()[1];
    QCOMPARE(catalogue.Title(brazil), std::string("Brazil"));
    catalogue.EditCard(brazil, "b.film", Lines("Brazil", "1986"));
    // The words of the old card must leave the index. If the edit only added the new ones, b.film
    // would still answer to 1985.
    QCOMPARE(found("1985"), std::vector<std::string>{});
    QCOMPARE(found("1986"), (std::vector<std::string>{"b.film"}));

    // The edit moved Brazil to the end, which leaves Alien at index 0.
    catalogue.DeleteCard(catalogue.Entries()[0]);
    QCOMPARE(found("alien"), std::vector<std::string>{});
    // Every card here shares the director. b.film appearing once shows that its edit left no
    // second row behind.
    QCOMPARE(found("scott"), (std::vector<std::string>{"b.film", "z.film"}));
  }

  // The search's passes list the folder on their thread while this one adds,
  // edits and deletes cards and looks up the poster of the card shown: both
  // sides use the folder's listing (ThreadSanitizer's build runs this).
  void changesWhileAPassReadsTheFolder() {
    test::TempDir films;
    constexpr int kCards = 300;
    for (int i = 0; i < kCards; ++i) {
      // Counting from 1000 keeps each number at four digits, which the substr(1, 4) below relies
      // on.
      const std::string number = std::to_string(1000 + i);
      WriteLines(films / ("f" + number + ".film"), Lines("Film " + number));
      if (i % 2 == 0) {
        // Cards with an even number get a poster whose name differs from the card's in letter
        // case, so the lookup cannot just swap the ending and has to go through the folder's
        // listing.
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
    // Runs at least 150 rounds and until three passes have ended, so that changes and readings
    // really overlap on slow and fast machines alike. The cap of 5000 rounds stops a pass that
    // never ends from hanging the test.
    for (int round = 0; round < 150 || passes < 3; ++round) {
      QVERIFY2(round < 5000, "the passes never ended");
      // Three names in turn, with one card deleted in every third round. From then on two cards
      // are left over, so of the next three adds one makes a new card and two replace an existing
      // one.
      const std::string added = "new" + std::to_string(round % 3) + ".film";
      const Catalogue::Added made =
          catalogue.AddCard(Lines("Zardoz " + std::to_string(round)), films / added,
                            round % 2 == 0 ? elsewhere / "poster.jpg" : std::string());
      const std::string shown = "f" + std::to_string(1000 + round % kCards) + ".film";
      // kCards is even, so the card's number is even exactly when the round is. Round 2 shows
      // f1002.film and expects F1002.JPG; round 301 shows f1001.film, which has no poster, and
      // expects an empty path.
      const std::string poster = round % 2 == 0 ? films / ("F" + shown.substr(1, 4) + ".JPG") : "";
      wrongPosters += Catalogue::PosterOfCard(films / shown) != poster;
      // The id from the add is used at once, before any event is processed. The edit ends that id,
      // which is why the delete below looks its entry up by title.
      catalogue.EditCard(made.entry, added, Lines("Zardoz", std::to_string(1900 + round)));
      if (round % 3 == 2) {
        catalogue.DeleteCard(catalogue.FirstEntryOf("Zardoz"));
      }
      // Delivers the end of a pass and the folder's events to this thread. Without it `ended`
      // would never grow and no further pass would start.
      QCoreApplication::processEvents();
      if (ended.count() > passes) {
        passes = static_cast<int>(ended.count());
        search.StartPass({"film"}, FilmSearch::Field::Titre);
      }
    }
    // The loop may leave with a freshly started pass still running. It has to end before its
    // results are compared.
    if (search.Reading()) {
      QVERIFY(ended.wait(10000));
    }
    for (const QList<QVariant>& end : ended) {
      QCOMPARE(end.at(1).toString(), QString());
    }
    QCOMPARE(wrongPosters, 0);
    QCOMPARE(catalogue.FilmCount(), static_cast<int>(catalogue.Entries().size()));
    QCOMPARE(FilmDir::ListCards(films.path()).size(), catalogue.Entries().size());
    // The added cards are called "Zardoz", so a title search for "film" must find just the 300
    // cards written at the start, however many rounds were run.
    QCOMPARE(search.Known({"film"}, FilmSearch::Field::Titre).size(), std::size_t{kCards});
  }

  // What this program writes while a pass reads the folder is in the index
  // as written once the pass is stopped: a pass that read a card before it
  // was rewritten or removed, or listed the folder before a card came, puts
  // back nothing older. (The search dialog stops the pass and searches the
  // index again at every change it hears.)
  void programsWritesDuringAPassStayInTheIndex() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    ReadAll(catalogue);
    CatalogueSearch& search = catalogue.Search();
    constexpr int kCards = 1500;
    for (int round = 0; round < 3; ++round) {
      const auto name = [round](const char* kind, int i) {
        return kind + std::to_string(round) + "_" + std::to_string(10000 + i) + ".film";
      };
      // Cards another program wrote, for the pass to read (no event runs
      // here, so the catalogue does not hear of them before it).
      for (int i = 0; i < kCards; ++i) {
        WriteLines(films / name("n", i), Lines("Neuf", "2000"));
      }
      std::vector<std::string> written;
      search.StartPass({"neuf"}, FilmSearch::Field::Titre);
      // Meanwhile this program rewrites them in the order the pass reads
      // them, removes some and adds its own, as its card dialogs do.
      for (int i = 0; i < kCards; ++i) {
        if (i % 5 == 4) {
          QVERIFY(unlink((films / name("n", i)).c_str()) == 0);
        } else {
          WriteLines(films / name("n", i), Lines("Neuf", "2100"));
        }
        search.CardWritten(name("n", i));
        written.push_back(name("n", i));
        if (i % 10 == 0) {
          WriteLines(films / name("p", i), Lines("Propre", "2200"));
          search.CardWritten(name("p", i));
          written.push_back(name("p", i));
        }
      }
      search.StopPass();
      const std::vector<std::string> wrong = search.Visit([&](const FilmSearch::Index& index) {
        std::vector<std::string> wrong;
        for (const std::string& file : written) {
          const std::string path = films / file;
          const std::int64_t id = index.Find(file);
          if (!test::Exists(path)) {
            if (id >= 0) {
              wrong.push_back(file + " removed but indexed");
            }
          } else if (id < 0) {
            wrong.push_back(file + " not indexed");
          } else if (index.Show(static_cast<std::uint32_t>(id)).year !=
                     Op_Film::ReadFilmLine(path, 3)) {
            wrong.push_back(file + " indexed as " +
                            std::string(index.Show(static_cast<std::uint32_t>(id)).year));
          }
        }
        return wrong;
      });
      if (!wrong.empty()) {
        QFAIL(qPrintable(QString::fromStdString("round " + std::to_string(round) + ": " +
                                                wrong.front() + " (" +
                                                std::to_string(wrong.size()) + " wrong)")));
      }
    }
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
    // Runs the event loop for a moment, so that an end already queued by the reading thread would
    // be delivered and counted here.
    QTest::qWait(50);
    QCOMPARE(ended.count(), 0);

    ReadAll(catalogue);
    // The cut-off pass must leave no gaps and no doubles: the next one still ends with all 200
    // cards.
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
    QTRY_COMPARE_WITH_TIMEOUT(told.events, (std::vector<std::string>{"~Aliens"}), 1000);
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
    catalogue.DeleteCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf("Brazil")));
    QTest::qWait(600);
    QCOMPARE(outside.count(), 0);
    QCOMPARE(told.events, (std::vector<std::string>{"+Brazil", "~Aliens", "-Brazil"}));
    QCOMPARE(catalogue.FilmCount(), 1);
  }

  // Every way a card's entry changes, by this program and by others, in
  // turn: afterwards each card of the folder has its entry under the title
  // it holds, and the cards gone have none. The folder starts with a.film
  // and a2.FILM ("Alien", equal titles) and b.film ("Brazil").
  void changesKeepEachCardsEntry_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("titles");    // sorted
    QTest::addColumn<QStringList>("unlisted");  // files without an entry
    // Adds "Batch<from>" up to but not including "Batch<to>", so batch({}, 6, 7) is just "Batch6".
    // The list comes by value, so the caller's stays as it was.
    const auto batch = [](QStringList titles, int from, int to) {
      for (int i = from; i < to; ++i) {
        titles << QString("Batch%1").arg(i);
      }
      titles.sort();
      return titles;
    };
    QTest::newRow("add then delete")
        << QStringList{"add x.film Xanadu", "delete Xanadu"}
        << QStringList{"Alien", "Alien", "Brazil"} << QStringList{"x.film"};
    QTest::newRow("delete a loaded card then add it back")
        << QStringList{"delete Brazil", "add b.film Brazil2"}
        << QStringList{"Alien", "Alien", "Brazil2"} << QStringList{};
    QTest::newRow("delete a loaded card, another program writes it back")
        << QStringList{"delete Brazil", "write b.film Brazil3"}
        << QStringList{"Alien", "Alien", "Brazil3"} << QStringList{};
    QTest::newRow("another program renames a loaded card")
        << QStringList{"rename b.film z.FILM"} << QStringList{"Alien", "Alien", "Brazil"}
        << QStringList{"b.film"};
    // Lists() takes names letter for letter: after this rename B.film has the entry and b.film has
    // none, although an add treats the two spellings as the same card.
    QTest::newRow("another program changes only the letter case of a card's name")
        << QStringList{"rename b.film B.film", "edit B.film Brazil5"}
        << QStringList{"Alien", "Alien", "Brazil5"} << QStringList{"b.film"};
    QTest::newRow("another program renames a loaded card to a name listed first")
        << QStringList{"rename b.film 0.film", "edit 0.film Brazil4"}
        << QStringList{"Alien", "Alien", "Brazil4"} << QStringList{"b.film"};
    QTest::newRow("another program renames a card added here")
        << QStringList{"add x.film Xanadu", "rename x.film y.film", "edit y.film Xanadu2"}
        << QStringList{"Alien", "Alien", "Brazil", "Xanadu2"} << QStringList{"x.film"};
    QTest::newRow("equal titles: the delete takes the first card")
        << QStringList{"delete Alien", "edit a2.FILM Aliens"} << QStringList{"Aliens", "Brazil"}
        << QStringList{"a.film"};
    // The step finds its entry by title and may pass that of a.film together with the name
    // a2.FILM. The named file has to decide, or a.film would lose its entry and the delete would
    // find no "Alien".
    QTest::newRow("equal titles: the edit takes its own card")
        << QStringList{"edit a2.FILM Aliens", "delete Alien"} << QStringList{"Aliens", "Brazil"}
        << QStringList{"a.film"};
    QTest::newRow("edit, then another program rewrites the card")
        << QStringList{"edit b.film Brazil2", "write b.film Brazil333", "edit b.film Brazil4"}
        << QStringList{"Alien", "Alien", "Brazil4"} << QStringList{};
    QTest::newRow("another program removes a card added here")
        << QStringList{"add x.film Xanadu", "remove x.film", "add x.film Xanadu2"}
        << QStringList{"Alien", "Alien", "Brazil", "Xanadu2"} << QStringList{};
    QTest::newRow("another program removes a loaded card, then writes it again")
        << QStringList{"remove a.film", "write a.film Alien5"}
        << QStringList{"Alien", "Alien5", "Brazil"} << QStringList{};
    // After the reload x.film is a loaded card like any other, and b.film, deleted before it, must
    // not come back.
    QTest::newRow("a reload forgets the changes")
        << QStringList{"delete Brazil", "add x.film Xanadu", "reload", "remove a.film",
                       "edit x.film Xanadu2"}
        << QStringList{"Alien", "Xanadu2"} << QStringList{"a.film", "b.film"};
    // The files n0 to n39 hold Batch0 to Batch39. n5 is removed, Batch7 deleted and n9 renamed to
    // Batch99, which leaves 0 to 4, 6, 8 and 10 to 39 beside the two Aliens.
    QTest::newRow("a batch import of many cards")
        << QStringList{"batch 40", "remove n5.film", "delete Batch7", "edit n9.film Batch99",
                       "delete Brazil"}
        << batch({"Alien", "Alien", "Batch99"}, 10, 40) + batch({}, 0, 5) + batch({}, 6, 7) +
               batch({}, 8, 9)
        << QStringList{"n5.film", "n7.film", "b.film"};
  }

  void changesKeepEachCardsEntry() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, unlisted);
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "a2.FILM", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    std::string why;

    for (const QString& step : steps) {
      const QStringList word = step.split(' ');
      const std::string verb = word[0].toStdString();
      // value() gives an empty string where a step has fewer words, as in "reload" or "delete
      // Brazil". Steps are split at spaces, so the titles in them must be single words.
      const std::string one = word.value(1).toStdString();
      const std::string two = word.value(2).toStdString();
      if (verb == "add") {
        catalogue.AddCard(Lines(two), films / one, "");
      } else if (verb == "delete") {
        catalogue.DeleteCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf(one)));
      } else if (verb == "edit") {
        // The entry is looked up by the title the card holds on disk at this moment, so earlier
        // steps may have changed it.
        const std::string old = Op_Film::ReadFilmLine(films / one, 1);
        catalogue.EditCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf(old)), one,
                           Lines(two));
      } else if (verb == "reload") {
        catalogue.Load();
      } else if (verb == "batch") {
        catalogue.BeginBatch();
        for (int i = 0; i < word[1].toInt(); ++i) {
          catalogue.AddNewCard(Lines("Batch" + std::to_string(i)),
                               films / ("n" + std::to_string(i) + ".film"), "");
        }
        QCOMPARE(catalogue.EndBatch(), 0);
      } else {
        // Another program's change, followed a moment later.
        if (verb == "write") {
          WriteLines(films / one, Lines(two));
        } else if (verb == "remove") {
          QCOMPARE(unlink((films / one).c_str()), 0);
        } else if (verb == "rename") {
          QCOMPARE(rename((films / one).c_str(), (films / two).c_str()), 0);
        } else {
          QFAIL(qPrintable("unknown step: " + step));
        }
        // Checks every 20 ms for up to 2 seconds and goes on as soon as the catalogue has caught
        // up. Our own steps get no such wait: they must match at once.
        for (int waited = 0; waited < 2000 && !MatchesItsFolder(catalogue, why); waited += 20) {
          QTest::qWait(20);
        }
      }
      QVERIFY2(MatchesItsFolder(catalogue, why),
               qPrintable(step + ": " + QString::fromStdString(why)));
    }

    std::vector<std::string> expected;
    for (const QString& title : titles) {
      expected.push_back(title.toStdString());
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(SortedTitles(catalogue), expected);
    for (const QString& file : unlisted) {
      QVERIFY2(!catalogue.Lists(file.toStdString()), qPrintable(file));
    }
    // The program's own events change nothing once they come.
    QTest::qWait(300);
    QCOMPARE(SortedTitles(catalogue), expected);
    QVERIFY2(MatchesItsFolder(catalogue, why), why.c_str());
  }

  // Events the kernel dropped: every card known is read again, those of the
  // load and those changed since, and the folder is listed for new ones.
  void lostEventsReadEveryKnownCard() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil"));
    WriteLines(films / "c.film", Lines("Casablanca"));
    WriteLines(films / "d.film", Lines("Dune"));
    // Made before the watch below exists, so creating them takes no room in its queue.
    test::WriteFile(films / "p.txt", "");
    test::WriteFile(films / "q.txt", "");
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    // With the next two changes the catalogue knows cards of each kind: a and b loaded only, x
    // added, c edited, d deleted.
    catalogue.AddCard(Lines("Xanadu"), films / "x.film", "");
    catalogue.EditCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf("Casablanca")),
                       "c.film", Lines("Casablanca2"));
    catalogue.DeleteCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf("Dune")));
    QTest::qWait(400);  // the program's own events come and go

    // The kernel's queue filled with another file's events drops the next
    // ones; a watch of our own shows that it did.
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, films.path().c_str(), IN_ATTRIB | IN_DELETE) >= 0);
    const int most = std::stoi(test::ReadFile("/proc/sys/fs/inotify/max_queued_events"));
    // One change more than the queue can hold. The kernel merges an event with an equal one just
    // before it, so the changes alternate between two files. The mode switches every two steps, so
    // each file gets the other mode on its next turn.
    for (int i = 0; i <= most; ++i) {
      chmod((films / (i % 2 == 0 ? "p.txt" : "q.txt")).c_str(), i % 4 < 2 ? 0644 : 0600);
    }
    // From here on the queue is full, so these changes can be noticed only by reading the known
    // cards again and listing the folder.
    QCOMPARE(unlink((films / "a.film").c_str()), 0);  // loaded
    QCOMPARE(unlink((films / "x.film").c_str()), 0);  // added here
    QCOMPARE(unlink((films / "c.film").c_str()), 0);  // edited here
    WriteLines(films / "b.film", Lines("Brazil22"));
    WriteLines(films / "e.film", Lines("Eraserhead"));
    bool overflowed = false;
    // The records are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        overflowed = overflowed || (event->mask & IN_Q_OVERFLOW) != 0;
        // Records vary in length: the fixed part is followed by `len` bytes of name, padding
        // included.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    close(watch);
    // Had the queue held everything, the ordinary path would have followed the changes and the
    // checks below would prove nothing about lost events.
    QVERIFY(overflowed);

    std::string why;
    QTRY_VERIFY_WITH_TIMEOUT(MatchesItsFolder(catalogue, why), 5000);
    // Only b.film, rewritten, and e.film, new, are left. d.film was deleted earlier and must not
    // return with the second reading.
    QCOMPARE(SortedTitles(catalogue), (std::vector<std::string>{"Brazil22", "Eraserhead"}));
    for (const char* gone : {"a.film", "c.film", "d.film", "x.film"}) {
      QVERIFY2(!catalogue.Lists(gone), gone);
    }
  }

  // Each change, this program's or another's, comes once through
  // CardsChanged with its card and what became of it; the search index
  // follows it at once, and an entry whose card stays keeps its id. The
  // folder holds a.film "Alien" and b.film "Brazil" with b.jpg.
  void everyChangeComesThroughOneChannel_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("add") << "add x.film Xanadu" << QStringList{"Came|NewPoster x.film"};
    QTest::newRow("edit, same title") << "edit b.film Brazil" << QStringList{"Rewritten b.film"};
    QTest::newRow("edit, new title")
        << "edit b.film Brazil2" << QStringList{"Rewritten|Retitled b.film"};
    QTest::newRow("edit with a poster")
        << "edit-poster a.film Alien" << QStringList{"Rewritten|NewPoster a.film"};
    QTest::newRow("delete") << "delete Brazil" << QStringList{"Went b.film"};
    QTest::newRow("another program writes a card")
        << "write x.film Xanadu" << QStringList{"Came x.film outside"};
    QTest::newRow("another program rewrites a card")
        << "write b.film Brazil" << QStringList{"Rewritten b.film outside"};
    QTest::newRow("another program retitles a card")
        << "write b.film Brazil2" << QStringList{"Rewritten|Retitled b.film outside"};
    QTest::newRow("another program removes a card")
        << "remove b.film" << QStringList{"Went b.film outside"};
    QTest::newRow("another program renames a card")
        << "rename b.film z.film" << QStringList{"Went b.film outside", "Came z.film outside"};
    QTest::newRow("another program puts a poster")
        << "poster a.jpg" << QStringList{"NewPoster a.film outside"};
    QTest::newRow("another program puts a poster spelt otherwise")
        << "poster A.JPG" << QStringList{"NewPoster a.film outside"};
    QTest::newRow("another program replaces a poster")
        << "poster b.jpg" << QStringList{"NewPoster b.film outside"};
    QTest::newRow("another program removes a poster")
        << "remove b.jpg" << QStringList{"NewPoster b.film outside"};
    QTest::newRow("another program writes a file of no card")
        << "write notes.txt x" << QStringList{};
  }

  void everyChangeComesThroughOneChannel() {
    QFETCH(QString, step);
    QFETCH(QStringList, heard);
    test::TempDir films, elsewhere;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil"));
    test::WriteFile(films / "b.jpg", "old poster");
    test::WriteFile(elsewhere / "new.jpg", "new poster");
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    ReadAll(catalogue);
    const std::int64_t brazil = catalogue.EntryOfFile("b.film");
    const std::int64_t alien = catalogue.EntryOfFile("a.film");
    Heard channel(catalogue);

    const QStringList word = step.split(' ');
    const std::string verb = word[0].toStdString();
    const std::string one = word.value(1).toStdString();
    const std::string two = word.value(2).toStdString();
    if (verb == "add") {
      catalogue.AddCard(Lines(two), films / one, elsewhere / "new.jpg");
    } else if (verb == "edit") {
      catalogue.EditCard(static_cast<Catalogue::EntryId>(catalogue.EntryOfFile(one)), one,
                         Lines(two));
    } else if (verb == "edit-poster") {
      catalogue.EditCardAndPoster(static_cast<Catalogue::EntryId>(catalogue.EntryOfFile(one)), one,
                                  Lines(two), elsewhere / "new.jpg");
    } else if (verb == "delete") {
      catalogue.DeleteCard(static_cast<Catalogue::EntryId>(catalogue.FirstEntryOf(one)));
    } else if (verb == "write") {
      test::WriteFile(films / one, two.size() > 1 ? test::CardText(Lines(two)) : two);
    } else if (verb == "poster") {
      test::WriteFile(films / (one + ".new"), "another poster");
      QCOMPARE(rename((films / (one + ".new")).c_str(), (films / one).c_str()), 0);
    } else if (verb == "remove") {
      QCOMPARE(unlink((films / one).c_str()), 0);
    } else if (verb == "rename") {
      QCOMPARE(rename((films / one).c_str(), (films / two).c_str()), 0);
    } else {
      QFAIL(qPrintable("unknown step: " + step));
    }
    QTRY_COMPARE_WITH_TIMEOUT(channel.said, heard, 2000);
    // The program's own events, and the rest of another program's, say
    // nothing more.
    QTest::qWait(400);
    QCOMPARE(channel.said, heard);

    QCOMPARE(IndexedFiles(catalogue), CardsOnDisk(films.path()));
    std::string why;
    QVERIFY2(MatchesItsFolder(catalogue, why), why.c_str());
    for (const Catalogue::CardChange& change : channel.all) {
      if (change.what & Catalogue::Went) {
        QVERIFY(!catalogue.Alive(change.entry));
        continue;
      }
      QCOMPARE(catalogue.FileOf(change.entry), change.file);
      if (!(change.what & Catalogue::Came)) {
        // The card stayed: so did its entry.
        QCOMPARE(std::int64_t{change.entry}, change.file == "a.film" ? alien : brazil);
      }
    }
    // The index holds what the cards hold now.
    for (const std::string& file : CardsOnDisk(films.path())) {
      const std::string title = Op_Film::ReadFilmLine(films / file, 1);
      const std::vector<std::uint32_t> found =
          catalogue.Search().Known({FilmSearch::Fold(title)}, FilmSearch::Field::Titre);
      QVERIFY2(
          std::any_of(found.begin(), found.end(),
                      [&](std::uint32_t id) { return catalogue.Search().RowOf(id).file == file; }),
          file.c_str());
    }
  }

  // A film directory removed, or moved away, and made again is followed
  // again: read once it is back, and its later changes seen.
  void folderGoneAndBackIsFollowedAgain_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("removed and made again") << "remove";
    QTest::newRow("moved away and another moved in") << "swap";
    QTest::newRow("moved away and back") << "back";
  }

  void folderGoneAndBackIsFollowedAgain() {
    QFETCH(QString, how);
    test::TempDir root;
    const std::string films = root / "films";
    QCOMPARE(mkdir(films.c_str(), 0755), 0);
    WriteLines(films + "/a.film", Lines("Alien"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films + "/");
    catalogue.Load();
    QVERIFY(catalogue.Following());
    QSignalSpy again(&catalogue, &Catalogue::FollowedAgain);
    QSignalSpy failed(&catalogue, &Catalogue::FollowFailed);

    if (how == "remove") {
      QCOMPARE(unlink((films + "/a.film").c_str()), 0);
      QCOMPARE(rmdir(films.c_str()), 0);
      QTRY_COMPARE_WITH_TIMEOUT(catalogue.FilmCount(), 0, 2000);
      QCOMPARE(mkdir(films.c_str(), 0755), 0);
    } else if (how == "swap") {
      const std::string other = root / "other";
      QCOMPARE(mkdir(other.c_str(), 0755), 0);
      WriteLines(other + "/b.film", Lines("Brazil"));
      QCOMPARE(rename(films.c_str(), (root / "away").c_str()), 0);
      QCOMPARE(rename(other.c_str(), films.c_str()), 0);
    } else {
      QCOMPARE(rename(films.c_str(), (root / "away").c_str()), 0);
      QTRY_COMPARE_WITH_TIMEOUT(catalogue.FilmCount(), 0, 2000);
      // What happens to it away is no change of the film directory.
      WriteLines(root / "away/z.film", Lines("Zardoz"));
      QTest::qWait(300);
      QCOMPARE(catalogue.FilmCount(), 0);
      QCOMPARE(rename((root / "away").c_str(), films.c_str()), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(again.count(), 1, 3000);
    QVERIFY(catalogue.Following());
    std::string why;
    QVERIFY2(MatchesItsFolder(catalogue, why), why.c_str());

    WriteLines(films + "/c.film", Lines("Casablanca"));
    QTRY_VERIFY_WITH_TIMEOUT(catalogue.Lists("c.film"), 2000);
    QVERIFY2(MatchesItsFolder(catalogue, why), why.c_str());
    QCOMPARE(failed.count(), 0);
  }

  // Another program makes a card or its folder unreadable, then changes the
  // card: it has not gone, so it stays listed as it was, and that it could
  // not be read is told; once readable again its next change is read.
  void unreadableCardStaysListedAndIsTold_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("mode");
    QTest::newRow("folder unreadable") << "folder" << 0;
    QTest::newRow("card unreadable") << "card" << 0;
  }

  void unreadableCardStaysListedAndIsTold() {
    QFETCH(QString, what);
    QFETCH(int, mode);
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    QVERIFY(catalogue.Following());
    QSignalSpy failed(&catalogue, &Catalogue::FollowFailed);
    QSignalSpy changed(&catalogue, &Catalogue::CardsChanged);
    const std::string locked = what == "folder" ? films.path() : films / "a.film";
    {
      WriteLines(films / "a.film", Lines("Aliens"));
      QCOMPARE(chmod(locked.c_str(), static_cast<mode_t>(mode)), 0);
      const ModesHold hold;
      QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 3000);
      QTest::qWait(100);
      QCOMPARE(chmod(locked.c_str(), 0755), 0);
    }
    const QString said = failed.at(0).at(0).toString();
    QVERIFY2(said.contains("« a.film »") && said.contains("ne peut pas être lue"),
             qPrintable(said));
    QVERIFY(catalogue.Lists("a.film"));
    QCOMPARE(catalogue.FilmCount(), 2);
    QCOMPARE(SortedTitles(catalogue), (std::vector<std::string>{"Alien", "Brazil"}));
    QCOMPARE(changed.count(), 0);

    WriteLines(films / "a.film", Lines("Aliens"));
    QTRY_COMPARE_WITH_TIMEOUT(SortedTitles(catalogue),
                              (std::vector<std::string>{"Aliens", "Brazil"}), 3000);
    QCOMPARE(failed.count(), 1);
  }

  // A folder that cannot be watched is said, in French, with why.
  void failureToFollowIsTold() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    QSignalSpy failed(&catalogue, &Catalogue::FollowFailed);
    {
      // No descriptor left for the kernel's watch.
      rlimit saved{};
      QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
      const int next = dup(0);
      QVERIFY(next >= 0);
      close(next);
      rlimit low = saved;
      low.rlim_cur = static_cast<rlim_t>(next);
      QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
      try {
        catalogue.Load();
      } catch (const std::exception&) {
        // Nor for the listing: the failure to follow came first.
      }
      QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    QCOMPARE(failed.count(), 1);
    const QString why = failed.at(0).at(0).toString();
    QVERIFY2(why.startsWith("Les changements faits par d'autres programmes"), qPrintable(why));
    QVERIFY2(why.contains(QString::fromStdString(Op_Film::ErrorText(4))), qPrintable(why));
    QVERIFY(!catalogue.Following());
    // Once descriptors are there again, a load follows the folder.
    catalogue.Load();
    QVERIFY(catalogue.Following());
    QCOMPARE(failed.count(), 1);
  }

  // A burst too large to read card by card on the interface thread is left
  // to the next pass (which the views then start); the cards it removed go
  // from the index at once.
  void burstIsReadByTheNextPass() {
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien"));
    WriteLines(films / "b.film", Lines("Brazil"));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    ReadAll(catalogue);
    QCOMPARE(IndexedFiles(catalogue), (std::vector<std::string>{"a.film", "b.film"}));
    for (int i = 0; i < 400; ++i) {
      WriteLines(films / ("f" + std::to_string(i) + ".film"), Lines("Film " + std::to_string(i)));
    }
    QCOMPARE(unlink((films / "a.film").c_str()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(catalogue.FilmCount(), 401, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!catalogue.Lists("a.film"), 5000);
    // What the views show is right, or they read first.
    QVERIFY(catalogue.Search().NothingRead() ||
            IndexedFiles(catalogue) == CardsOnDisk(films.path()));
    QVERIFY(!catalogue.Search().Visit(
        [](const FilmSearch::Index& index) { return index.Find("a.film") >= 0; }));
    ReadAll(catalogue);
    QCOMPARE(IndexedFiles(catalogue), CardsOnDisk(films.path()));
  }

  // "Alien (1979)" is the Alien of 1979 for the warning of the add dialog,
  // whether the search index was read or the few cards of the title are.
  void sameFilmReadsTheYearOfATitle_data() {
    QTest::addColumn<bool>("indexRead");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("found");
    for (const bool read : {false, true}) {
      const char* how = read ? "index read, " : "titles only, ";
      QTest::addRow("%syear in the new title", how) << read << "Alien (1979)"
                                                    << ""
                                                    << "a.film";
      QTest::addRow("%syear in the card's title", how) << read << "Brazil"
                                                       << "1985"
                                                       << "b.film";
      QTest::addRow("%sanother year in the title", how) << read << "Alien (1986)"
                                                        << ""
                                                        << "";
      QTest::addRow("%sthe year line first", how) << read << "Alien (1979)"
                                                  << "1986"
                                                  << "";
    }
  }

  void sameFilmReadsTheYearOfATitle() {
    QFETCH(bool, indexRead);
    QFETCH(QString, title);
    QFETCH(QString, year);
    QFETCH(QString, found);
    test::TempDir films;
    WriteLines(films / "a.film", Lines("Alien", "1979"));
    WriteLines(films / "b.film", Lines("Brazil (1985)", ""));
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    if (indexRead) {
      ReadAll(catalogue);
    }
    QCOMPARE(catalogue.Search().NothingRead(), !indexRead);
    const SameFilm same =
        FindSameFilm(catalogue, Lines(title.toStdString(), year.toStdString()), {});
    QCOMPARE(QString::fromStdString(same.file), found);
  }

  // Another program renames a third of the cards (titles repeating), then
  // removes the renamed ones, from its own thread, while the list follows:
  // once the folder rests the entries are its cards, whether the removes
  // come after the renames were followed or while they are being read.
  void burstOfRenamesThenRemovesEndsAsTheFolder_data() {
    QTest::addColumn<bool>("settledBetween");
    QTest::addColumn<bool>("overflow");
    QTest::addRow("removes after the renames were followed") << true << false;
    QTest::addRow("removes while the renames are read") << false << false;
    QTest::addRow("events lost amid the renames") << true << true;
    QTest::addRow("events lost amid renames and removes") << false << true;
  }

  void burstOfRenamesThenRemovesEndsAsTheFolder() {
    QFETCH(bool, settledBetween);
    QFETCH(bool, overflow);
    test::TempDir films;
    constexpr int kCards = 3000;
    constexpr int kRenamed = 1000;
    // Extensions in any case, as a catalogue copied from Windows has them.
    const auto name = [](int i) {
      return "f" + std::to_string(10000 + i) +
             (i % 3 == 0   ? ".FILM"
              : i % 3 == 1 ? ".Film"
                           : ".film");
    };
    for (int i = 0; i < kCards; ++i) {
      WriteLines(films / name(i), Lines("Film " + std::to_string(i % 700)));
    }
    Catalogue catalogue;
    catalogue.SetFilmPath(films.path());
    catalogue.Load();
    QCOMPARE(catalogue.FilmCount(), kCards);
    test::WriteFile(films / "p.txt", "");
    test::WriteFile(films / "q.txt", "");
    const int most = std::stoi(test::ReadFile("/proc/sys/fs/inotify/max_queued_events"));
    int failed = 0;
    std::thread renames([&] {
      for (int i = 0; i < kRenamed; ++i) {
        failed += rename((films / name(i)).c_str(), (films / ("zz_" + name(i))).c_str()) != 0;
        if (overflow && i == kRenamed / 2) {
          // More events than the kernel queues (two files: it merges
          // repeats of one event): the next ones are dropped.
          for (int n = 0; n <= most; ++n) {
            chmod((films / (n % 2 == 0 ? "p.txt" : "q.txt")).c_str(), n % 4 < 2 ? 0644 : 0600);
          }
        }
      }
    });
    if (!overflow) {
      QTest::qWait(500);  // followed while they come
    }
    // Else nothing reads the catalogue's events until the renames end.
    renames.join();
    std::string why;
    if (settledBetween) {
      QTRY_VERIFY2_WITH_TIMEOUT(MatchesItsFolder(catalogue, why), why.c_str(), 10000);
    }
    std::thread removes([&] {
      for (int i = 0; i < kRenamed; ++i) {
        failed += unlink((films / ("zz_" + name(i))).c_str()) != 0;
      }
    });
    removes.join();
    QCOMPARE(failed, 0);
    QTRY_VERIFY2_WITH_TIMEOUT(MatchesItsFolder(catalogue, why), why.c_str(), 10000);
    QCOMPARE(catalogue.FilmCount(), kCards - kRenamed);
    QCOMPARE(catalogue.Entries().size(), std::size_t{kCards - kRenamed});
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
    // 3000 new files in fewer than 50 signals: the changes have to be gathered before they are
    // announced, not passed on file by file.
    QVERIFY(outside.count() < 50);
    // Placed by one sort rather than row by row.
    QVERIFY(resorted.count() >= 1);
  }

 private:
  // Runs one whole reading pass of the search and waits for its end.
  static void ReadAll(Catalogue& catalogue) {
    // The spy is set up before the pass starts, so that its end cannot be missed.
    QSignalSpy ended(&catalogue.Search(), &CatalogueSearch::PassEnded);
    // The word does not matter: a pass reads the whole folder into the index, whatever it looks
    // for, and the tests then ask for other words through Known().
    catalogue.Search().StartPass({"x"}, FilmSearch::Field::All);
    QVERIFY(ended.wait(10000));
    QVERIFY(!catalogue.Search().Reading());
  }
};

// Gives the tests an event loop without a GUI. The waits, the folder's events and the signals from
// the reading thread depend on it.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
