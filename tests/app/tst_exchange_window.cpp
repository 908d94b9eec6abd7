// The exchange commands of the catalogue window: the menu button in the
// status bar, the exports with their file choice and confirmation, and the
// import through its preview.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "tests/support/app.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/modal.h"

class ExchangeWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CatalogueWindow> window_;
  std::unique_ptr<DialogFixture> fx_;

  void Open() {
    WriteFile(fx_->FilmFile("alien.film"),
              CardBytes({"Alien", "Ridley Scott", "1979", "", "", "", "", ""}));
    CatalogueWindow::Open(Text::ToPath(fx_->filmDir.path()) + "/");
  }

 private slots:
  void initTestCase() {
    window_ = std::make_unique<CatalogueWindow>();
    QVERIFY(window_->Start(window_->Path("config") + "/"));
  }
  void cleanupTestCase() { window_.reset(); }
  void init() { fx_ = std::make_unique<DialogFixture>(); }
  void cleanup() { fx_.reset(); }

  void menuButtonInTheStatusBar() {
    TFrm_Olun* olun = App().Olun;
    QCOMPARE(olun->Btn_Exchange->parentWidget(), olun->StatBar);
    QCOMPARE(olun->Btn_Exchange->text(), QString("Échan&ges"));
    QCOMPARE(olun->PopMnu_Export->title(), QString("&Exporter..."));
    QCOMPARE(olun->PopMnu_ExportCsv->text(), QString("Tableur (CSV)"));
    QCOMPARE(olun->PopMnu_ExportWeb->text(), QString("Catalogue web"));
    QCOMPARE(olun->PopMnu_Import->text(), QString("&Importer une collection..."));
    QVERIFY(!olun->Btn_Exchange->accessibleName().isEmpty());
  }

  void exportAsksBeforeReplacing() {
    Open();
    const QString csv = fx_->OutsideFile("films.csv");
    fx_->files = {csv};
    App().Olun->PopMnu_ExportCsv->trigger();
    QVERIFY(ReadFile(csv).startsWith("\xEF\xBB\xBFTitre;"));
    QVERIFY(fx_->Texts(Msg::Kind::Information).join("").contains("1 fiche(s) exportée(s)"));

    // Refused once: the file stays as it was.
    WriteFile(csv, "mine");
    fx_->files = {csv};
    fx_->answers = {false};
    App().Olun->PopMnu_ExportCsv->trigger();
    QCOMPARE(ReadFile(csv), QByteArray("mine"));
    QVERIFY(fx_->Texts(Msg::Kind::Confirmation).join("").contains("existe déjà"));

    // Inside the film directory: never.
    fx_->files = {fx_->FilmFile("films.csv")};
    App().Olun->PopMnu_ExportCsv->trigger();
    QVERIFY(fx_->Texts(Msg::Kind::Error).join("").contains("répertoire des films"));
    QVERIFY(!QFile::exists(fx_->FilmFile("films.csv")));
  }

  void importThroughThePreview() {
    Open();
    const QString csv = fx_->OutsideFile("t.csv");
    WriteFile(csv, "Titre;Réalisateur;Année\r\nAlien;Scott;1979\r\nŁódź;Wajda;\r\n");
    fx_->files = {csv};
    QString summary;
    ModalWatch watch(
        [&](QWidget* modal) {
          if (modal->objectName() != "Frm_Import") {
            return;
          }
          summary = modal->findChild<QLabel*>("Lbl_Summary")->text();
          QCOMPARE(modal->findChild<QListWidget*>("Lst_Replaced")->count(), 1);
          modal->findChild<QRadioButton*>("RBtn_Replace")->click();
          modal->findChild<QPushButton*>("Btn_DoImport")->click();
        },
        ModalWatch::Times::Every);
    App().Olun->PopMnu_Import->trigger();
    QVERIFY(watch.Seen().contains("Frm_Import"));
    QVERIFY2(summary.startsWith("1 film(s) à ajouter, 1 titre(s) déjà dans le catalogue"),
             qPrintable(summary));
    QVERIFY(fx_->Texts(Msg::Kind::Information)
                .join("")
                .contains("1 fiche(s) ajoutée(s), 1 remplacée(s), 0 ignorée(s), 0 refusée(s)"));
    QCOMPARE(App().Olun->Lst_Film->Count(), 2);
    QCOMPARE(App().Olun->Frame_LstFilm->title(), QString("Liste des films (2)"));
    QCOMPARE(ReadFile(fx_->FilmFile("alien.film")),
             CardBytes({"Alien", "Scott", "1979", "", "", "", "", ""}));
  }

  // A table naming its posters by absolute paths (as the program's own
  // export does): the preview lists them, and the import takes them.
  void previewListsPostersOutsideTheTable() {
    Open();
    const QString poster = fx_->OutsideFile("elsewhere.jpg");
    WriteFile(poster, JpegBytes());
    const QString csv = fx_->OutsideFile("t.csv");
    WriteFile(csv, ("Titre;Affiche\r\nBrazil;" + poster + "\r\n").toUtf8());
    fx_->files = {csv};
    QStringList listed;
    bool shown = false;
    ModalWatch watch(
        [&](QWidget* modal) {
          if (modal->objectName() != "Frm_Import") {
            return;
          }
          const auto* list = modal->findChild<QListWidget*>("Lst_OutsidePosters");
          shown = !list->isHidden();
          for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
          }
          modal->findChild<QPushButton*>("Btn_DoImport")->click();
        },
        ModalWatch::Times::Every);
    App().Olun->PopMnu_Import->trigger();
    QVERIFY(shown);
    QCOMPARE(listed, QStringList{"ligne 2 : " + poster});
    QCOMPARE(ReadFile(fx_->FilmFile("brazil.jpg")), ReadFile(poster));
  }

  void importCancelledAtThePreviewWritesNothing() {
    Open();
    const QString csv = fx_->OutsideFile("t.csv");
    WriteFile(csv, "Titre\r\nNouveau\r\n");
    fx_->files = {csv};
    ModalWatch watch;  // rejects every modal window
    App().Olun->PopMnu_Import->trigger();
    QCOMPARE(fx_->FilmDirEntries(), QStringList{"alien.film"});
    QCOMPARE(App().Olun->Lst_Film->Count(), 1);
  }
};

QTEST_MAIN(ExchangeWindowTest)
#include "tst_exchange_window.moc"
