// Browsing a catalogue in the real catalogue window: the film list, the card
// display, find-as-you-type, and the commands that open the poster window.

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "platform/case_edit.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "tests/support/app.h"
#include "tests/support/cards.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/modal.h"
#include "viewer/show.h"

namespace {

struct CardFile {
  CardFile(QString file, QString title, QString director = "Réalisateur", QSize poster = {})
      : file(std::move(file)),
        title(std::move(title)),
        director(std::move(director)),
        poster(poster) {}
  QString file;  // name in the film directory
  QString title;
  QString director;
  QSize poster;  // no poster when empty
};

// What a command did about the poster window: it is closed again at once.
struct PosterWindow {
  bool opened = false;
  QString caption;
  QSize picture;
};

PosterWindow CatchPosterWindow(const std::function<void()>& action) {
  PosterWindow seen;
  seen.opened = WhileModal(App().Img, action, [&](QWidget*) {
    seen.caption = App().Img->windowTitle();
    seen.picture = App().Img->Img_Show->pixmap().size();
    App().Img->reject();
  });
  return seen;
}

void ClickEntry(int index) {
  FilmListBox* list = App().Olun->Lst_Film;
  const QModelIndex item = list->model()->index(index, 0);
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}

void DoubleClickEntry(int index) {
  FilmListBox* list = App().Olun->Lst_Film;
  const QRect place = list->visualRect(list->model()->index(index, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

// "Pas d'affiche" when shown: centred in the poster box, above "&Voir".
const QPoint kNoPicShown(20, 59);

// Adds a card of `title` through the catalogue, as the add dialog does;
// the row the film list gives its entry.
int RowOfAdded(const QString& title) {
  const std::string file = "added" + std::to_string(App().Olun->Lst_Film->Count()) + ".film";
  Card::Lines lines;
  lines[0] = Text::ToAnsi(title);
  const Catalogue::Added added = Films().AddCard(lines, Films().CardPath(file), "");
  for (int row = 0; row < App().Olun->Lst_Film->Count(); ++row) {
    if (App().Olun->Lst_Film->Entry(row) == added.entry) {
      return row;
    }
  }
  return -1;
}

}  // namespace

class BrowseTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void startUpLoadsTheStoredFolder();
  void followsOtherProgramsChanges();
  void listOrderAndCount();
  void entriesEqualButForCaseLeadToTheirOwnCard();
  void selectionStaysWhereTheUserPutIt();
  void folderWithoutCards_data();
  void folderWithoutCards();
  void refreshSeesNewCardsAndFillsTheFindBox();
  void unreadableCardDuringTheLoad();
  void findRule_data();
  void findRule();
  void enterThenEnter_data();
  void enterThenEnter();
  void viewCommands_data();
  void viewCommands();
  void cardWithAndWithoutPoster();
  void posterSpeltInCapitals();
  void viewCommandNeverRereadsThePoster();
  void posterThatIsNoJpeg_data();
  void posterThatIsNoJpeg();
  void cardVanishedSinceTheLoad();
  void manyEqualTitlesKeepTheListingOrder();
  void busyCursorDuringTheWork_data();
  void busyCursorDuringTheWork();

 private:
  // A new film directory holding `cards`; the path ends with "/".
  QString Catalogue(const std::vector<CardFile>& cards);
  static void Open(const QString& folder) { CatalogueWindow::Open(folder); }
  std::vector<Msg::Shown> Errors() const { return window_->Errors(); }

  std::unique_ptr<CatalogueWindow> window_;
  QString startFolder_;
  int catalogues_ = 0;
};

// Another program adds, rewrites and removes cards: the list, the caption
// and the card shown follow without a reload; the selection stays on its card.
void BrowseTest::followsOtherProgramsChanges() {
  const QString folder = Catalogue({{"a.film", "Alien", "Scott"},
                                    {"b.film", "Brazil", "Gilliam"},
                                    {"c.film", "Casablanca", "Curtiz"}});
  Open(folder);
  const QAbstractItemModelTester tester(App().Olun->Lst_Film->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
  ClickEntry(1);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Gilliam"));

  WriteCard(folder + "0.film", {"Abyss", "Cameron", "1989", "", "", "", "", ""});
  QTRY_COMPARE_WITH_TIMEOUT(ListedTitles(), (QStringList{"Abyss", "Alien", "Brazil", "Casablanca"}),
                            1000);
  QCOMPARE(Selected(), QString("Brazil"));
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (4)"));

  WriteCard(folder + "b.film", {"Brazil", "Terry Gilliam", "1985", "", "", "", "", ""});
  QTRY_COMPARE_WITH_TIMEOUT(App().Olun->SLbl_Realisateur->text(), QString("Terry Gilliam"), 1000);
  QCOMPARE(Selected(), QString("Brazil"));

  QVERIFY(QFile::remove(folder + "b.film"));
  QTRY_COMPARE_WITH_TIMEOUT(ListedTitles(), (QStringList{"Abyss", "Alien", "Casablanca"}), 1000);
  QCOMPARE(Selected(), QString("Abyss"));
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Abyss"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("0.film"));
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (3)"));

  // A burst (a sync tool): sorted at once, the selection still on its card.
  ClickEntry(1);
  for (int i = 0; i < 400; ++i) {
    WriteCard(folder + QString("s%1.film").arg(i, 3, 10, QChar('0')),
              {QString("Série %1").arg(i, 3, 10, QChar('0'))});
  }
  QTRY_COMPARE_WITH_TIMEOUT(App().Olun->Frame_LstFilm->title(), QString("Liste des films (403)"),
                            3000);
  QCOMPARE(Selected(), QString("Alien"));
  QCOMPARE(App().Olun->Lst_Film->Item(3), Text::ToAnsi("Série 000"));
  QVERIFY(Errors().empty());
}

QString BrowseTest::Catalogue(const std::vector<CardFile>& cards) {
  const QString folder = window_->Folder(QString("films%1").arg(++catalogues_));
  for (const CardFile& card : cards) {
    WriteCard(folder + card.file,
              {card.title, card.director, "1979", "USA", "Science-fiction", "117",
               "Sigourney Weaver;Tom Skerritt", "Un résumé."},
              card.poster);
  }
  return folder;
}

void BrowseTest::initTestCase() {
  window_ = std::make_unique<CatalogueWindow>();
  startFolder_ = Catalogue({{"casablanca.film", "Casablanca"}, {"alien.film", "Alien"}});
  Msg::SetApplicationTitle("Ombrelune");
  QVERIFY(window_->Start(startFolder_));
  QVERIFY(App().Img != nullptr);
}

void BrowseTest::cleanupTestCase() { window_.reset(); }

void BrowseTest::init() {
  window_->shown.clear();
  App().Olun->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(App().Olun));
}

void BrowseTest::startUpLoadsTheStoredFolder() {
  QCOMPARE(Films().FilmPath(), Text::ToPath(startFolder_));
  QCOMPARE(ListedTitles(), QStringList({"Alien", "Casablanca"}));
  QCOMPARE(Selected(), QString("Alien"));
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Alien"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("alien.film"));
}

void BrowseTest::listOrderAndCount() {
  const QString folder = Catalogue({
      {"01.film", "Zorro"},
      {"02.FILM", "alien", "Premier"},
      {"03.film", "Alien", "Deuxième"},
      {"04.Film", "ALIEN", "Troisième"},
      {"05.film", "Amadeus"},
      {"06.film", "Alien", "Quatrième"},
      {"07.film", "Été meurtrier"},
      {"08.film", "", "Sans titre"},
      {"09.film", "Brazil"},
  });
  QVERIFY(QDir().mkdir(folder + "dossier.film"));
  WriteCard(folder + "notes.film.bak", {"Pas une fiche"});
  Open(folder);

  // Case ignored, accented letters at their place in the alphabet, equal
  // titles kept apart in listing order.
  QCOMPARE(ListedTitles(), QStringList({"", "alien", "Alien", "ALIEN", "Alien", "Amadeus", "Brazil",
                                        "Été meurtrier", "Zorro"}));
  QCOMPARE(Films().FilmCount(), 9);
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (9)"));
  QCOMPARE(App().Olun->StatusPanel(0), folder);
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 0);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Sans titre"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("08.film"));

  // Both "Alien" entries lead to the card listed first; the selection stays
  // on the entry clicked.
  ClickEntry(4);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Deuxième"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("03.film"));
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 4);
  QCOMPARE(App().Olun->Lst_Film->toolTip(), QString("Alien"));

  // A card added keeps the order; equal titles go after their equals.
  QCOMPARE(RowOfAdded("aLiEn"), 5);
  QCOMPARE(RowOfAdded("Zèbre"), 9);
  QCOMPARE(RowOfAdded(""), 1);
}

void BrowseTest::entriesEqualButForCaseLeadToTheirOwnCard() {
  Open(Catalogue({{"a.film", "alien", "Petit"}, {"b.film", "ALIEN", "Grand"}}));
  QCOMPARE(ListedTitles(), QStringList({"alien", "ALIEN"}));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Petit"));

  // The title test is exact: the later entry shows its own card, chosen
  // with the keyboard. The find box already held "ALIEN", so the selection
  // stays where it is.
  App().Olun->Lst_Film->setFocus();
  QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Down);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("ALIEN"));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Grand"));
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 1);
  QCOMPARE(App().Olun->Lst_Film->toolTip(), QString("ALIEN"));
  QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Up);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Petit"));

  // A click on the entry already selected shows its card again.
  QTest::keyClicks(App().Olun->Edt_Find, "X");  // matches nothing: the selection stays
  App().Olun->Lst_Film->SetItemIndex(1);
  ClickEntry(1);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Grand"));
  // The box changed from "X" to "ALIEN", which the entry shown matches: it
  // stays selected.
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 1);
  QCOMPARE(App().Olun->Lst_Film->toolTip(), QString("ALIEN"));
}

void BrowseTest::selectionStaysWhereTheUserPutIt() {
  const QString folder = Catalogue({{"a.film", "Alien", "Petit"},
                                    {"b.film", "ALIEN", "Grand"},
                                    {"c.film", "Alien", "Double"},
                                    {"d.film", "Brazil", "Gilliam"}});
  Open(folder);
  QCOMPARE(ListedTitles(), QStringList({"Alien", "ALIEN", "Alien", "Brazil"}));

  // Down goes through every entry, equal titles included; each shows the
  // card found first for its title.
  App().Olun->Lst_Film->setFocus();
  const struct {
    int index;
    const char* director;
  } steps[] = {{1, "Grand"}, {2, "Petit"}, {3, "Gilliam"}};
  for (const auto& step : steps) {
    QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Down);
    QCOMPARE(App().Olun->Lst_Film->ItemIndex(), step.index);
    QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString(step.director));
    QCOMPARE(App().Olun->Lst_Film->toolTip(), ListedTitles()[step.index]);
  }
  QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Up);
  QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Up);
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 1);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Grand"));

  // A click on "ALIEN" below "Alien": the delete acts on the card shown.
  ClickEntry(0);
  ClickEntry(1);
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 1);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Grand"));
  window_->shown.clear();
  App().Olun->Btn_Delete->click();
  QCOMPARE(window_->shown.size(), std::size_t{1});
  QCOMPARE(window_->shown[0].text, QString("Supprimer le film \"ALIEN\" ?"));
  QVERIFY(!QFile::exists(folder + "b.film"));
  QVERIFY(QFile::exists(folder + "a.film") && QFile::exists(folder + "c.film"));
  QCOMPARE(ListedTitles(), QStringList({"Alien", "Alien", "Brazil"}));

  // Typing still selects the first entry that begins with the text.
  ClickEntry(1);
  App().Olun->Edt_Find->setFocus();
  App().Olun->Edt_Find->selectAll();
  QTest::keyClicks(App().Olun->Edt_Find, "AL");
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 0);
}

void BrowseTest::folderWithoutCards_data() {
  QTest::addColumn<bool>("exists");
  QTest::newRow("empty folder") << true;
  QTest::newRow("missing folder") << false;
}

void BrowseTest::folderWithoutCards() {
  QFETCH(bool, exists);
  Open(Catalogue({{"Casablanca.FILM", "Casablanca", "Curtiz"}}));
  QCOMPARE(App().Olun->Edt_Find->text(), QString("CASABLANCA"));

  QString folder = Catalogue({});
  if (!exists) {
    QVERIFY(QDir(folder).removeRecursively());
  }
  Open(folder);
  QVERIFY(Errors().empty());
  QCOMPARE(App().Olun->Lst_Film->Count(), 0);
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), -1);
  QCOMPARE(Films().FilmCount(), 0);
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (0)"));
  QCOMPARE(App().Olun->StatusPanel(0), folder);
  // The panel keeps the card shown before; only "Pas d'affiche" goes away.
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Casablanca"));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Curtiz"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("Casablanca.FILM"));
  QVERIFY(!NoPosterShown());
  QCOMPARE(App().Olun->Edt_Find->text(), QString("CASABLANCA"));
}

void BrowseTest::refreshSeesNewCardsAndFillsTheFindBox() {
  const QString folder = Catalogue({{"casablanca.film", "Casablanca"}});
  Open(folder);
  WriteCard(folder + "amelie.film", {"amélie", "Jeunet"});
  App().Olun->Lst_Film->setFocus();

  App().Olun->Btn_Refresh->click();
  QCOMPARE(ListedTitles(), QStringList({"amélie", "Casablanca"}));
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (2)"));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Jeunet"));
  // The first title in capitals, focused and wholly selected, ready to be
  // typed over.
  QCOMPARE(App().Olun->Edt_Find->text(), QString("AMÉLIE"));
  QCOMPARE(App().Olun->focusWidget(), static_cast<QWidget*>(App().Olun->Edt_Find));
  QCOMPARE(App().Olun->Edt_Find->selectedText(), QString("AMÉLIE"));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void BrowseTest::unreadableCardDuringTheLoad() {
  Open(Catalogue({{"casablanca.film", "Casablanca", "Curtiz"}}));
  const QString caption = App().Olun->Frame_LstFilm->title();
  const QString panel0 = App().Olun->StatusPanel(0);

  // A card whose reading fails: the process's own memory at address 0.
  const QString folder = Catalogue({{"a.film", "Alien"}, {"z.film", "Zorro"}});
  QVERIFY(QFile::link("/proc/self/mem", folder + "m.film"));
  Open(folder);

  const auto errors = Errors();
  QCOMPARE(errors.size(), std::size_t{1});
  QCOMPARE(errors[0].kind, Msg::Kind::TopLevel);
  QCOMPARE(errors[0].caption, QString("Ombrelune"));
  // The titles read before stay; the count includes the failing card.
  QCOMPARE(ListedTitles(), QStringList({"Alien"}));
  QCOMPARE(Films().FilmCount(), 2);
  QCOMPARE(App().Olun->Frame_LstFilm->title(), caption);
  QCOMPARE(App().Olun->StatusPanel(0), panel0);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Curtiz"));
  QCOMPARE(App().Olun->Edt_Find->text(), QString("CASABLANCA"));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void BrowseTest::findRule_data() {
  QTest::addColumn<QStringList>("titles");
  QTest::addColumn<QString>("typed");  // "\b" is Backspace
  QTest::addColumn<bool>("atOnce");    // written in one change instead of typed
  QTest::addColumn<QString>("selected");

  const QStringList films{"Alien", "Alligator", "Amadeus", "Zorro"};
  QTest::newRow("A") << films << "A" << false << "Alien";
  QTest::newRow("AL") << films << "AL" << false << "Alien";
  QTest::newRow("ALL") << films << "ALL" << false << "Alligator";
  QTest::newRow("ALLX keeps Alligator") << films << "ALLX" << false << "Alligator";
  QTest::newRow("AM") << films << "AM" << false << "Amadeus";
  QTest::newRow("small letters") << films << "ali" << false << "Alien";
  QTest::newRow("IEN: beginnings only") << films << "IEN" << false << "Zorro";
  QTest::newRow("longer than every title") << films << "ALIGATORS" << true << "Zorro";
  QTest::newRow("emptied box selects the first") << films << "Z\b" << false << "Alien";
  const QStringList amelie{"Amélie", "Zorro"};
  QTest::newRow("AM finds Amélie") << amelie << "AM" << false << "Amélie";
  QTest::newRow("AMÉ does not") << amelie << "AMÉ" << true << "Zorro";
}

void BrowseTest::findRule() {
  QFETCH(QStringList, titles);
  QFETCH(QString, typed);
  QFETCH(bool, atOnce);
  QFETCH(QString, selected);

  std::vector<CardFile> cards;
  for (const QString& title : titles) {
    cards.emplace_back(QString("f%1.film").arg(cards.size()), title);
  }
  const QString folder = Catalogue(cards);
  Open(folder);
  App().Olun->Edt_Find->clear();
  App().Olun->Lst_Film->SetItemIndex(App().Olun->Lst_Film->Count() - 1);
  const QString shown = App().Olun->SLbl_Titre->text();
  // The find works on the list alone.
  QVERIFY(QDir(folder).removeRecursively());

  App().Olun->Edt_Find->setFocus();
  if (atOnce) {
    App().Olun->Edt_Find->SetTextInCase(typed);
  } else {
    QTest::keyClicks(App().Olun->Edt_Find, typed);
  }
  QCOMPARE(Selected(), selected);
  // Only the selection moves: the panel keeps the card shown before.
  QCOMPARE(App().Olun->SLbl_Titre->text(), shown);
  QVERIFY(Errors().empty());
}

void BrowseTest::enterThenEnter_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("secondEnterOpens");
  QTest::newRow("plain title") << "Alien"
                               << "ALI" << true;
  // The box holds "AMÉLIE", the title folds to "AMéLIE": the card is shown again.
  QTest::newRow("small accented letter") << "Amélie"
                                         << "AM" << false;
}

void BrowseTest::enterThenEnter() {
  QFETCH(QString, title);
  QFETCH(QString, typed);
  QFETCH(bool, secondEnterOpens);
  Open(Catalogue({{"a.film", title, "Quelqu'un", {120, 160}}, {"z.film", "Zorro", "Autre"}}));
  CaseEdit* find = App().Olun->Edt_Find;

  // Show Zorro first, then type the beginning of the other title over it.
  find->setFocus();
  find->selectAll();
  QTest::keyClicks(find, "Z");
  QTest::keyClick(find, Qt::Key_Return);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Zorro"));
  QCOMPARE(find->selectedText(), QString("ZORRO"));
  QTest::keyClicks(find, typed);
  QCOMPARE(Selected(), title);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Zorro"));

  // First Enter: the card, and its whole title selected in the box.
  PosterWindow first = CatchPosterWindow([&] { QTest::keyClick(find, Qt::Key_Return); });
  QVERIFY(!first.opened);
  QCOMPARE(App().Olun->SLbl_Titre->text(), title);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Quelqu'un"));
  QCOMPARE(find->text(), title.toUpper());
  QCOMPARE(find->selectedText(), title.toUpper());
  QCOMPARE(App().Olun->focusWidget(), static_cast<QWidget*>(find));
  QCOMPARE(App().Olun->Lst_Film->toolTip(), title);

  // Second Enter: the poster window, or the card once more.
  PosterWindow second = CatchPosterWindow([&] { QTest::keyClick(find, Qt::Key_Return); });
  QCOMPARE(second.opened, secondEnterOpens);
  if (secondEnterOpens) {
    QCOMPARE(second.caption, "[" + title + "] Ombrelune");
    QCOMPARE(second.picture, QSize(120, 160));
  } else {
    QCOMPARE(find->selectedText(), title.toUpper());
  }
  QCOMPARE(Msg::ApplicationTitle(), QString("Ombrelune"));
}

void BrowseTest::viewCommands_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<bool>("poster");
  for (const char* way : {"Voir", "double click on the title", "double click on the thumbnail",
                          "first item of the thumbnail menu", "Enter in the list"}) {
    QTest::addRow("%s, poster", way) << QString(way) << true;
    QTest::addRow("%s, no poster", way) << QString(way) << false;
  }
}

void BrowseTest::viewCommands() {
  QFETCH(QString, way);
  QFETCH(bool, poster);
  // The first card always has a poster: the window must not show a poster
  // of a card shown before.
  Open(Catalogue({{"a.film", "Alien", "Scott", {90, 140}},
                  {"b.film", "Brazil", "Gilliam", poster ? QSize(140, 90) : QSize()}}));
  ClickEntry(1);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Brazil"));

  const PosterWindow seen = CatchPosterWindow([&] {
    if (way == "Voir") {
      QTest::mouseClick(App().Olun->Btn_View, Qt::LeftButton);
    } else if (way == "double click on the title") {
      DoubleClickEntry(1);
    } else if (way == "double click on the thumbnail") {
      QTest::mouseDClick(App().Olun->Img, Qt::LeftButton);
    } else if (way == "first item of the thumbnail menu") {
      App().Olun->PopMnu_Filename->trigger();
    } else {
      App().Olun->Lst_Film->setFocus();
      QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Return);
    }
  });
  QCOMPARE(seen.opened, poster);
  if (poster) {
    QCOMPARE(seen.caption, QString("[Brazil] Ombrelune"));
    QCOMPARE(seen.picture, QSize(140, 90));
  }
  QVERIFY(Errors().empty());
}

void BrowseTest::cardWithAndWithoutPoster() {
  const QString folder = Catalogue({{"Alien.FILM", "Alien", "Ridley Scott", {200, 300}}});
  WriteCard(folder + "casablanca.film",
            {"Casablanca", "Michael Curtiz", "1942", "USA", "Drame", "102",
             "Humphrey Bogart;Ingrid Bergman;", "Rick tient un café à Casablanca."});
  Open(folder);

  // With a poster.
  QCOMPARE(Selected(), QString("Alien"));
  QCOMPARE(App().Olun->PosterThumb.size(), QSize(97, 129));
  QVERIFY(!App().Olun->Img->pixmap().isNull());
  QVERIFY(!NoPosterShown());
  QCOMPARE(App().Olun->PopMnu_Filename->text(), folder + "Alien.jpg");
  QCOMPARE(App().Olun->StatusPanel(1), QString("Alien.FILM"));
  QCOMPARE(App().Olun->Edt_Find->text(), QString("ALIEN"));

  // Without: every field from its own line, and the poster box emptied.
  ClickEntry(1);
  const std::pair<QLabel*, QString> fields[] = {
      {App().Olun->SLbl_Titre, "Casablanca"}, {App().Olun->SLbl_Realisateur, "Michael Curtiz"},
      {App().Olun->SLbl_Annee, "1942"},       {App().Olun->SLbl_Nationalite, "USA"},
      {App().Olun->SLbl_Type, "Drame"},       {App().Olun->SLbl_Duree, "102"},
  };
  for (const auto& [label, text] : fields) {
    QCOMPARE(label->text(), text);
    QCOMPARE(label->toolTip(), text);
  }
  QStringList actors;
  for (int i = 0; i < App().Olun->Lst_Acteurs->count(); ++i) {
    actors << App().Olun->Lst_Acteurs->item(i)->text();
  }
  QCOMPARE(actors, QStringList({"Humphrey Bogart", "Ingrid Bergman", ""}));
  QCOMPARE(App().Olun->Resume->toPlainText(), QString("Rick tient un café à Casablanca."));
  QCOMPARE(App().Olun->Edt_Find->text(), QString("CASABLANCA"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("casablanca.film"));
  QCOMPARE(App().Olun->Lst_Film->toolTip(), QString("Casablanca"));

  QVERIFY(App().Olun->Img->pixmap().isNull());
  QVERIFY(App().Olun->PosterBytes.isEmpty());
  QVERIFY(NoPosterShown());
  QCOMPARE(App().Olun->Lbl_NoPic->pos(), kNoPicShown);
  // The menu item keeps the path of the last poster shown.
  QCOMPARE(App().Olun->PopMnu_Filename->text(), folder + "Alien.jpg");
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A catalogue copied from Windows: Alien.FILM beside Alien.JPG.
void BrowseTest::posterSpeltInCapitals() {
  const QString folder = Catalogue({{"Alien.FILM", "Alien"}});
  WritePoster(folder + "Alien.JPG", {120, 180});
  Open(folder);

  QVERIFY(Errors().empty());
  QCOMPARE(App().Olun->PosterThumb.size(), QSize(97, 129));
  QVERIFY(!NoPosterShown());
  QCOMPARE(App().Olun->PopMnu_Filename->text(), folder + "Alien.JPG");
}

void BrowseTest::viewCommandNeverRereadsThePoster() {
  const QString folder = Catalogue({{"alien.film", "Alien", "Scott", {210, 310}}});
  Open(folder);
  QVERIFY(QFile::remove(folder + "alien.jpg"));
  const PosterWindow seen =
      CatchPosterWindow([] { QTest::mouseClick(App().Olun->Btn_View, Qt::LeftButton); });
  QVERIFY(seen.opened);
  QCOMPARE(seen.picture, QSize(210, 310));
  QVERIFY(Errors().empty());
}

void BrowseTest::posterThatIsNoJpeg_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("message");
  QTest::newRow("not a JPEG") << QByteArray("Ceci n'est pas une affiche.") << "Erreur JPEG #53.";
  QTest::newRow("empty file") << QByteArray() << "Erreur JPEG #42.";
}

void BrowseTest::posterThatIsNoJpeg() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, message);
  const QString folder = Catalogue({{"a.film", "Alien", "Scott", {100, 150}}});
  WriteCard(folder + "b.film", {"Brazil", "Gilliam", "1985", "", "", "", "Jonathan Pryce", ""});
  WriteFile(folder + "b.jpg", bytes);
  Open(folder);
  const qint64 thumb = App().Olun->Img->pixmap().cacheKey();
  const QByteArray posterBytes = App().Olun->PosterBytes;

  ClickEntry(1);
  const auto errors = Errors();
  QCOMPARE(errors.size(), std::size_t{1});
  QCOMPARE(errors[0].kind, Msg::Kind::TopLevel);
  QCOMPARE(errors[0].caption, QString("Ombrelune"));
  QCOMPARE(errors[0].text, message);
  // The display stopped at the poster: the previous card's picture and
  // texts remain, and the view command still shows that picture.
  QCOMPARE(App().Olun->Img->pixmap().cacheKey(), thumb);
  QCOMPARE(App().Olun->PosterBytes, posterBytes);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Alien"));
  QCOMPARE(App().Olun->Lst_Acteurs->item(0)->text(), QString("Sigourney Weaver"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("a.film"));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void BrowseTest::cardVanishedSinceTheLoad() {
  const QString folder = Catalogue({{"a.film", "Alien", "Scott", {100, 150}}});
  WriteCard(folder + "b.film", {"Brazil", "Gilliam"});
  Open(folder);
  QVERIFY(QFile::remove(folder + "b.film"));

  ClickEntry(1);
  const auto errors = Errors();
  QCOMPARE(errors.size(), std::size_t{1});
  QCOMPARE(errors[0].kind, Msg::Kind::TopLevel);
  // The folder itself was read in place of the card.
  QCOMPARE(errors[0].text, QString("Accès au fichier refusé."));
  // Poster box and actor list already show the missing card; the rest is
  // still the card shown before.
  QVERIFY(NoPosterShown());
  QCOMPARE(App().Olun->Lbl_NoPic->pos(), kNoPicShown);
  QVERIFY(App().Olun->Img->pixmap().isNull());
  QCOMPARE(App().Olun->Lst_Acteurs->count(), 0);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Alien"));
  QCOMPARE(App().Olun->StatusPanel(1), QString("a.film"));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// More equal titles than a sort handles by plain insertion: they keep the
// order of the folder listing (by file name), in the list as in the cards
// they show, whatever the order of their bytes.
void BrowseTest::manyEqualTitlesKeepTheListingOrder() {
  constexpr int kEqual = 40;
  const QString word = "matrix";
  std::vector<CardFile> cards{{"zorro.film", "Zorro", "Zorro"}};
  QStringList equalTitles;
  for (int i = 0; i < kEqual; ++i) {
    // Each card its own capitals, scattered over the 64 spellings, so that
    // the titles' bytes are in no particular order.
    const int capitals = (i * 37 + 5) % 64;
    QString title;
    for (int letter = 0; letter < word.size(); ++letter) {
      title += (capitals >> letter & 1) ? word[letter].toUpper() : word[letter];
    }
    equalTitles << title;
    cards.emplace_back(QString("c%1.film").arg(i, 2, 10, QChar('0')), title,
                       QString("Carte %1").arg(i));
  }
  cards.emplace_back("alien.film", "Alien", "Alien");
  Open(Catalogue(cards));

  QCOMPARE(ListedTitles(), QStringList{"Alien"} + equalTitles + QStringList{"Zorro"});
  App().Olun->Lst_Film->setFocus();
  for (int i = 0; i < kEqual; ++i) {
    QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Down);
    QCOMPARE(App().Olun->Lst_Film->ItemIndex(), i + 1);
    QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Carte %1").arg(i));
    QCOMPARE(App().Olun->StatusPanel(1), QString("c%1.film").arg(i, 2, 10, QChar('0')));
  }
  // One more goes after all its equals.
  QCOMPARE(RowOfAdded("MATRIX"), kEqual + 1);
  QVERIFY(Errors().empty());
}

void BrowseTest::busyCursorDuringTheWork_data() {
  QTest::addColumn<QString>("work");
  QTest::newRow("load") << "load";
  QTest::newRow("card shown by a click") << "click";
  QTest::newRow("card shown by Enter in the find box") << "enter";
}

// The busy cursor is up while the work runs, seen from inside it (the list
// or the actors being filled), and gone when it ends.
void BrowseTest::busyCursorDuringTheWork() {
  QFETCH(QString, work);
  const QString folder = Catalogue(
      {{"a.film", "Alien", "Scott", {100, 150}}, {"b.film", "Brazil", "Gilliam", {150, 100}}});
  Open(folder);
  QCOMPARE(QApplication::overrideCursor(), nullptr);

  std::vector<int> shapes;  // the cursor each time the work was seen; -1 for none
  const auto look = [&shapes] {
    const QCursor* cursor = QApplication::overrideCursor();
    shapes.push_back(cursor == nullptr ? -1 : int(cursor->shape()));
  };
  QAbstractItemModel* watched =
      work == "load" ? App().Olun->Lst_Film->model() : App().Olun->Lst_Acteurs->model();
  const QMetaObject::Connection reset =
      QObject::connect(watched, &QAbstractItemModel::modelReset, look);
  const QMetaObject::Connection inserted =
      QObject::connect(watched, &QAbstractItemModel::rowsInserted, look);
  if (work == "load") {
    Open(folder);
  } else if (work == "click") {
    ClickEntry(1);
  } else {
    App().Olun->Edt_Find->setFocus();
    App().Olun->Edt_Find->selectAll();
    QTest::keyClicks(App().Olun->Edt_Find, "B");
    QCOMPARE(shapes.size(), std::size_t{0});  // the find moves the selection only
    QTest::keyClick(App().Olun->Edt_Find, Qt::Key_Return);
  }
  QObject::disconnect(reset);
  QObject::disconnect(inserted);

  QVERIFY(!shapes.empty());
  for (const int shape : shapes) {
    QCOMPARE(shape, int(Qt::BusyCursor));
  }
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  if (work != "load") {
    QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Brazil"));
  }
  QVERIFY(Errors().empty());
}

QTEST_MAIN(BrowseTest)
#include "tst_browse.moc"
