// The directory chooser: volumes, the directory list, the drive box with its
// refused volumes, and the change of film directory from the catalogue window.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "dialogs/dirlistbox.h"
#include "dialogs/drive_combo_box.h"
#include "dialogs/opendir.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/volumes.h"
#include "tests/support/app.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/modal.h"

namespace {

const QString kRefused = QStringLiteral("L'unité démandée est indisponible.");

QStringList Entries(const QListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) {
    entries << list->item(i)->text();
  }
  return entries;
}

// Gives null when no row has exactly this text, and the first one from the top when several do.
// The click helpers check for null before using the row.
QListWidgetItem* Entry(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

// Mouse events of an item view go to its viewport, and visualItemRect uses the viewport's
// coordinates too. A failed check here leaves this helper but not the test that called it.
void ClickEntry(QListWidget* list, const QString& text) {
  QListWidgetItem* item = Entry(list, text);
  QVERIFY2(item != nullptr, qPrintable(text));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void DoubleClickEntry(QListWidget* list, const QString& text) {
  QListWidgetItem* item = Entry(list, text);
  QVERIFY2(item != nullptr, qPrintable(text));
  // The place is worked out before the clicks, because opening a folder refills the list and the
  // item may then be gone.
  const QPoint place = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
}

// The user picks the volume `root` in the drive box.
void ChooseVolume(DriveComboBox* combo, const QString& root) {
  // Looks the volume up by the data stored with the entry, not by the text shown for it.
  const int index = combo->findData(root);
  QVERIFY2(index >= 0, qPrintable(root));
  combo->setCurrentIndex(index);
  // setCurrentIndex does not send activated, which Qt keeps for choices made by the user, so it is
  // sent by hand. It goes out even when the index was already current.
  emit combo->activated(index);
}

// What the refusal message saw when it came up.
struct Refusal {
  // The onBox hook fills these four fields while the message is up. They show whether the dialog
  // had already gone back to the old volume by then, which a check made afterwards could not tell.
  QString text;
  QString comboDrive;
  QString listDirectory;
  bool dialogVisible;
};

// Each value names one way to leave the chooser; the switch in choosing acts it out. The last four
// end without Btn_Select.
enum class Choice {
  DoubleClick,
  Enter,
  HighlightOnly,
  RootOfSlash,
  OtherFolder,
  EnterOnDriveBox,
  Cancel,
  Escape,
  CloseBox
};

}  // namespace

// Lets the enum travel through QVariant, which the test table's column and QFETCH rely on.
Q_DECLARE_METATYPE(Choice)

class OpenDirTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void volumeOf_data();
  void volumeOf();
  void driveReady_data();
  void driveReady();
  void listShowsRootPathAndSortedSubfolders();
  void openingNeedsDoubleClickOrEnter();
  void driveReturnsToItsLastFolder();
  void largeFolderListsItsSubfoldersAfterwards();

  void dialogLayout();
  void opensOnTheFilmDirectory_data();
  void opensOnTheFilmDirectory();
  void choosing_data();
  void choosing();
  void refusedVolume_data();
  void refusedVolume();
  void refusedTwiceWhenLastDriveIsGoneToo();
  void firstRefusalOfARunGoesToSlash();
  void refusedWhilePreparing();
  void unwritableStoreStillLoadsTheNewDirectory();

 private:
  QString Path(const QString& relative) const { return window_->Path(relative); }
  // Opens the chooser through its button; `act` runs while it is up.
  void ChangeDir(const std::function<void(TFrm_OpenDir*)>& act);

  std::unique_ptr<CatalogueWindow> window_;
  // Filled in initTestCase, which runs before the _data functions, so choosing_data can build its
  // rows from them.
  QString volA_, films_;
  // Holds Plain boxes only and is emptied before each row, whereas window_->shown holds boxes of
  // other kinds too.
  std::vector<Refusal> refusals_;
};

void OpenDirTest::initTestCase() {
  window_ = std::make_unique<CatalogueWindow>();

  volA_ = Path("volA");
  films_ = Path("volA/films");
  // The names exercise the sorting and filtering: mixed case, a hidden folder, and "10 courts"
  // against "9 longs", where text order puts 10 first. MakeFolder creates the parents, so volA
  // needs no entry of its own.
  for (const char* folder :
       {"volA/films/alpha", "volA/films/Beta", "volA/films/Zeta", "volA/films/.cache",
        "volA/films/10 courts", "volA/films/9 longs", "volA/autres", "volB", "empty"}) {
    MakeFolder(Path(folder));
  }
  WriteFilm(films_ + "/alien.film", "Alien");
  WriteFilm(films_ + "/brazil.film", "Brazil");
  WriteFilm(Path("volA/autres/casa.film"), "Casablanca");
  WriteFilm(Path("volB/seul.film"), "Seul");
  const QString a = volA_, b = Path("volB"), e = Path("empty"), m = Path("missing");
  // The source is set before Start, so the program never begins with the machine's real volumes.
  // "missing" is offered although no such folder exists and "empty" has nothing in it; these are
  // the two volumes to be refused. The paths are captured by value, so the function does not lean
  // on this test object.
  Volumes::SetVolumeSource([a, b, e, m] { return QStringList{m, a, "/", e, b}; });

  window_->onBox = [this](const Msg::Shown& box) {
    // The chooser may not exist yet while the program starts, and other kinds of box are not
    // refusals.
    if (box.kind == Msg::Kind::Plain && App().OpenDir != nullptr) {
      refusals_.push_back({box.text, App().OpenDir->DriveCombo->Drive(),
                           App().OpenDir->DirectoryList->Directory(), App().OpenDir->isVisible()});
    }
  };
  QVERIFY(window_->Start(films_ + "/", CatalogueWindow::Show::No));
  QVERIFY(App().OpenDir != nullptr);
  QCOMPARE(Films().FilmPath(), Text::ToPath(films_ + "/"));
}

void OpenDirTest::cleanupTestCase() {
  // The window goes first, so the test volumes stay in place for as long as its dialogs exist.
  window_.reset();
  Volumes::SetVolumeSource({});
}

// Runs before each test function and each row of a table, and puts back what an earlier one may
// have changed: the recorded boxes, the film directory, the stored value and the drive box.
void OpenDirTest::init() {
  window_->shown.clear();
  refusals_.clear();
  Films().SetFilmPath(Text::ToPath(films_ + "/"));
  // A marker that no choice can produce. Finding "avant" afterwards proves that nothing was
  // written to the store.
  StoreValue("FilmPath", "avant");
  // Each opening then moves the drive box to the film directory's volume.
  App().OpenDir->DriveCombo->SetDrive("/");
  QCOMPARE(App().OpenDir->LastDrive, QString("/"));
}

// The click on the button returns after the dialog has closed, so `act` runs from the watch in the
// meantime and normally closes the dialog itself. A failed check inside `act` leaves only that
// function, and the reject below then keeps the test from hanging.
void OpenDirTest::ChangeDir(const std::function<void(TFrm_OpenDir*)>& act) {
  bool shown = false;
  const ModalWatch watch(
      [&](QWidget* modal) {
        shown = true;
        QCOMPARE(modal, static_cast<QWidget*>(App().OpenDir));
        act(App().OpenDir);
        if (App().OpenDir->isVisible()) {  // a failed check leaves it open
          App().OpenDir->reject();
        }
      },
      ModalWatch::Times::Once);
  QTest::mouseClick(App().Olun->Btn_ChangeDir, Qt::LeftButton);
  QVERIFY(shown);
  QVERIFY(!App().OpenDir->isVisible());
}

void OpenDirTest::volumeOf_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("volume");
  QTest::newRow("root only") << "/home/films/"
                             << "/";
  QTest::newRow("longest prefix wins") << "/media/usb/films/"
                                       << "/media/usb";
  // Both "/media/usb" and "/media/usb/disque" contain this path; the longer root has to win,
  // whatever its place in the list.
  QTest::newRow("nested volume") << "/media/usb/disque/x"
                                 << "/media/usb/disque";
  QTest::newRow("the volume root itself") << "/media/usb"
                                          << "/media/usb";
  // "/media/usb" is a prefix of this text, but the next character is not a separator, so the path
  // belongs to "/".
  QTest::newRow("prefix is not a folder") << "/media/usbkey/films"
                                          << "/";
  QTest::newRow("double separator") << "/media/usb//"
                                    << "/media/usb";
  // Resolved first, the path is "/media/films", which lies outside "/media/usb".
  QTest::newRow("dot-dot leaves the volume") << "/media/usb/../films"
                                             << "/";
}

void OpenDirTest::volumeOf() {
  QFETCH(QString, path);
  QFETCH(QString, volume);
  const QStringList roots{"/", "/media/usb", "/media/usb/disque", "/mnt/b"};
  QCOMPARE(Volumes::VolumeOf(path, roots), volume);
  // None of the paths in the table lies under "/mnt/b", so without "/" among the roots there is no
  // volume to name and the result is empty.
  QCOMPARE(Volumes::VolumeOf(path, {"/mnt/b"}), QString());
}

void OpenDirTest::driveReady_data() {
  QTest::addColumn<QString>("content");  // what the root folder holds
  QTest::addColumn<bool>("ready");
  QTest::newRow("nothing") << "" << false;
  QTest::newRow("missing folder") << "<missing>" << false;
  // A hidden entry is enough to make a volume ready, even though the directory list leaves hidden
  // folders out.
  QTest::newRow("a hidden file only") << ".cache" << true;
  QTest::newRow("a subfolder only") << "sub/" << true;
  QTest::newRow("a card") << "alien.film" << true;
}

// The text in the first column says what to build: "<missing>" creates no folder, an empty text
// leaves the folder bare, a trailing slash makes a subfolder and anything else an empty file. The
// folder takes the row's name, so rows do not disturb each other.
void OpenDirTest::driveReady() {
  QFETCH(QString, content);
  QFETCH(bool, ready);
  const QString root = Path(QString("ready-%1").arg(QTest::currentDataTag()));
  if (content != "<missing>") {
    MakeFolder(root);
    if (content.endsWith('/')) {
      MakeFolder(root + "/" + content);
    } else if (!content.isEmpty()) {
      WriteFile(root + "/" + content, {});
    }
  }
  QCOMPARE(DriveReady(root), ready);
  QVERIFY(!DriveReady(QString()));
}

void OpenDirTest::listShowsRootPathAndSortedSubfolders() {
  DirectoryListBox list;
  // Links count for what they lead to: a folder shows, a file or nothing not.
  QVERIFY(QFile::link(films_ + "/alpha", films_ + "/lien"));
  QVERIFY(QFile::link(films_ + "/alien.film", films_ + "/fiche"));
  QVERIFY(QFile::link(films_ + "/nulle-part", films_ + "/casse"));
  list.SetDirectory(films_ + "/");
  // The links go before the first check, because a failed check returns at once and would leave
  // them to later tests. The list was already filled, so "lien" is still expected in it.
  QFile::remove(films_ + "/lien");
  QFile::remove(films_ + "/fiche");
  QFile::remove(films_ + "/casse");
  // The list was given a trailing slash and reports the folder without it.
  QCOMPARE(list.Directory(), films_);
  QCOMPARE(list.Drive(), volA_);
  // Root, the path down, then subfolders in alphabetical order, case
  // ignored, hidden ones left out.
  QCOMPARE(Entries(&list),
           QStringList({volA_, "films", "10 courts", "9 longs", "alpha", "Beta", "lien", "Zeta"}));
  QCOMPARE(list.currentItem()->text(), QString("films"));

  list.SetDirectory("/");
  QCOMPARE(list.Directory(), QString("/"));
  QCOMPARE(list.Drive(), QString("/"));
  QCOMPARE(Entries(&list).value(0), QString("/"));
  // What "/" holds depends on the machine, so one of two usual folders will do.
  QVERIFY(Entries(&list).contains("tmp") || Entries(&list).contains("usr"));
}

void OpenDirTest::openingNeedsDoubleClickOrEnter() {
  DirectoryListBox list;
  list.resize(265, 249);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  list.SetDirectory(films_);
  // Created after the first SetDirectory, so it counts only the user's moves: Enter on Zeta, the
  // double click on the root and Enter on films make the 3 checked below.
  QSignalSpy moved(&list, &DirectoryListBox::DirectoryChanged);

  ClickEntry(&list, "Zeta");
  QCOMPARE(list.currentItem()->text(), QString("Zeta"));
  QCOMPARE(list.Directory(), films_);
  QCOMPARE(moved.count(), 0);

  QTest::keyClick(&list, Qt::Key_Return);
  QCOMPARE(list.Directory(), films_ + "/Zeta");
  QCOMPARE(Entries(&list), QStringList({volA_, "films", "Zeta"}));

  DoubleClickEntry(&list, volA_);
  QCOMPARE(list.Directory(), volA_);
  QCOMPARE(Entries(&list), QStringList({volA_, "autres", "films"}));

  // The rows are the root at 0, "autres" at 1 and "films" at 2. This time the keypad's Enter is
  // sent; the earlier step used the main key.
  list.setCurrentRow(2);
  QTest::keyClick(&list, Qt::Key_Enter);
  QCOMPARE(list.Directory(), films_);
  QCOMPARE(moved.count(), 3);

  // A folder removed since the list was filled: the nearest one above it.
  MakeFolder(films_ + "/temporaire");
  list.SetDirectory(films_);
  // The list was filled while the folder existed and still shows it. Opening the stale row falls
  // back to films_, the nearest folder left.
  QVERIFY(QDir(films_ + "/temporaire").removeRecursively());
  DoubleClickEntry(&list, "temporaire");
  QCOMPARE(list.Directory(), films_);
}

// The list remembers a folder for each volume. Going from alpha on volA to "/" returns to the
// starting folder, and going back to volA returns to alpha. The test needs the working directory
// to lie on "/".
void OpenDirTest::driveReturnsToItsLastFolder() {
  DirectoryListBox list;  // starts in the current folder, on "/"
  const QString start = list.Directory();
  QCOMPARE(list.Drive(), QString("/"));
  list.SetDirectory(films_ + "/alpha");
  list.SetDrive("/");
  QCOMPARE(list.Drive(), QString("/"));
  QCOMPARE(list.Directory(), start);
  list.SetDrive(volA_);
  QCOMPARE(list.Directory(), films_ + "/alpha");
  QCOMPARE(list.Drive(), volA_);
  // A volume never visited opens on its root.
  list.SetDrive(Path("volB"));
  QCOMPARE(list.Directory(), Path("volB"));
}

void OpenDirTest::largeFolderListsItsSubfoldersAfterwards() {
  // More files than one reading slice: the path shows at once, the
  // subfolders once the folder is read, and a folder left meanwhile adds
  // nothing to the next one.
  const QString big = Path("volA/grand");
  // Clears the folder even when a check fails and returns early, so the 9000 files do not linger
  // in volA.
  const auto removeBig = qScopeGuard([big] { QDir(big).removeRecursively(); });
  MakeFolder(big + "/zz");
  MakeFolder(big + "/Aa");
  MakeFolder(big + "/.cache");
  for (int i = 0; i < 9000; ++i) {
    WriteFile(big + QString("/f%1.film").arg(i), {});
  }
  DirectoryListBox list;
  list.SetDirectory(big);
  // Only the first two rows are compared here, since the subfolders may or may not have arrived
  // yet.
  QCOMPARE(Entries(&list).mid(0, 2), QStringList({volA_, "grand"}));
  QCOMPARE(list.currentItem()->text(), QString("grand"));
  // Keeps the event loop turning until the rest of the folder has been read. The hidden folder
  // stays out in this case too.
  QTRY_COMPARE(Entries(&list), QStringList({volA_, "grand", "Aa", "zz"}));
  QCOMPARE(list.currentItem()->text(), QString("grand"));

  // The second call follows at once, so the reading of the large folder is cut short while under
  // way.
  list.SetDirectory(big);
  list.SetDirectory(films_ + "/Zeta");
  QCOMPARE(Entries(&list), QStringList({volA_, "films", "Zeta"}));
  // Gives a leftover reading slice time to run. Without the wait, the last comparison would pass
  // even if late subfolders were still to be added.
  QTest::qWait(200);
  QCOMPARE(Entries(&list), QStringList({volA_, "films", "Zeta"}));
}

void OpenDirTest::dialogLayout() {
  TFrm_OpenDir* dialog = App().OpenDir;
  QCOMPARE(dialog->windowTitle(), QString("Selection d'un repertoire"));
  QCOMPARE(dialog->size(), QSize(280, 321));
  QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(dialog->DriveCombo->objectName(), QString("DriveCombo"));
  QCOMPARE(dialog->DirectoryList->objectName(), QString("DirectoryList"));
  QCOMPARE(dialog->DriveCombo->geometry().topLeft(), QPoint(8, 8));
  // Only the place and width of the drive box are fixed; its height is left to the style.
  QCOMPARE(dialog->DriveCombo->width(), 265);
  QCOMPARE(dialog->DirectoryList->geometry(), QRect(8, 32, 265, 249));
  QCOMPARE(dialog->Btn_Select->geometry(), QRect(8, 288, 129, 25));
  QCOMPARE(dialog->Btn_Annule->geometry(), QRect(144, 288, 129, 25));
  QCOMPARE(dialog->Btn_Select->text(), QString("&Selectionner"));
  QCOMPARE(dialog->Btn_Annule->text(), QString("&Annuler"));

  // The dialog's window may be activated a moment after it shows.
  ChangeDir([](TFrm_OpenDir* shown) {
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shown->DirectoryList));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shown->DriveCombo));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shown->Btn_Select));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus is left on this button when ChangeDir rejects the dialog, so the next opening
    // really has to move it back to the list.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shown->Btn_Annule));
  });
  // Every opening starts in the list, wherever the focus was left.
  ChangeDir([](TFrm_OpenDir* shown) {
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shown->DirectoryList));
  });
}

// An empty directory stands for the window's base folder and "/" for itself; other values are
// relative to that base. Nothing named "parti" or "ailleurs" is created, so those rows make the
// chooser climb: two levels up to films in the first case, up to the base folder in the second.
void OpenDirTest::opensOnTheFilmDirectory_data() {
  QTest::addColumn<QString>("filmPath");
  QTest::addColumn<QString>("directory");
  QTest::addColumn<QString>("drive");
  const QString films = "volA/films";
  QTest::newRow("film directory") << films + "/" << films << "volA";
  QTest::newRow("its folder is gone") << films + "/parti/loin/" << films << "volA";
  QTest::newRow("its volume is gone") << "ailleurs/films/"
                                      << ""
                                      << "/";
  QTest::newRow("root doubled") << "volA//"
                                << "volA"
                                << "volA";
}

void OpenDirTest::opensOnTheFilmDirectory() {
  QFETCH(QString, filmPath);
  QFETCH(QString, directory);
  QFETCH(QString, drive);
  Films().SetFilmPath(Text::ToPath(Path(filmPath)));
  const std::string before = Films().FilmPath();
  const QString expected = directory.isEmpty() ? window_->Path() : Path(directory);
  const QString expectedDrive = drive == "/" ? drive : Path(drive);
  ChangeDir([&](TFrm_OpenDir* shown) {
    QCOMPARE(shown->DirectoryList->Directory(), expected);
    QCOMPARE(shown->DirectoryList->Drive(), expectedDrive);
    // The list, the drive box and the box's selected entry each hold a volume, and they have to
    // agree once the dialog is up.
    QCOMPARE(shown->DriveCombo->Drive(), expectedDrive);
    QCOMPARE(shown->DriveCombo->currentData().toString(), expectedDrive);
    QTest::mouseClick(shown->Btn_Annule, Qt::LeftButton);
  });
  // Opening and cancelling leaves the film directory as it was, even when the chooser had to show
  // another folder because that one is gone.
  QCOMPARE(Films().FilmPath(), before);
  QVERIFY(refusals_.empty());
}

void OpenDirTest::choosing_data() {
  QTest::addColumn<Choice>("choice");
  QTest::addColumn<QString>("filmPath");  // "" when unchanged
  QTest::addColumn<QStringList>("titles");
  QTest::newRow("double click, Selectionner")
      << Choice::DoubleClick << films_ + "/alpha/" << QStringList();
  QTest::newRow("Enter, Selectionner") << Choice::Enter << films_ + "/Beta/" << QStringList();
  // Zeta is highlighted but never opened, so Selectionner takes the folder the list is in, which
  // is still films.
  QTest::newRow("highlighted only")
      << Choice::HighlightOnly << films_ + "/" << QStringList({"Alien", "Brazil"});
  QTest::newRow("other folder") << Choice::OtherFolder << volA_ + "/autres/"
                                << QStringList({"Casablanca"});
  // The film directory is the chosen folder plus a separator, so "/" becomes "//". The titles are
  // left empty because they are not compared for this choice.
  QTest::newRow("root of the system") << Choice::RootOfSlash << "//" << QStringList();
  // Enter picks nothing in the drive box: only a button or the list acts on it.
  QTest::newRow("Enter on the drive box")
      << Choice::EnterOnDriveBox << "" << QStringList({"Alien", "Brazil"});
  QTest::newRow("Annuler") << Choice::Cancel << "" << QStringList({"Alien", "Brazil"});
  QTest::newRow("Escape") << Choice::Escape << "" << QStringList({"Alien", "Brazil"});
  QTest::newRow("close box") << Choice::CloseBox << "" << QStringList({"Alien", "Brazil"});
}

void OpenDirTest::choosing() {
  QFETCH(Choice, choice);
  QFETCH(QString, filmPath);
  QFETCH(QStringList, titles);
  // init resets the path but not the list on screen. Loading it here gives the cancelled rows
  // their Alien and Brazil to find unchanged.
  App().Olun->LoadFilmList();
  ChangeDir([&](TFrm_OpenDir* shown) {
    DirectoryListBox* list = shown->DirectoryList;
    switch (choice) {
      case Choice::DoubleClick:
        DoubleClickEntry(list, "alpha");
        break;
      case Choice::Enter:
        ClickEntry(list, "Beta");
        QTest::keyClick(list, Qt::Key_Return);
        break;
      case Choice::HighlightOnly:
        ClickEntry(list, "Zeta");
        break;
      case Choice::OtherFolder:
        DoubleClickEntry(list, volA_);
        DoubleClickEntry(list, "autres");
        break;
      case Choice::RootOfSlash:
        ChooseVolume(shown->DriveCombo, "/");
        // Choosing the volume may land on a folder below its root, so the root row is opened as
        // well.
        DoubleClickEntry(list, "/");
        QCOMPARE(list->Directory(), QString("/"));
        break;
      case Choice::EnterOnDriveBox:
        // Moving to alpha first makes an unwanted acceptance visible: if Enter closed the dialog
        // or took the folder, the checks below or the film path would show it.
        DoubleClickEntry(list, "alpha");
        shown->DriveCombo->setFocus();
        QTest::keyClick(shown->DriveCombo, Qt::Key_Return);
        QTest::keyClick(shown->DriveCombo, Qt::Key_Enter);
        QVERIFY(shown->isVisible());
        QCOMPARE(list->Directory(), films_ + "/alpha");
        QTest::mouseClick(shown->Btn_Annule, Qt::LeftButton);
        return;
      // This and the two ways after it open another folder before leaving, so an unchanged film
      // path proves that browsing alone commits nothing. They return instead of breaking, which
      // skips the click on Btn_Select.
      case Choice::Cancel:
        DoubleClickEntry(list, "alpha");
        QTest::mouseClick(shown->Btn_Annule, Qt::LeftButton);
        return;
      case Choice::Escape:
        DoubleClickEntry(list, "alpha");
        QTest::keyClick(list, Qt::Key_Escape);
        return;
      case Choice::CloseBox: {
        DoubleClickEntry(list, "alpha");
        shown->close();
        return;
      }
    }
    QTest::mouseClick(shown->Btn_Select, Qt::LeftButton);
  });

  QVERIFY(window_->shown.empty());
  if (filmPath.isEmpty()) {
    QCOMPARE(Films().FilmPath(), Text::ToPath(films_ + "/"));
    // Leaving without a choice must not write the store either, not even the same path.
    QCOMPARE(StoredValue("FilmPath"), QString("avant"));
  } else {
    QCOMPARE(Text::FromPath(Films().FilmPath()), filmPath);
    // Stored at once, not only when the program closes.
    QCOMPARE(StoredValue("FilmPath"), filmPath);
    QCOMPARE(App().Olun->StatusPanel(0), filmPath);
  }
  if (choice != Choice::RootOfSlash) {  // "/" may hold cards of its own
    QCOMPARE(ListedTitles(), titles);
  }
}

void OpenDirTest::refusedVolume_data() {
  QTest::addColumn<QString>("volume");
  QTest::newRow("root folder without any entry") << "empty";
  QTest::newRow("root folder missing") << "missing";
}

void OpenDirTest::refusedVolume() {
  QFETCH(QString, volume);
  ChangeDir([&](TFrm_OpenDir* shown) {
    DoubleClickEntry(shown->DirectoryList, "alpha");
    QCOMPARE(App().OpenDir->LastDrive, volA_);
    ChooseVolume(shown->DriveCombo, Path(volume));
    QCOMPARE(refusals_.size(), size_t(1));
    // The drive box was already back when the message came up.
    QCOMPARE(refusals_[0].text, kRefused);
    // These two values were recorded while the message was up; the checks after them read the
    // dialog once the message is gone. Both have to give volA and its alpha folder.
    QCOMPARE(refusals_[0].comboDrive, volA_);
    QCOMPARE(refusals_[0].listDirectory, films_ + "/alpha");
    QCOMPARE(shown->DriveCombo->Drive(), volA_);
    QCOMPARE(shown->DriveCombo->currentData().toString(), volA_);
    QCOMPARE(shown->DirectoryList->Directory(), films_ + "/alpha");
    QCOMPARE(App().OpenDir->LastDrive, volA_);
    QTest::mouseClick(shown->Btn_Select, Qt::LeftButton);
  });
  QCOMPARE(Text::FromPath(Films().FilmPath()), films_ + "/alpha/");
  // The count is taken after Selectionner, so neither the refusal nor the choice that follows
  // brings up a second box.
  QCOMPARE(window_->shown.size(), size_t(1));
  QCOMPARE(window_->shown[0].kind, Msg::Kind::Plain);
}

void OpenDirTest::refusedTwiceWhenLastDriveIsGoneToo() {
  const QString volB = Path("volB");
  Films().SetFilmPath(Text::ToPath(volB + "/"));
  ChangeDir([&](TFrm_OpenDir* shown) {
    QCOMPARE(App().OpenDir->LastDrive, volB);
    // The card is the only entry in volB, so removing it makes the fallback volume unready as
    // well. Choosing "empty" is refused, the return to volB is refused in turn, and the dialog
    // stays on volB instead of trying again.
    QVERIFY(QFile::remove(volB + "/seul.film"));  // the volume is now empty
    ChooseVolume(shown->DriveCombo, Path("empty"));
    QCOMPARE(refusals_.size(), size_t(2));
    for (const Refusal& refusal : refusals_) {
      QCOMPARE(refusal.text, kRefused);
      QCOMPARE(refusal.comboDrive, volB);
    }
    QCOMPARE(shown->DriveCombo->Drive(), volB);
    QCOMPARE(shown->DirectoryList->Directory(), volB);
    QCOMPARE(App().OpenDir->LastDrive, volB);
    QTest::mouseClick(shown->Btn_Annule, Qt::LeftButton);
  });
  // Puts the card back for later tests. A failed check above leaves only its lambda, so this line
  // is still reached.
  WriteFilm(volB + "/seul.film", "Seul");
}

void OpenDirTest::firstRefusalOfARunGoesToSlash() {
  ChangeDir([](TFrm_OpenDir* shown) { shown->reject(); });  // drive box now on volA
  // Sets LastDrive back to "/" while the drive box stays on volA, as the two stand at the start of
  // a run. The refusal below therefore goes to "/" and not to the volume on show.
  App().OpenDir->FormCreate();
  QCOMPARE(App().OpenDir->LastDrive, QString("/"));
  ChangeDir([&](TFrm_OpenDir* shown) {
    QCOMPARE(App().OpenDir->LastDrive, QString("/"));  // the drive box did not change
    ChooseVolume(shown->DriveCombo, Path("empty"));
    QCOMPARE(refusals_.size(), size_t(1));
    QCOMPARE(refusals_[0].comboDrive, QString("/"));
    QCOMPARE(shown->DirectoryList->Drive(), QString("/"));
    QCOMPARE(App().OpenDir->LastDrive, QString("/"));
    QTest::mouseClick(shown->Btn_Annule, Qt::LeftButton);
  });
}

void OpenDirTest::refusedWhilePreparing() {
  App().OpenDir->FormCreate();
  // The film directory itself now lies on a volume that will be refused. init left the drive box
  // on "/", so opening the chooser has to switch it and meets the refusal before the dialog is
  // visible.
  Films().SetFilmPath(Text::ToPath(Path("empty") + "/"));
  ChangeDir([&](TFrm_OpenDir* shown) {
    QCOMPARE(refusals_.size(), size_t(1));
    QVERIFY(!refusals_[0].dialogVisible);  // shown before the dialog opened
    QCOMPARE(shown->DriveCombo->Drive(), QString("/"));
    QCOMPARE(shown->DirectoryList->Drive(), QString("/"));
    QTest::mouseClick(shown->Btn_Annule, Qt::LeftButton);
  });
  // The refusal moves the chooser to "/" but leaves the film directory alone, since the dialog was
  // cancelled.
  QCOMPARE(Text::FromPath(Films().FilmPath()), Path("empty") + "/");
}

void OpenDirTest::unwritableStoreStillLoadsTheNewDirectory() {
  const QString blocker = Path("un-fichier");
  WriteFile(blocker, {});
  // A plain file stands where a folder would be needed, so "config" cannot be created below it and
  // the write to the store fails.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + "/config");
  ChangeDir([&](TFrm_OpenDir* shown) {
    DoubleClickEntry(shown->DirectoryList, volA_);
    DoubleClickEntry(shown->DirectoryList, "autres");
    QTest::mouseClick(shown->Btn_Select, Qt::LeftButton);
  });
  // The usable store comes back before the first check, so a failure cannot leave the broken one
  // to later tests, and the last comparison reads the real value.
  UseConfigHome(Path("config"));

  QCOMPARE(window_->shown.size(), size_t(1));
  // The failed write is reported in a box of another kind than a refused volume, so the hook does
  // not add it to refusals_.
  QCOMPARE(window_->shown[0].kind, Msg::Kind::TopLevel);
  QVERIFY2(window_->shown[0].text.contains("FilmPath"), qPrintable(window_->shown[0].text));
  QCOMPARE(Text::FromPath(Films().FilmPath()), volA_ + "/autres/");
  QCOMPARE(ListedTitles(), QStringList({"Casablanca"}));
  // The new directory is in use and its card is listed, yet the store still holds the old value.
  QCOMPARE(StoredValue("FilmPath"), QString("avant"));
}

QTEST_MAIN(OpenDirTest)
#include "tst_opendir.moc"
