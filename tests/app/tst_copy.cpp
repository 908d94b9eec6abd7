// The copy commands of the catalogue window's popup menus, with the system
// clipboard read back after each one.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "tests/support/app.h"
#include "tests/support/catalogue_window.h"

namespace {

const QString kBefore = QStringLiteral("déjà là");
const QString kUnchanged = QStringLiteral("<unchanged>");

QAction* Command(const QString& name) { return App().Olun->findChild<QAction*>(name); }

void SelectFilm(const QString& title) {
  FilmListBox* list = App().Olun->Lst_Film;
  if (title.isEmpty()) {
    list->SetItemIndex(-1);
    return;
  }
  const int index = list->IndexOf(Text::ToAnsi(title));
  QVERIFY2(index >= 0, qPrintable(title));
  const QModelIndex item = list->model()->index(index, 0);
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
  QCOMPARE(App().Olun->SLbl_Titre->text(), title);
}

}  // namespace

class CopyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void commandsAndTheirMenus_data();
  void commandsAndTheirMenus();
  void copies_data();
  void copies();
  void emptyFilmList();

 private:
  std::unique_ptr<CatalogueWindow> window_;
  QString films_;
};

void CopyTest::initTestCase() {
  window_ = std::make_unique<CatalogueWindow>();
  films_ = window_->Folder("films");
  WriteCard(films_ + "alien.film",
            {"Alien", "Ridley Scott", "1979", "USA", "Science-fiction", "117",
             "Sigourney Weaver;Tom Skerritt;John Hurt", "Dans l'espace."});
  WritePoster(films_ + "alien.jpg");
  WriteCard(films_ + "laurel.film", {"Laurel et Hardy au Far West", "Laurel & Hardy", "1937", "USA",
                                     "Comédie", "65", "Stan Laurel", "Un âne."});
  WriteCard(films_ + "zero.film", {"Zéro", "", "", "", "", "", "A;B;", ""});
  // Catalogues copied from Windows: posters spelt otherwise than their cards.
  WriteCard(films_ + "ZULU.FILM", {"Zulu", "", "", "", "", "", "", ""});
  WritePoster(films_ + "ZULU.JPG");
  WriteCard(films_ + "zulu_dawn.film", {"Zulu Dawn", "", "", "", "", "", "", ""});
  WritePoster(films_ + "Zulu_Dawn.Jpg");
  QVERIFY(window_->Start(films_, CatalogueWindow::Show::Exposed));
}

void CopyTest::cleanupTestCase() { window_.reset(); }

void CopyTest::commandsAndTheirMenus_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("caption");
  QTest::newRow("title") << "PopupMenu_SLbl_Titre"
                         << "PopMnu_Copier_Titre"
                         << "&Copier";
  QTest::newRow("director") << "PopupMenu_SLbl_Realisateur"
                            << "PopMnu_Copier_Realisateur"
                            << "&Copier";
  QTest::newRow("year") << "PopupMenu_SLbl_Annee"
                        << "PopMnu_copier_Anne"
                        << "&Copier";
  QTest::newRow("nationality") << "PopupMenu_SLbl_Nationalite"
                               << "PopMnu_Copier_Nationalite"
                               << "&Copier";
  QTest::newRow("type") << "PopupMenu_SLbl_Type"
                        << "PopMnu_Copier_Type"
                        << "&Copier";
  QTest::newRow("duration") << "PopupMenu_SLbl_Duree"
                            << "PopMnu_Copier_Duree"
                            << "&Copier";
  QTest::newRow("actor") << "PopupMenu_Acteurs"
                         << "PopMnu_Copier_Acteur"
                         << "&Copier l'acteur selectionné";
  QTest::newRow("actors") << "PopupMenu_Acteurs"
                          << "PopMnu_Copier_Acteurs"
                          << "Copier tous les &acteurs";
  QTest::newRow("film") << "PopupMenu_Films"
                        << "PopMnu_Film"
                        << "&Copier le film selectionné";
  QTest::newRow("films") << "PopupMenu_Films"
                         << "PopMnu_Films"
                         << "Copier tous les &films";
  QTest::newRow("poster") << "PopupMnu_Apercus"
                          << "PopMnu_CopyFilename"
                          << "&Copier le nom du fichier";
}

void CopyTest::commandsAndTheirMenus() {
  QFETCH(QString, menu);
  QFETCH(QString, command);
  QFETCH(QString, caption);
  const QMenu* popup = App().Olun->findChild<QMenu*>(menu);
  QVERIFY(popup != nullptr);
  QAction* action = Command(command);
  QVERIFY(action != nullptr);
  QVERIFY(popup->actions().contains(action));
  QCOMPARE(action->text(), caption);
}

void CopyTest::copies_data() {
  QTest::addColumn<QString>("film");  // selected title, "" for none
  QTest::addColumn<int>("actor");     // selected actor row, -1 for none
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("expected");  // kUnchanged: the clipboard keeps what it had

  const QString alien = "Alien", laurel = "Laurel et Hardy au Far West", zero = "Zéro";
  const QString zulus = "\r\nZulu\r\nZulu Dawn";
  QTest::newRow("title") << alien << -1 << "PopMnu_Copier_Titre" << alien;
  QTest::newRow("director with &") << laurel << -1 << "PopMnu_Copier_Realisateur"
                                   << "Laurel & Hardy";
  QTest::newRow("year") << alien << -1 << "PopMnu_copier_Anne"
                        << "1979";
  QTest::newRow("nationality") << alien << -1 << "PopMnu_Copier_Nationalite"
                               << "USA";
  QTest::newRow("type with accent") << laurel << -1 << "PopMnu_Copier_Type"
                                    << "Comédie";
  QTest::newRow("duration") << alien << -1 << "PopMnu_Copier_Duree"
                            << "117";
  QTest::newRow("empty field") << zero << -1 << "PopMnu_Copier_Realisateur" << kUnchanged;

  QTest::newRow("selected actor") << alien << 1 << "PopMnu_Copier_Acteur"
                                  << "Tom Skerritt";
  QTest::newRow("no actor selected") << alien << -1 << "PopMnu_Copier_Acteur" << kUnchanged;
  QTest::newRow("all actors") << alien << -1 << "PopMnu_Copier_Acteurs"
                              << "Sigourney Weaver\r\nTom Skerritt\r\nJohn Hurt";
  QTest::newRow("single actor") << laurel << 0 << "PopMnu_Copier_Acteurs"
                                << "Stan Laurel";
  QTest::newRow("last actor empty") << zero << -1 << "PopMnu_Copier_Acteurs"
                                    << "A\r\nB\r\n";

  QTest::newRow("selected film") << laurel << -1 << "PopMnu_Film" << laurel;
  QTest::newRow("no film selected") << "" << -1 << "PopMnu_Film" << kUnchanged;
  QTest::newRow("all films in list order")
      << zero << -1 << "PopMnu_Films" << alien + "\r\n" + laurel + "\r\n" + zero + zulus;
  QTest::newRow("all films without a selection")
      << "" << -1 << "PopMnu_Films" << alien + "\r\n" + laurel + "\r\n" + zero + zulus;

  QTest::newRow("poster file name, not its path") << alien << -1 << "PopMnu_CopyFilename"
                                                  << "alien.jpg";
  // The name as the folder spells it, as the display finds the poster.
  QTest::newRow("poster spelt in capitals like its card") << "Zulu" << -1 << "PopMnu_CopyFilename"
                                                          << "ZULU.JPG";
  QTest::newRow("poster spelt otherwise than its card")
      << "Zulu Dawn" << -1 << "PopMnu_CopyFilename"
      << "Zulu_Dawn.Jpg";
  QTest::newRow("card without poster") << laurel << -1 << "PopMnu_CopyFilename" << kUnchanged;
  QTest::newRow("poster with no film selected") << "" << -1 << "PopMnu_CopyFilename" << kUnchanged;
}

void CopyTest::copies() {
  QFETCH(QString, film);
  QFETCH(int, actor);
  QFETCH(QString, command);
  QFETCH(QString, expected);
  window_->shown.clear();
  SelectFilm(film.isEmpty() ? QString("Alien") : film);
  if (film.isEmpty()) {
    SelectFilm(QString());
  }
  if (actor < 0) {
    App().Olun->Lst_Acteurs->clearSelection();
  } else {
    App().Olun->Lst_Acteurs->setCurrentRow(actor);
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(kBefore);

  QAction* action = Command(command);
  QVERIFY(action != nullptr);
  action->trigger();

  QCOMPARE(clipboard->text(), expected == kUnchanged ? kBefore : expected);
  QVERIFY(window_->shown.empty());
  // Copying changes nothing on the window.
  QCOMPARE(App().Olun->SLbl_Titre->text(), film.isEmpty() ? QString("Alien") : film);
}

void CopyTest::emptyFilmList() {
  const QString empty = window_->Path("vide") + "/";
  MakeFolder(empty);
  Films().SetFilmPath(Text::ToPath(empty));
  App().Olun->LoadFilmList();
  QCOMPARE(App().Olun->Lst_Film->Count(), 0);
  QGuiApplication::clipboard()->setText(kBefore);
  for (const char* command : {"PopMnu_Films", "PopMnu_Film", "PopMnu_CopyFilename"}) {
    Command(command)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), kBefore);
  }
  Films().SetFilmPath(Text::ToPath(films_));
  App().Olun->LoadFilmList();
}

QTEST_MAIN(CopyTest)
#include "tst_copy.moc"
