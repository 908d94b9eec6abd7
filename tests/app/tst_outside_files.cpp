// Catalogues as they come from outside, through the real window: file names
// that are not UTF-8, FIFOs where cards and posters go, lines of megabytes,
// a film directory stored without its trailing separator.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "editors/add.h"
#include "editors/edit.h"
#include "platform/case_edit.h"
#include "platform/settings.h"
#include "platform/widgets.h"
#include "tests/support/cards.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/files.h"
#include "tests/support/modal.h"

namespace {

using test::CardText;
using test::Exists;
using test::Names;

std::string Jpeg() { return JpegBytes({20, 30}, Qt::darkRed).toStdString(); }

}  // namespace

class OutsideFilesTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CatalogueWindow> window_;
  std::unique_ptr<DialogFixture> fx_;
  std::string dir_;  // the film directory with its "/"

  void Load() { CatalogueWindow::Open(dir_); }

 private slots:
  void initTestCase() {
    window_ = std::make_unique<CatalogueWindow>();
    QVERIFY(window_->Start(window_->Path("config") + "/"));
  }
  void cleanupTestCase() { window_.reset(); }
  void init() {
    fx_ = std::make_unique<DialogFixture>();
    dir_ = Films().FilmPath();
  }
  void cleanup() { fx_.reset(); }

  void latin1NamesWorkLikeAnyOther();
  void specialFilesNeverBlock();
  void posterDestinationThatIsAFifoIsRefusedBeforeTheCard();
  void hugeLinesAreShownCutButKeptWhole();
  void filmPathWithoutSeparatorNamesItsFolder();
};

void OutsideFilesTest::latin1NamesWorkLikeAnyOther() {
  // "Été" as an old medium stores it: Latin-1 bytes, not UTF-8.
  const std::string card = dir_ + "\xC9t\xE9.film";
  const std::string poster = dir_ + "\xC9t\xE9.jpg";
  test::WriteFile(card, CardText({"\xC9t\xE9", "Rohmer", "1986", "France", "", "", "A;B", ""}));
  test::WriteFile(poster, Jpeg());
  Load();

  QCOMPARE(App().Olun->Lst_Film->Items(), std::vector<std::string>{"\xC9t\xE9"});
  QVERIFY2(fx_->shown.empty(), fx_->shown.empty() ? "" : qPrintable(fx_->shown[0].text));
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Été"));
  QVERIFY(!App().Olun->PosterThumb.isNull());
  QVERIFY(!NoPosterShown());
  QCOMPARE(App().Olun->StatusPanel(1), QFile::decodeName("\xC9t\xE9.film"));
  QCOMPARE(App().Olun->FindFilmByTitle("\xC9t\xE9"), std::string("\xC9t\xE9.film"));

  // Copied: the poster's name as the display shows it.
  QApplication::clipboard()->clear();
  App().Olun->PopMnu_CopyFilename->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QFile::decodeName("\xC9t\xE9.jpg"));

  // Edited: the card under its own bytes is rewritten, nothing else appears.
  QVERIFY(WhileModal(
      App().Edit, [] { App().Olun->Btn_Modifier->click(); },
      [](QWidget*) {
        App().Edit->Edt_Realisateur->setText("Éric Rohmer");
        App().Edit->Btn_OkEdit->click();
      }));
  QVERIFY2(fx_->shown.empty(), fx_->shown.empty() ? "" : qPrintable(fx_->shown[0].text));
  QCOMPARE(test::ReadFile(card),
           CardText({"\xC9t\xE9", "\xC9ric Rohmer", "1986", "France", "", "", "A;B", ""}));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Éric Rohmer"));
  QVERIFY(!App().Olun->PosterThumb.isNull());
  QCOMPARE(Names(dir_), (std::set<std::string>{"\xC9t\xE9.film", "\xC9t\xE9.jpg"}));

  // Deleted: card and poster both go.
  App().Olun->Btn_Delete->click();
  QCOMPARE(fx_->Texts(Msg::Kind::Confirmation).size(), qsizetype(1));
  QCOMPARE(fx_->Texts(Msg::Kind::TopLevel), QStringList());
  QVERIFY(!Exists(card));
  QVERIFY(!Exists(poster));
  QCOMPARE(App().Olun->Lst_Film->Count(), 0);
}

void OutsideFilesTest::specialFilesNeverBlock() {
  // Without a writer, opening any of these for reading would wait for ever.
  QCOMPARE(mkfifo((dir_ + "x.film").c_str(), 0666), 0);
  QCOMPARE(mkfifo((dir_ + "alien.jpg").c_str(), 0666), 0);
  test::WriteFile(dir_ + "alien.film", CardText({"Alien", "Scott", "", "", "", "", "", ""}));
  Load();

  QCOMPARE(App().Olun->Lst_Film->Items(), std::vector<std::string>{"Alien"});
  QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (1)"));
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Scott"));
  // A FIFO is no poster.
  QVERIFY(NoPosterShown());
  QVERIFY(fx_->shown.empty());
}

void OutsideFilesTest::posterDestinationThatIsAFifoIsRefusedBeforeTheCard() {
  Load();
  QCOMPARE(mkfifo((dir_ + "alien.jpg").c_str(), 0666), 0);
  const std::string source = Text::ToPath(fx_->OutsideFile("affiche.jpg"));
  test::WriteFile(source, Jpeg());
  QVERIFY(WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [&](QWidget*) {
        App().Add->Chk_NameAuto->setChecked(true);
        App().Add->Edt_Titre->setText("Alien");
        App().Add->Edt_EditPoster->setText(Text::FromPath(source));
        App().Add->Btn_OkEdit->click();
      }));
  QCOMPARE(fx_->Texts(Msg::Kind::TopLevel), QStringList{"Accès au fichier refusé."});
  // Checked before the card was written: nothing new in the folder.
  QCOMPARE(fx_->FilmDirEntries(), QStringList{"alien.jpg"});
  struct stat st {};
  QCOMPARE(lstat((dir_ + "alien.jpg").c_str(), &st), 0);
  QVERIFY(S_ISFIFO(st.st_mode));
}

void OutsideFilesTest::hugeLinesAreShownCutButKeptWhole() {
  // Lines of megabytes: what the window shows is cut, what it looks up is whole.
  const std::string title = "Long" + std::string(8 << 20, 't');
  const std::string summary(8 << 20, 'r');
  const std::string huge = CardText({title, "Scott", "", "", "", "", "A;B", summary});
  test::WriteFile(dir_ + "long.film", huge);
  test::WriteFile(dir_ + "zorro.film", CardText({"Zorro", "", "", "", "", "", "", ""}));
  Load();

  QVERIFY(fx_->shown.empty());
  QCOMPARE(App().Olun->Lst_Film->Count(), 2);
  QCOMPARE(App().Olun->Lst_Film->Item(0), title);
  QCOMPARE(App().Olun->SLbl_Titre->text().size(), Text::kShownChars);
  QVERIFY(App().Olun->SLbl_Titre->text().startsWith("Longtt"));
  QCOMPARE(App().Olun->Resume->toPlainText().size(), Text::kShownChars);
  QVERIFY(App().Olun->Edt_Find->text().size() <= Text::kShownChars);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Scott"));
  QCOMPARE(App().Olun->FindFilmByTitle(title), std::string("long.film"));
  // A title that only begins like it is another title.
  QCOMPARE(App().Olun->FindFilmByTitle(title.substr(0, Text::kShownChars)), std::string());

  // Moving through the list and back reads the card again, never writes it.
  QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Down);
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Zorro"));
  QTest::keyClick(App().Olun->Lst_Film, Qt::Key_Up);
  QCOMPARE(App().Olun->SLbl_Realisateur->text(), QString("Scott"));
  QCOMPARE(test::ReadFile(dir_ + "long.film"), huge);
  QVERIFY(fx_->shown.empty());
}

void OutsideFilesTest::filmPathWithoutSeparatorNamesItsFolder() {
  // As stored by hand, without the trailing "/".
  const QString folder = fx_->filmDir.path();
  SettingsKey::Store().setValue("FilmPath", folder);
  test::WriteFile(dir_ + "casablanca.film", CardText({"Casablanca", "", "", "", "", "", "", ""}));
  window_->DestroyWindows();
  QVERIFY(window_->CreateWindows());
  App().Olun->show();
  QVERIFY(QTest::qWaitForWindowExposed(App().Olun));
  QCOMPARE(Films().FilmPath(), Text::ToPath(folder) + "/");
  QCOMPARE(App().Olun->Lst_Film->Items(), std::vector<std::string>{"Casablanca"});

  // An added card lands inside the folder, not beside it.
  QVERIFY(WhileModal(
      App().Add, [] { App().Olun->Btn_Add->click(); },
      [](QWidget*) {
        App().Add->Chk_NameAuto->setChecked(true);
        App().Add->Edt_Titre->setText("Hors dossier");
        App().Add->Btn_OkEdit->click();
      }));
  QVERIFY2(fx_->shown.empty(), fx_->shown.empty() ? "" : qPrintable(fx_->shown[0].text));
  QVERIFY(Exists(dir_ + "hors_dossier.film"));
  QVERIFY(!Exists(Text::ToPath(folder) + "hors_dossier.film"));
}

QTEST_MAIN(OutsideFilesTest)
#include "tst_outside_files.moc"
