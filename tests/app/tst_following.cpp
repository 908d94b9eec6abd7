// The catalogue window and its views following the catalogue's changes:
// another program's renames, removals and rewrites seen by the list, the
// search, "Parcourir", "Doublons" and "Statistiques"; the film directory
// made again; posters replaced on disk; a failure to follow shown.

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "platform/text.h"
#include "search/search.h"
#include "tests/support/app.h"
#include "tests/support/cards.h"
#include "tests/support/catalogue_window.h"
#include "views/browse.h"
#include "views/duplicates.h"
#include "views/statistics.h"
#include "views/view_models.h"

namespace {

// Title, director, year; the card files are the keys.
const QList<QPair<QString, QStringList>> kCards = {
    {"alien.film", {"Alien", "Ridley Scott", "1979"}},
    {"alien79.film", {"Alien (1979)", "Ridley Scott", ""}},
    {"blade.film", {"Blade Runner", "Ridley Scott", "1982"}},
    {"psycho60.film", {"Psychose", "Alfred Hitchcock", "1960"}},
    {"psycho98.film", {"Psychose", "Gus Van Sant", "1998"}},
    {"psycho98b.film", {"Psychose (1998)", "Gus Van Sant", ""}},
    {"fargo.film", {"Fargo", "Joel Coen, Ethan Coen", "1996"}},
};

void WriteFilm(const QString& path, const QStringList& film) {
  WriteCard(path, {film[0], film[1], film[2], "États-Unis", "Drame", "100 min", "Acteur", "."});
}

QStringList Column(const QAbstractItemModel& model, int column) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row) {
    texts << model.index(row, column).data().toString();
  }
  return texts;
}

// "value=count" for each row of "Parcourir" or a table of "Statistiques".
QStringList Counts(const QAbstractItemModel& model) {
  QStringList counts;
  for (int row = 0; row < model.rowCount(); ++row) {
    counts << model.index(row, 0).data().toString() + "=" + model.index(row, 1).data().toString();
  }
  return counts;
}

// The groups of "Doublons", each as its card files.
QList<QStringList> Groups(const DuplicatesModel& model) {
  QList<QStringList> groups;
  for (int group = 0; group < model.rowCount(); ++group) {
    QStringList files;
    const QModelIndex parent = model.index(group, 0);
    for (int card = 0; card < model.rowCount(parent); ++card) {
      files << model.index(card, 0, parent).data().toString();
    }
    groups << files;
  }
  return groups;
}

// The search window's rows.
QStringList Results() { return Column(*App().Search->Lst_Resultats->model(), 0); }

// The middle pixel of the poster shown in the card panel.
QColor PanelPosterColour() {
  const QImage& thumb = App().Olun->PosterThumb;
  return thumb.isNull() ? QColor() : thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
}

bool Near(const QColor& a, const QColor& b) {
  return a.isValid() && std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// Replaces a file as other programs do: a new file renamed over it.
void ReplaceFile(const QString& path, const QByteArray& bytes) {
  WriteFile(path + ".part", bytes);
  QCOMPARE(std::rename(QFile::encodeName(path + ".part").constData(),
                       QFile::encodeName(path).constData()),
           0);
}

}  // namespace

class FollowingTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyViewFollowsAnotherProgram();
  void filmDirectoryMadeAgainIsFollowed();
  void cardAndPosterChangedOnDiskAreShown();
  void failureToFollowIsShownOnce();

 private:
  std::unique_ptr<CatalogueWindow> window_;
  QString films_;
};

void FollowingTest::init() {
  window_ = std::make_unique<CatalogueWindow>();
  films_ = window_->Folder("films");
  for (const auto& [file, film] : kCards) {
    WriteFilm(films_ + file, film);
  }
  QVERIFY(window_->Start(films_));
}

void FollowingTest::cleanup() { window_.reset(); }

void FollowingTest::everyViewFollowsAnotherProgram() {
  TFrm_Olun* olun = App().Olun;
  olun->MnuAff_Parcourir->trigger();
  olun->MnuAff_Doublons->trigger();
  olun->MnuAff_Statistiques->trigger();
  TFrm_Browse* browse = olun->Browse();
  TFrm_Doublons* doublons = olun->Doublons();
  TFrm_Statistiques* statistiques = olun->Statistiques();
  QTRY_VERIFY_WITH_TIMEOUT(!browse->Waiting() && !doublons->Waiting() && !statistiques->Waiting(),
                           20000);
  QTest::mouseClick(olun->Btn_Search, Qt::LeftButton);
  App().Search->Edt_Texte->setText("scott");
  QTRY_VERIFY_WITH_TIMEOUT(!App().Search->Reading(), 20000);

  QCOMPARE(Results(), (QStringList{"Alien (1979) - Ridley Scott", "Alien (1979) () - Ridley Scott",
                                   "Blade Runner (1982) - Ridley Scott"}));
  QCOMPARE(Counts(*browse->Model()),
           (QStringList{"Alfred Hitchcock=1", "Ethan Coen=1", "Gus Van Sant=2", "Joel Coen=1",
                        "Ridley Scott=3"}));
  QCOMPARE(Groups(*doublons->Model()), (QList<QStringList>{{"alien.film", "alien79.film"},
                                                           {"psycho98.film", "psycho98b.film"}}));
  QCOMPARE(Counts(*statistiques->DirectorsModel()),
           (QStringList{"Ridley Scott=3", "Gus Van Sant=2", "Alfred Hitchcock=1", "Ethan Coen=1",
                        "Joel Coen=1"}));

  // Another program renames one card, removes one, rewrites one.
  QCOMPARE(std::rename(QFile::encodeName(films_ + "alien79.film").constData(),
                       QFile::encodeName(films_ + "alien-1979.film").constData()),
           0);
  QCOMPARE(unlink(QFile::encodeName(films_ + "psycho98.film").constData()), 0);
  ReplaceFile(films_ + "blade.film", CardBytes({"Blade Runner 2049", "Denis Villeneuve", "2017",
                                                "États-Unis", "Drame", "163 min", "Acteur", "."}));

  QTRY_COMPARE_WITH_TIMEOUT(ListedTitles(),
                            (QStringList{"Alien", "Alien (1979)", "Blade Runner 2049", "Fargo",
                                         "Psychose", "Psychose (1998)"}),
                            3000);
  QCOMPARE(olun->Frame_LstFilm->title(), QString("Liste des films (6)"));
  QTRY_COMPARE_WITH_TIMEOUT(
      Results(), (QStringList{"Alien (1979) - Ridley Scott", "Alien (1979) () - Ridley Scott"}),
      3000);
  QTRY_COMPARE_WITH_TIMEOUT(Groups(*doublons->Model()),
                            (QList<QStringList>{{"alien-1979.film", "alien.film"}}), 3000);
  QCOMPARE(doublons->Lbl_Nombre->text(), QString("1 groupe de doublons probables"));
  QTRY_COMPARE_WITH_TIMEOUT(Counts(*browse->Model()),
                            (QStringList{"Alfred Hitchcock=1", "Denis Villeneuve=1", "Ethan Coen=1",
                                         "Gus Van Sant=1", "Joel Coen=1", "Ridley Scott=2"}),
                            3000);
  QTRY_COMPARE_WITH_TIMEOUT(
      Counts(*statistiques->DirectorsModel()),
      (QStringList{"Ridley Scott=2", "Alfred Hitchcock=1", "Denis Villeneuve=1", "Ethan Coen=1",
                   "Gus Van Sant=1", "Joel Coen=1"}),
      3000);

  // A value chosen in "Parcourir" lists the cards of the index as it is now.
  const QModelIndex scott = browse->Model()->index(5, 0);
  browse->Tree_Valeurs->selectionModel()->select(QItemSelection(scott, scott.siblingAtColumn(1)),
                                                 QItemSelectionModel::ClearAndSelect);
  QCOMPARE(ListedTitles(), (QStringList{"Alien", "Alien (1979)"}));
  QVERIFY(window_->Errors().empty());
}

void FollowingTest::filmDirectoryMadeAgainIsFollowed() {
  const QByteArray folder = QFile::encodeName(films_);
  for (const auto& [file, film] : kCards) {
    QCOMPARE(unlink(QFile::encodeName(films_ + file).constData()), 0);
  }
  QCOMPARE(rmdir(folder.constData()), 0);
  QTRY_COMPARE_WITH_TIMEOUT(ListedTitles(), QStringList{}, 3000);
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (0)"));

  QCOMPARE(mkdir(folder.constData(), 0755), 0);
  WriteFilm(films_ + "diva.film", {"Diva", "Jean-Jacques Beineix", "1981"});
  QTRY_COMPARE_WITH_TIMEOUT(ListedTitles(), QStringList{"Diva"}, 3000);
  QTRY_COMPARE_WITH_TIMEOUT(App().Olun->SLbl_Titre->text(), QString("Diva"), 3000);
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (1)"));
  // And later changes too.
  WriteFilm(films_ + "zardoz.film", {"Zardoz", "John Boorman", "1974"});
  QTRY_COMPARE_WITH_TIMEOUT(ListedTitles(), (QStringList{"Diva", "Zardoz"}), 3000);
  QVERIFY(window_->Errors().empty());
  QVERIFY(window_->Texts(Msg::Kind::Warning).isEmpty());
}

void FollowingTest::cardAndPosterChangedOnDiskAreShown() {
  TFrm_Olun* olun = App().Olun;
  olun->Lst_Film->SetItemIndex(olun->Lst_Film->IndexOf("Fargo"));
  olun->Lst_FilmClick();
  QVERIFY(NoPosterShown());

  // Another program puts one, replaces it, removes it.
  ReplaceFile(films_ + "fargo.jpg", JpegBytes({30, 40}, Qt::red));
  QTRY_VERIFY_WITH_TIMEOUT(Near(PanelPosterColour(), Qt::red), 3000);
  QVERIFY(!NoPosterShown());
  ReplaceFile(films_ + "fargo.jpg", JpegBytes({30, 40}, Qt::blue));
  QTRY_VERIFY_WITH_TIMEOUT(Near(PanelPosterColour(), Qt::blue), 3000);
  QCOMPARE(unlink(QFile::encodeName(films_ + "fargo.jpg").constData()), 0);
  QTRY_VERIFY_WITH_TIMEOUT(NoPosterShown(), 3000);

  // This program puts one (as the lookup's "Appliquer" does): shown too.
  WritePoster(window_->Path("green.jpg"), {30, 40}, Qt::green);
  const Card::Lines lines = Card::ReadCard(Films().CardPath("fargo.film"));
  Films().EditCardAndPoster(static_cast<Catalogue::EntryId>(Films().EntryOfFile("fargo.film")),
                            "fargo.film", lines, Text::ToPath(window_->Path("green.jpg")));
  QVERIFY(Near(PanelPosterColour(), Qt::green));
  QCOMPARE(Selected(), QString("Fargo"));

  // Its lines written by this program outside the edit dialog: shown as written.
  Card::Lines fields = lines;
  fields[1] = "Joel Coen";
  Films().EditCard(static_cast<Catalogue::EntryId>(Films().EntryOfFile("fargo.film")), "fargo.film",
                   fields);
  QCOMPARE(olun->SLbl_Realisateur->text(), QString("Joel Coen"));
  // And by another program.
  ReplaceFile(films_ + "fargo.film", CardBytes({"Fargo", "Ethan Coen", "1996"}));
  QTRY_COMPARE_WITH_TIMEOUT(olun->SLbl_Realisateur->text(), QString("Ethan Coen"), 3000);
  QCOMPARE(Selected(), QString("Fargo"));
}

void FollowingTest::failureToFollowIsShownOnce() {
  const QString why =
      "Les changements faits par d'autres programmes dans le répertoire de films "
      "ne sont plus suivis : Trop de fichiers ouverts";
  emit Films().FollowFailed(why);
  emit Films().FollowFailed(why);
  QCOMPARE(App().Olun->StatBar->currentMessage(), why);
  const QStringList boxes = window_->Texts(Msg::Kind::Warning);
  QCOMPARE(boxes.size(), 1);
  QVERIFY2(boxes[0].startsWith(why), qPrintable(boxes[0]));
  QVERIFY2(boxes[0].contains("Rafraichir"), qPrintable(boxes[0]));

  // Read again and followed: the message goes, and a new failure is said again.
  App().Olun->Btn_Refresh->click();
  QVERIFY(Films().Following());
  QCOMPARE(App().Olun->StatBar->currentMessage(), QString());
  emit Films().FollowFailed(why);
  QCOMPARE(window_->Texts(Msg::Kind::Warning).size(), 2);
}

QTEST_MAIN(FollowingTest)
#include "tst_following.moc"
