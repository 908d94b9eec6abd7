// The catalogue window's commands that change the catalogue: add, modify
// and delete, through the real window and its modal dialogs.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>
#include <memory>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "editors/add.h"
#include "editors/edit.h"
#include "platform/case_edit.h"
#include "platform/settings.h"
#include "platform/widgets.h"
#include "tests/support/app.h"
#include "tests/support/cards.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/modal.h"

namespace {

void Select(const QString& title) {
  App().Olun->Lst_Film->SetItemIndex(App().Olun->Lst_Film->IndexOf(Text::ToAnsi(title)));
}

QString Caption() { return App().Olun->Frame_LstFilm->title(); }

}  // namespace

class CatalogueCommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CatalogueWindow> window_;
  std::unique_ptr<DialogFixture> fx_;

  // Cards (file name -> title) in the fixture's film directory, loaded.
  void Open(const std::vector<std::pair<QString, QString>>& cards) {
    for (const auto& [file, title] : cards) {
      WriteFile(fx_->FilmFile(file), CardBytes({title, "Réalisateur", "1979", "", "", "", "", ""}));
    }
    CatalogueWindow::Open(Text::ToPath(fx_->filmDir.path()) + "/");
  }

 private slots:
  void initTestCase() {
    window_ = std::make_unique<CatalogueWindow>();
    QVERIFY(window_->Start(window_->Path("config") + "/"));
  }
  void cleanupTestCase() { window_.reset(); }
  void init() {
    fx_ = std::make_unique<DialogFixture>();
    App().Add->Chk_NameAuto->setChecked(true);
  }
  void cleanup() { fx_.reset(); }

  void addCommand();
  void addCancelled();
  void addEqualTitle();
  void addReplacingCard();
  void modifyCommand();
  void modifyCancelledOrCardGone();
  void deleteCommand_data();
  void deleteCommand();
  void deleteReadOnlyFiles_data();
  void deleteReadOnlyFiles();
  void filmListModelKeepsQtsRules();
};

void CatalogueCommandsTest::addCommand() {
  Open({{"casablanca.film", "Casablanca"}, {"zorro.film", "Zorro"}});
  QCOMPARE(Films().FilmCount(), 2);
  const bool opened = WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [](QWidget*) {
        App().Add->Edt_Titre->setText("Alien");
        App().Add->Edt_Realisateur->setText("Ridley Scott");
        App().Add->Btn_OkEdit->click();
      });
  QVERIFY(opened);
  QVERIFY(fx_->shown.empty());
  QCOMPARE(ListedTitles(), (QStringList{"Alien", "Casablanca", "Zorro"}));
  QCOMPARE(Selected(), QString("Alien"));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Ridley Scott"));
  QCOMPARE(Films().FilmCount(), 3);
  QCOMPARE(Caption(), QString("Liste des films (3)"));
  QCOMPARE(App().Olun->focusWidget(), static_cast<QWidget*>(App().Olun->Edt_Find));
  QCOMPARE(App().Olun->Edt_Find->selectedText(), QString("ALIEN"));
  QCOMPARE(App().Olun->FindFilmByTitle("Alien"), std::string("alien.film"));
}

void CatalogueCommandsTest::addCancelled() {
  Open({{"casablanca.film", "Casablanca"}});
  QVERIFY(WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [](QWidget*) {
        App().Add->Edt_Titre->setText("Alien");
        QTest::keyClick(App().Add, Qt::Key_Escape);
      }));
  QCOMPARE(ListedTitles(), QStringList{"Casablanca"});
  QCOMPARE(Caption(), QString("Liste des films (1)"));
  QCOMPARE(fx_->FilmDirEntries(), QStringList{"casablanca.film"});
  QVERIFY(App().Add->Added().saved.card.empty());
}

void CatalogueCommandsTest::addEqualTitle() {
  Open({{"casablanca.film", "Casablanca"}, {"zorro.film", "Zorro"}});
  QVERIFY(WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [](QWidget*) {
        App().Add->Chk_NameAuto->setChecked(false);
        App().Add->Edt_FileName->setText("casablanca 2");
        App().Add->Edt_Titre->setText("Casablanca");
        App().Add->Btn_OkEdit->click();
      }));
  QCOMPARE(ListedTitles(), (QStringList{"Casablanca", "Casablanca", "Zorro"}));
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 0);
  QCOMPARE(Films().FilmCount(), 3);
  QCOMPARE(fx_->FilmDirEntries(),
           (QStringList{"casablanca 2.film", "casablanca.film", "zorro.film"}));
  // The title leads to the first card of the listing, here the new one.
  QCOMPARE(App().Olun->FindFilmByTitle("Casablanca"), std::string("casablanca 2.film"));
}

void CatalogueCommandsTest::addReplacingCard() {
  Open({{"Alien.FILM", "Le huitième passager"}, {"zorro.film", "Zorro"}});
  QVERIFY(WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [](QWidget*) {
        App().Add->Edt_Titre->setText("Alien");
        App().Add->Btn_OkEdit->click();
      }));
  QCOMPARE(fx_->Texts(Msg::Kind::Confirmation),
           QStringList{"Le fichier « Alien.FILM » existe déjà. Voulez-vous le remplacer ?"});
  // One entry per card file: the replaced card's entry is gone.
  QCOMPARE(ListedTitles(), (QStringList{"Alien", "Zorro"}));
  QCOMPARE(Selected(), QString("Alien"));
  QCOMPARE(Films().FilmCount(), 2);
  QCOMPARE(Caption(), QString("Liste des films (2)"));
  QCOMPARE(fx_->FilmDirEntries(), (QStringList{"Alien.FILM", "zorro.film"}));
  QCOMPARE(App().Olun->FindFilmByTitle("Alien"), std::string("Alien.FILM"));
  QCOMPARE(App().Olun->FindFilmByTitle(Text::ToAnsi("Le huitième passager")), std::string());
}

void CatalogueCommandsTest::modifyCommand() {
  Open({{"alien.film", "Alien"}, {"brazil.film", "Brazil"}, {"casablanca.film", "Casablanca"}});
  WritePoster(fx_->FilmFile("alien.jpg"));
  const QByteArray poster = ReadFile(fx_->FilmFile("alien.jpg"));
  Select("Alien");
  QVERIFY(WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); },
      [](QWidget*) {
        QCOMPARE(App().Edit->Edt_Titre->text(), QString("Alien"));
        App().Edit->Edt_Titre->setText("Casablanca II");
        App().Edit->Btn_OkEdit->click();
      }));
  QCOMPARE(App().Edit->EditedFilmFile(), fx_->FilmPathOf("alien.film"));
  QCOMPARE(ListedTitles(), (QStringList{"Brazil", "Casablanca", "Casablanca II"}));
  QCOMPARE(Selected(), QString("Casablanca II"));
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Casablanca II"));
  QCOMPARE(Films().FilmCount(), 3);
  QCOMPARE(Caption(), QString("Liste des films (3)"));
  QCOMPARE(fx_->FilmDirEntries(),
           (QStringList{"alien.film", "alien.jpg", "brazil.film", "casablanca.film"}));
  QCOMPARE(ReadFile(fx_->FilmFile("alien.jpg")), poster);
  QVERIFY(fx_->shown.empty());
  QCOMPARE(App().Olun->FindFilmByTitle("Casablanca II"), std::string("alien.film"));
  QCOMPARE(App().Olun->FindFilmByTitle("Alien"), std::string());

  // A title equal to another but for the case of a to z: the first such
  // entry is selected.
  Select("Brazil");
  QVERIFY(WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); },
      [](QWidget*) {
        App().Edit->Edt_Titre->setText("CASABLANCA");
        App().Edit->Btn_OkEdit->click();
      }));
  QCOMPARE(App().Olun->Lst_Film->Count(), 3);
  QCOMPARE(Text::FromAnsi(App().Olun->Lst_Film->Item(App().Olun->Lst_Film->ItemIndex())).toUpper(),
           QString("CASABLANCA"));
  QCOMPARE(App().Olun->Lst_Film->ItemIndex(), 0);
}

void CatalogueCommandsTest::modifyCancelledOrCardGone() {
  Open({{"alien.film", "Alien"}, {"brazil.film", "Brazil"}});
  const QByteArray alien = ReadFile(fx_->FilmFile("alien.film"));
  Select("Alien");
  QVERIFY(WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); },
      [](QWidget*) {
        App().Edit->Edt_Titre->setText("Aliens");
        App().Edit->Btn_Annuler->click();
      }));
  QCOMPARE(ReadFile(fx_->FilmFile("alien.film")), alien);
  QCOMPARE(ListedTitles(), (QStringList{"Alien", "Brazil"}));
  QCOMPARE(Selected(), QString("Alien"));

  // A card removed behind the program's back: nothing opens.
  QFile::remove(fx_->FilmFile("brazil.film"));
  Select("Brazil");
  QVERIFY(!WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); }, [](QWidget*) {}));
  QVERIFY(fx_->shown.empty());
  QCOMPARE(ListedTitles(), (QStringList{"Alien", "Brazil"}));

  // No selection: nothing happens.
  App().Olun->Lst_Film->SetItemIndex(-1);
  QVERIFY(!WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); }, [](QWidget*) {}));
  QVERIFY(!WhileModal(
      App().Edit, [] { App().Olun->Btn_Delete->click(); }, [](QWidget*) {}));
  QVERIFY(fx_->shown.empty());
}

void CatalogueCommandsTest::deleteCommand_data() {
  QTest::addColumn<QStringList>("files");    // card files, "file=title"
  QTest::addColumn<QStringList>("posters");  // poster files
  QTest::addColumn<QString>("title");        // the entry deleted
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QStringList>("filesAfter");
  QTest::addColumn<QStringList>("listAfter");
  QTest::addColumn<QString>("selectedAfter");

  const QStringList three{"alien.film=Alien", "casablanca.film=Casablanca", "zorro.film=Zorro"};
  QTest::newRow("middle film with poster")
      << three << QStringList{"alien.jpg", "casablanca.jpg"} << "Casablanca" << true
      << QStringList{"alien.film", "alien.jpg", "zorro.film"} << QStringList{"Alien", "Zorro"}
      << "Alien";
  QTest::newRow("answered no") << three << QStringList{"casablanca.jpg"} << "Casablanca" << false
                               << QStringList{"alien.film", "casablanca.film", "casablanca.jpg",
                                              "zorro.film"}
                               << QStringList{"Alien", "Casablanca", "Zorro"} << "Casablanca";
  QTest::newRow("film without poster") << three << QStringList{"alien.jpg"} << "Zorro" << true
                                       << QStringList{"alien.film", "alien.jpg", "casablanca.film"}
                                       << QStringList{"Alien", "Casablanca"} << "Alien";
  QTest::newRow("Windows spelling")
      << QStringList{"Alien.FILM=Alien", "zorro.film=Zorro"} << QStringList{"Alien.JPG"} << "Alien"
      << true << QStringList{"zorro.film"} << QStringList{"Zorro"} << "Zorro";
  QTest::newRow("only film") << QStringList{"alien.film=Alien"} << QStringList{"alien.jpg"}
                             << "Alien" << true << QStringList{} << QStringList{} << "<none>";
}

void CatalogueCommandsTest::deleteCommand() {
  QFETCH(QStringList, files);
  QFETCH(QStringList, posters);
  QFETCH(QString, title);
  QFETCH(bool, yes);
  QFETCH(QStringList, filesAfter);
  QFETCH(QStringList, listAfter);
  QFETCH(QString, selectedAfter);

  std::vector<std::pair<QString, QString>> cards;
  for (const QString& entry : files) {
    cards.emplace_back(entry.section('=', 0, 0), entry.section('=', 1));
  }
  for (const QString& poster : posters) {
    WritePoster(fx_->FilmFile(poster));
  }
  Open(cards);
  fx_->shown.clear();
  const int count = Films().FilmCount();
  Select(title);
  App().Olun->Edt_Find->SetTextInCase("AVANT");
  fx_->answers = {yes};
  App().Olun->Btn_Delete->click();

  QCOMPARE(fx_->Texts(Msg::Kind::Confirmation),
           QStringList{"Supprimer le film \"" + title + "\" ?"});
  QCOMPARE(fx_->shown.size(), std::size_t(1));
  QCOMPARE(fx_->FilmDirEntries(), filesAfter);
  QCOMPARE(ListedTitles(), listAfter);
  QCOMPARE(Selected(), selectedAfter);
  const int expectedCount = yes ? count - 1 : count;
  QCOMPARE(Films().FilmCount(), expectedCount);
  QCOMPARE(Caption(), QString("Liste des films (%1)").arg(expectedCount));
  if (!yes || listAfter.isEmpty()) {
    QCOMPARE(App().Olun->Edt_Find->text(), QString("AVANT"));
  } else {
    QCOMPARE(App().Olun->Edt_Find->text(), selectedAfter.toUpper());
    QCOMPARE(App().Olun->SLbl_Titre->text(), selectedAfter);
  }
  QCOMPARE(App().Olun->FindFilmByTitle(Text::ToAnsi(title)).empty(), yes);
}

// Every change the window makes to the film list keeps the rules views rely
// on (rows announced before they are read, indexes valid, one column), and
// the model shows what the list holds.
void CatalogueCommandsTest::filmListModelKeepsQtsRules() {
  QAbstractItemModel* model = App().Olun->Lst_Film->model();
  const QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
  const auto modelTitles = [model] {
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row) {
      titles << model->index(row, 0).data().toString();
    }
    return titles;
  };

  // Loading.
  Open({{"casablanca.film", "Casablanca"}, {"zorro.film", "Zorro"}, {"brazil.film", "Brazil"}});
  QCOMPARE(modelTitles(), (QStringList{"Brazil", "Casablanca", "Zorro"}));

  // Adding, in the middle of the list.
  QVERIFY(WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [](QWidget*) {
        App().Add->Edt_Titre->setText("Ben-Hur");
        App().Add->Btn_OkEdit->click();
      }));
  QCOMPARE(modelTitles(), (QStringList{"Ben-Hur", "Brazil", "Casablanca", "Zorro"}));

  // Modifying a title moves its entry.
  Select("Ben-Hur");
  QVERIFY(WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); },
      [](QWidget*) {
        App().Edit->Edt_Titre->setText("Vertigo");
        App().Edit->Btn_OkEdit->click();
      }));
  QCOMPARE(modelTitles(), (QStringList{"Brazil", "Casablanca", "Vertigo", "Zorro"}));

  // Deleting.
  Select("Casablanca");
  App().Olun->Btn_Delete->click();
  QCOMPARE(modelTitles(), (QStringList{"Brazil", "Vertigo", "Zorro"}));

  // Changing folder: to one without cards, and back.
  CatalogueWindow::Open(Text::ToPath(fx_->outside.path()) + "/");
  QCOMPARE(model->rowCount(), 0);
  CatalogueWindow::Open(Text::ToPath(fx_->filmDir.path()) + "/");
  QCOMPARE(modelTitles(), (QStringList{"Brazil", "Vertigo", "Zorro"}));
  QCOMPARE(modelTitles(), ListedTitles());
  QVERIFY(fx_->Texts(Msg::Kind::TopLevel).isEmpty());
}

QTEST_MAIN(CatalogueCommandsTest)
#include "tst_catalogue_commands.moc"

// A read-only file is not erased: the command stops there with what was
// already erased left erased, and the entry and count stay.
void CatalogueCommandsTest::deleteReadOnlyFiles_data() {
  QTest::addColumn<QString>("readOnly");
  QTest::addColumn<QStringList>("filesAfter");

  QTest::newRow("card") << "alien.film" << QStringList{"alien.film", "alien.jpg", "zorro.film"};
  QTest::newRow("poster") << "alien.jpg" << QStringList{"alien.jpg", "zorro.film"};
}

void CatalogueCommandsTest::deleteReadOnlyFiles() {
  QFETCH(QString, readOnly);
  QFETCH(QStringList, filesAfter);

  WritePoster(fx_->FilmFile("alien.jpg"));
  Open({{"alien.film", "Alien"}, {"zorro.film", "Zorro"}});
  QVERIFY(QFile::setPermissions(fx_->FilmFile(readOnly), QFile::ReadOwner | QFile::ReadGroup));
  fx_->shown.clear();
  Select("Alien");
  fx_->answers = {true};
  App().Olun->Btn_Delete->click();

  QCOMPARE(fx_->Texts(Msg::Kind::TopLevel), QStringList{"Accès au fichier refusé."});
  QCOMPARE(fx_->FilmDirEntries(), filesAfter);
  QCOMPARE(ListedTitles(), (QStringList{"Alien", "Zorro"}));
  QCOMPARE(Films().FilmCount(), 2);
  QCOMPARE(Caption(), QString("Liste des films (2)"));
}
