// The about box: layout, the hover and reset looks of its links, the link
// targets, and how it opens and closes from the catalogue window.

#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "app/olun.h"
#include "app/program.h"
#include "dialogs/about.h"
#include "platform/messages.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/modal.h"

namespace {

// Looks pairs this colour with an underline for the highlighted state, and layout expects the same
// blue on the version label, so a change here touches both checks.
const QColor kBlue(0, 0, 255);
const QColor kWindowText(0, 0, 0);
// Looks tests for this colour before the window text, and both branches want a plain font. If the
// two colours were equal, a link as first shown would read R instead of I.
const QColor kButtonText(0, 128, 0);  // told apart from the window text on purpose

// One letter per link, Lbl_Url, Lbl_ETovrane, Lbl_FILMUrl in that order:
// I as first shown (window text, no style), H highlighted, R at rest.
QString Looks(const TFrm_About& about) {
  // The three letters make one comparable string: "RHR" means the mail link is highlighted while
  // its two neighbours are at rest.
  QString looks;
  for (const QLabel* link : {about.Lbl_Url, about.Lbl_ETovrane, about.Lbl_FILMUrl}) {
    const QColor colour = link->palette().color(QPalette::WindowText);
    const QFont font = link->font();
    // Both resting states need this, so a link that got its colour back but kept the underline is
    // neither R nor I.
    const bool plain = !font.underline() && !font.bold() && !font.italic() && !font.strikeOut();
    if (colour == kBlue && font.underline()) {
      looks += 'H';
    } else if (colour == kButtonText && plain) {
      looks += 'R';
    } else if (colour == kWindowText && plain) {
      looks += 'I';
    } else {
      // No expected string holds this mark, so a half-reset link fails the comparison and its
      // position in the string tells which link it was.
      looks += '?';
    }
  }
  return looks;
}

// Collects what the links hand to the desktop.
class Desktop : public QObject {
  Q_OBJECT
 public:
  // The list grows with each handled address and is shared by the rows of links, which empties it
  // before clicking.
  QList<QUrl> opened;
 public slots:
  // QDesktopServices calls this by name through the meta-object, so it has to stay a slot that
  // takes one QUrl, under the name passed in initTestCase.
  void Open(const QUrl& url) { opened << url; }
};

}  // namespace

// Two sorts of dialog are tested. Layout, logo, closing and centring use the program's own
// App().About, whose looks and position outlive a showing; the hover and link tests build a local
// TFrm_About for each row, so that no row starts from what another left behind. Qt Test runs the
// slots in the order declared here.
class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void layout();
  void logo();
  void hoverAndReset_data();
  void hoverAndReset();
  void links_data();
  void links();
  void closing_data();
  void closing();
  void centredAtEveryShowingAndLooksCarryOver();

 private:
  std::unique_ptr<CatalogueWindow> window_;
  // Qt keeps a pointer to this object while it is registered as a URL handler, so cleanupTestCase
  // unregisters it before the test object goes.
  Desktop desktop_;
};

// The palette comes first, so the dialogs are created under the two distinct colours that Looks
// depends on. If the start then fails, QVERIFY returns and Qt Test skips the test functions.
void AboutTest::initTestCase() {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::WindowText, kWindowText);
  palette.setColor(QPalette::ButtonText, kButtonText);
  QApplication::setPalette(palette);

  window_ = std::make_unique<CatalogueWindow>();
  QVERIFY(window_->Start(window_->Folder("films"), CatalogueWindow::Show::No));

  // Handlers go by scheme. With these two in place, a click on a web or mail link lands in
  // desktop_ instead of starting a browser or a mail program.
  QDesktopServices::setUrlHandler("http", &desktop_, "Open");
  QDesktopServices::setUrlHandler("mailto", &desktop_, "Open");
}

void AboutTest::cleanupTestCase() {
  QDesktopServices::unsetUrlHandler("http");
  QDesktopServices::unsetUrlHandler("mailto");
  window_.reset();
}

void AboutTest::layout() {
  const TFrm_About& about = *App().About;
  QCOMPARE(about.objectName(), QString("Frm_About"));
  QCOMPARE(about.windowTitle(), QString("A propos"));
  // The drawn 193 pixels and a line under them for TMDb's attribution.
  QCOMPARE(about.size(), QSize(401, 216));
  QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));

  QCOMPARE(about.Img_About->geometry(), QRect(8, 8, 167, 125));
  QCOMPARE(about.Lbl_Name->geometry(), QRect(192, 8, 153, 25));
  QCOMPARE(about.Lbl_Version->geometry(), QRect(352, 24, 40, 13));
  QCOMPARE(about.Lbl_Copyright->geometry(), QRect(192, 48, 201, 65));
  // The corner alone is fixed here, since the width follows the text and font; the loop further
  // down checks that the address fits.
  QCOMPARE(about.Lbl_FILMUrl->pos(), QPoint(200, 120));
  QCOMPARE(about.Btn_Ok->geometry(), QRect(312, 152, 75, 25));
  QCOMPARE(about.Frame_Contact->geometry(), QRect(8, 136, 281, 49));
  QCOMPARE(about.Lbl_Url->parentWidget(), static_cast<QWidget*>(about.Frame_Contact));
  QCOMPARE(about.Lbl_ETovrane->parentWidget(), static_cast<QWidget*>(about.Frame_Contact));

  QCOMPARE(about.Lbl_Name->text(), QString("Ombrelune"));
  QCOMPARE(about.Lbl_Name->font().pixelSize(), 16);
  QVERIFY(about.Lbl_Name->font().bold());
  QCOMPARE(about.Lbl_Name->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  QCOMPARE(about.Lbl_Version->text(), QString("beta 3"));
  QVERIFY(about.Lbl_Version->font().italic());
  QCOMPARE(about.Lbl_Version->palette().color(QPalette::WindowText), kBlue);
  QVERIFY(about.Lbl_Version->alignment() & Qt::AlignRight);
  QCOMPARE(about.Btn_Ok->text(), QString("&Ok"));
  QVERIFY(about.Btn_Ok->isDefault());
  QCOMPARE(about.Frame_Contact->title(), QString("Contact"));
  QCOMPARE(about.Lbl_TMDb->text(),
           QString("Ce produit utilise l'API TMDb mais n'est ni approuvé ni certifié par TMDb."));
  // Under every other control, whole on its line.
  QVERIFY(about.Lbl_TMDb->y() >= about.Frame_Contact->geometry().bottom());
  QVERIFY(about.Lbl_TMDb->sizeHint().width() <= about.Lbl_TMDb->width());
  // QRect::bottom() is the last row inside the rectangle, so with a height of 216 a label may
  // reach row 215 but not 216.
  QVERIFY(about.Lbl_TMDb->geometry().bottom() < about.height());

  // The credits end on a colon that leads to the address below them.
  const QString credits = about.Lbl_Copyright->text();
  QVERIFY(credits.contains(".FILM"));
  // Trimming lets spaces or line breaks follow the colon without failing the check.
  QVERIFY(credits.trimmed().endsWith(':'));
  QVERIFY(about.Lbl_Copyright->wordWrap());

  // Each address reads in full, inside the dialog, over no other link.
  QCOMPARE(about.Lbl_Url->text(), QString(About::kMakerUrl));
  QCOMPARE(about.Lbl_ETovrane->text(), QString(About::kMakerMail));
  QCOMPARE(about.Lbl_FILMUrl->text(), QString(About::kFilmCardUrl));
  for (const QLabel* link : {about.Lbl_Url, about.Lbl_ETovrane, about.Lbl_FILMUrl}) {
    QVERIFY(link->width() >= link->sizeHint().width());
    // geometry() is in the parent's coordinates, so it is held against the parent's rectangle and
    // not the dialog's. Two of the links sit in the group box.
    QVERIFY(link->parentWidget()->rect().contains(link->geometry()));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
  }
  QVERIFY(!about.Lbl_Url->geometry().intersects(about.Lbl_ETovrane->geometry()));
}

void AboutTest::logo() {
  const QImage logo(":/dialogs/logo.png");
  QCOMPARE(logo.size(), QSize(167, 125));
  QVERIFY(!logo.hasAlphaChannel());
  // The picture, the pixmap and the control in layout all measure 167 by 125, so the logo fills
  // its place at its own size.
  QCOMPARE(App().About->Img_About->pixmap().size(), QSize(167, 125));
}

// The rows spell out the rule. Entering a link highlights it and puts the others at rest; the
// group box, the bare dialog, the credits, the logo and the button put all three at rest; the name
// and version labels change nothing on a move but reset on a click.
void AboutTest::hoverAndReset_data() {
  QTest::addColumn<QStringList>("steps");  // "move:<control>" or "click:<control>"
  QTest::addColumn<QString>("looks");
  QTest::newRow("first showing") << QStringList() << "III";
  QTest::newRow("over the web link") << QStringList{"move:Lbl_Url"} << "HRR";
  QTest::newRow("over the mail link") << QStringList{"move:Lbl_ETovrane"} << "RHR";
  QTest::newRow("over the card site link") << QStringList{"move:Lbl_FILMUrl"} << "RRH";
  QTest::newRow("web link, then bare group box")
      << QStringList{"move:Lbl_Url", "move:Frame_Contact"} << "RRR";
  QTest::newRow("web link to mail link across the group box")
      << QStringList{"move:Lbl_Url", "move:Frame_Contact", "move:Lbl_ETovrane"} << "RHR";
  QTest::newRow("bare dialog") << QStringList{"move:Lbl_FILMUrl", "move:Frm_About"} << "RRR";
  QTest::newRow("credits") << QStringList{"move:Lbl_Url", "move:Lbl_Copyright"} << "RRR";
  QTest::newRow("logo") << QStringList{"move:Lbl_Url", "move:Img_About"} << "RRR";
  QTest::newRow("Ok button") << QStringList{"move:Lbl_ETovrane", "move:Btn_Ok"} << "RRR";
  QTest::newRow("name label keeps the look")
      << QStringList{"move:Lbl_FILMUrl", "move:Lbl_Name"} << "RRH";
  QTest::newRow("version label keeps the look")
      << QStringList{"move:Lbl_Url", "move:Lbl_Version"} << "HRR";
  QTest::newRow("name label before any hover") << QStringList{"move:Lbl_Name"} << "III";
  QTest::newRow("click on the name")
      << QStringList{"move:Lbl_Url", "move:Lbl_Name", "click:Lbl_Name"} << "RRR";
  QTest::newRow("click on the version")
      << QStringList{"move:Lbl_FILMUrl", "move:Lbl_Version", "click:Lbl_Version"} << "RRR";
  QTest::newRow("click on the logo") << QStringList{"click:Img_About"} << "RRR";
}

void AboutTest::hoverAndReset() {
  QFETCH(QStringList, steps);
  QFETCH(QString, looks);
  TFrm_About about;  // a fresh one: the looks carry over between showings
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  for (const QString& step : steps) {
    // Takes what follows the first colon, so "move:Lbl_Url" gives "Lbl_Url".
    const QString name = step.section(':', 1);
    // findChild looks among the descendants and not at the dialog itself, so the dialog's own name
    // is matched apart.
    QWidget* control = name == about.objectName() ? &about : about.findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QPoint place = control->rect().center();
    if (control == &about) {
      // The group box covers x 8 to 288 and the button starts at 312, so x 300 falls in the gap.
      // The dialog's centre, (200, 107), would lie on the credits label.
      place = QPoint(300, 160);  // between the group box and the button
    } else if (control == about.Frame_Contact) {
      // The group box is 281 wide, which puts this point at x 269, near its right edge, instead of
      // at its centre.
      place = QPoint(control->width() - 12, control->height() / 2);
    }
    QVERIFY(control->rect().contains(place));
    if (step.startsWith("move:")) {
      QTest::mouseMove(control, place);
    } else {
      QTest::mouseClick(control, Qt::LeftButton, {}, place);
    }
  }
  // Looks is read once, after the last step, so a row checks the outcome of its whole sequence.
  QCOMPARE(Looks(about), looks);
}

void AboutTest::links_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<QUrl>("target");
  QTest::newRow("web") << "Lbl_Url" << QUrl("http://www.ombrelune.example/");
  // The mail target is more than the address shown on the label: it also has to carry the subject.
  QTest::newRow("mail") << "Lbl_ETovrane"
                        << QUrl("mailto:contact@ombrelune.example?subject=Ombrelune");
  QTest::newRow("card site") << "Lbl_FILMUrl" << QUrl("http://www.fiches-films.example/");
}

void AboutTest::links() {
  QFETCH(QString, link);
  QFETCH(QUrl, target);
  TFrm_About about;
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  desktop_.opened.clear();
  QLabel* label = about.findChild<QLabel*>(link);
  QVERIFY(label != nullptr);
  QTest::mouseClick(label, Qt::LeftButton);
  // Comparing the whole list also catches a click that opens its target twice.
  QCOMPARE(desktop_.opened, QList<QUrl>{target});
  QVERIFY(about.isVisible());  // a link leaves the dialog open

  // Right clicks and the other controls open nothing.
  QTest::mouseClick(label, Qt::RightButton);
  QTest::mouseClick(about.Lbl_Copyright, Qt::LeftButton);
  // The count is still the one from the first left click, so neither of the two later clicks added
  // an address.
  QCOMPARE(desktop_.opened.size(), 1);
}

void AboutTest::closing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Ok") << "Ok";
  QTest::newRow("Enter") << "Enter";
  QTest::newRow("Escape") << "Escape";
  QTest::newRow("close box") << "close";
}

void AboutTest::closing() {
  QFETCH(QString, how);
  // Set inside the watch and checked after the click, so a button that opens nothing fails the
  // test instead of passing unnoticed.
  bool shown = false;
  const ModalWatch watch(
      [&](QWidget* modal) {
        shown = modal == App().About;
        // Enter and Escape are sent to this button below, which stands for a real key press only
        // if the button has the focus when the dialog opens.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(App().About->Btn_Ok));
        if (how == "Ok") {
          QTest::mouseClick(App().About->Btn_Ok, Qt::LeftButton);
        } else if (how == "Enter") {
          QTest::keyClick(App().About->Btn_Ok, Qt::Key_Return);
        } else if (how == "Escape") {
          QTest::keyClick(App().About->Btn_Ok, Qt::Key_Escape);
        } else {
          App().About->close();
        }
      },
      ModalWatch::Times::Once);
  // The click comes back once the dialog has closed, so the watch that closes it must exist
  // beforehand.
  QTest::mouseClick(App().Olun->Btn_About, Qt::LeftButton);
  QVERIFY(shown);
  QVERIFY(!App().About->isVisible());
  QVERIFY(App().About != nullptr);  // hidden, never destroyed
}

void AboutTest::centredAtEveryShowingAndLooksCarryOver() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The size is the one checked in layout, and the division drops the half pixel: a screen of 1920
  // by 1080 at the origin gives (759, 432).
  const QPoint centre(screen.left() + (screen.width() - 401) / 2,
                      screen.top() + (screen.height() - 216) / 2);
  const ModalWatch watch(
      [&](QWidget*) {
        QCOMPARE(App().About->pos(), centre);
        App().About->move(centre + QPoint(50, 40));  // the user moves it away
        QTest::mouseMove(App().About->Lbl_Url);
        QTest::keyClick(App().About->Btn_Ok, Qt::Key_Return);
      },
      ModalWatch::Times::Once);
  QTest::mouseClick(App().Olun->Btn_About, Qt::LeftButton);
  // Read after the dialog was hidden: closing it with a key does not take the highlight off the
  // link.
  QCOMPARE(Looks(*App().About), QString("HRR"));

  QString looksWhenShown;
  const ModalWatch watch2(
      [&](QWidget*) {
        QCOMPARE(App().About->pos(), centre);
        // Taken before anything touches the second showing, so the highlight can only come from
        // the first one. The position, by contrast, is back at the centre despite the move.
        looksWhenShown = Looks(*App().About);
        App().About->Btn_Ok->click();
      },
      ModalWatch::Times::Once);
  QTest::mouseClick(App().Olun->Btn_About, Qt::LeftButton);
  QCOMPARE(looksWhenShown, QString("HRR"));
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
