// The poster window: its size against the screen, caption, keys, full-screen
// mode and the print placeholder, driven through a real modal showing.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "platform/messages.h"
#include "tests/support/message_boxes.h"
#include "tests/support/modal.h"
#include "viewer/show.h"

namespace {

QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

QImage Picture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::darkRed);
  return picture;
}

// Shows the poster window modally and runs `body` once it is up; closes
// the window afterwards when `body` left it open. False when it never
// showed up.
bool WhileShown(const QImage& picture, const QString& title, const std::function<void()>& body) {
  return WhileModal(
      Frm_Img, [&] { Frm_Img->ShowPoster(picture, title); }, [&](QWidget*) { body(); });
}

void Activate() {
  Frm_Img->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(Frm_Img));
}

bool Frameless() { return bool(Frm_Img->windowFlags() & Qt::FramelessWindowHint); }

}  // namespace

class ShowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void windowFitsPictureAndScreen_data();
  void windowFitsPictureAndScreen();
  void captionAndApplicationTitle_data();
  void captionAndApplicationTitle();
  void onlyEscapeCloses_data();
  void onlyEscapeCloses();
  void fullScreenTwiceGivesBackPlaceAndSize_data();
  void fullScreenTwiceGivesBackPlaceAndSize();
  void closingEndsFullScreen();
  void printWithoutPrinterRefuses_data();
  void printWithoutPrinterRefuses();
  void printWithoutPosterDoesNothing();
  void popupMenuItems();

 private:
  std::unique_ptr<MessageBoxRecorder> boxes_;
  std::unique_ptr<QPrinter> printer_;
};

void ShowTest::initTestCase() {
  Msg::SetApplicationTitle("Ombrelune");
  // No print queue at all: a scheduler socket that cannot exist.
  qputenv("CUPS_SERVER", "/nonexistent/olun-no-cups.sock");
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/olun-no-bus");
  printer_ = std::make_unique<QPrinter>();
  Frm_Img = new TFrm_Img;
  Frm_Img->Printer = [this]() -> QPrinter& { return *printer_; };
}

void ShowTest::cleanupTestCase() {
  delete Frm_Img;
  Frm_Img = nullptr;
  boxes_.reset();
}

void ShowTest::init() { boxes_ = std::make_unique<MessageBoxRecorder>(); }

void ShowTest::windowFitsPictureAndScreen_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<bool>("clampWidth");
  QTest::addColumn<bool>("clampHeight");
  const QSize screen = Screen().size();
  QTest::newRow("smaller than the screen") << QSize(200, 300) << false << false;
  QTest::newRow("a few pixels") << QSize(16, 24) << false << false;
  QTest::newRow("taller than the screen") << QSize(300, screen.height() + 200) << false << true;
  QTest::newRow("wider than the screen") << QSize(screen.width() + 200, 300) << true << false;
  QTest::newRow("larger both ways")
      << QSize(screen.width() + 200, screen.height() + 200) << true << true;
}

void ShowTest::windowFitsPictureAndScreen() {
  QFETCH(QSize, picture);
  QFETCH(bool, clampWidth);
  QFETCH(bool, clampHeight);
  QRect outer, client;
  QSize viewport;
  bool horizontalBar = false, verticalBar = false;
  QVERIFY(WhileShown(Picture(picture), "Alien", [&] {
    outer = Frm_Img->frameGeometry();
    client = Frm_Img->geometry();
    viewport = Frm_Img->Scroll->viewport()->size();
    horizontalBar = Frm_Img->Scroll->horizontalScrollBar()->isVisible();
    verticalBar = Frm_Img->Scroll->verticalScrollBar()->isVisible();
  }));
  const QRect screen = Screen();
  if (clampHeight) {
    QCOMPARE(outer.height(), screen.height());
  } else {
    QCOMPARE(viewport.height(), picture.height());
  }
  if (clampWidth) {
    QCOMPARE(outer.width(), screen.width());
  } else {
    // Also when the height was clamped: the width makes room for the bar.
    QCOMPARE(viewport.width(), picture.width());
  }
  if (!clampWidth && !clampHeight) {
    QCOMPARE(client.size(), picture);
  }
  QCOMPARE(horizontalBar, clampWidth);
  QCOMPARE(verticalBar, clampHeight);
  // Centred on the screen, never above or left of it.
  QCOMPARE(outer.left(), std::max(0, (screen.width() - outer.width()) / 2));
  QCOMPARE(outer.top(), std::max(0, (screen.height() - outer.height()) / 2));
}

void ShowTest::captionAndApplicationTitle_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("caption");
  QTest::newRow("title") << "Le Voyage de Chihiro"
                         << "[Le Voyage de Chihiro] Ombrelune";
  QTest::newRow("empty title") << ""
                               << "[] Ombrelune";
}

void ShowTest::captionAndApplicationTitle() {
  QFETCH(QString, title);
  QFETCH(QString, caption);
  QString shownCaption, shownTitle;
  QVERIFY(WhileShown(Picture({100, 100}), title, [&] {
    shownCaption = Frm_Img->windowTitle();
    shownTitle = Msg::ApplicationTitle();
  }));
  QCOMPARE(shownCaption, caption);
  QCOMPARE(shownTitle, caption);
  QCOMPARE(Msg::ApplicationTitle(), QString("Ombrelune"));
  QCOMPARE(Frm_Img->windowTitle(), caption);  // kept until the next showing
}

void ShowTest::onlyEscapeCloses_data() {
  QTest::addColumn<bool>("fullScreen");
  QTest::newRow("window") << false;
  QTest::newRow("full screen") << true;
}

void ShowTest::onlyEscapeCloses() {
  QFETCH(bool, fullScreen);
  bool openAfterOtherKeys = false, openAfterEscape = true;
  QVERIFY(WhileShown(Picture({120, 80}), "Alien", [&] {
    if (fullScreen) {
      Frm_Img->PopMnu_FullScreen->trigger();
    }
    Activate();
    QTest::keyClick(Frm_Img, Qt::Key_A);
    QTest::keyClick(Frm_Img, Qt::Key_Return);
    QTest::keyClick(Frm_Img, Qt::Key_Space);
    openAfterOtherKeys = Frm_Img->isVisible();
    QTest::keyClick(Frm_Img, Qt::Key_Escape);
    openAfterEscape = Frm_Img->isVisible();
  }));
  QVERIFY(openAfterOtherKeys);
  QVERIFY(!openAfterEscape);
}

void ShowTest::fullScreenTwiceGivesBackPlaceAndSize_data() {
  QTest::addColumn<QString>("way");
  QTest::newRow("Ctrl+F") << "key";
  QTest::newRow("menu item") << "menu";
  QTest::newRow("double click") << "double click";
}

void ShowTest::fullScreenTwiceGivesBackPlaceAndSize() {
  QFETCH(QString, way);
  QRect outerBefore, clientBefore, fullGeometry, outerAfter, clientAfter;
  bool fullFrameless = false, fullChecked = false, fullOpen = false;
  bool afterFrameless = true, afterChecked = true, afterOpen = false;
  QSize labelAfter;
  const QSize picture(150, 220);
  QVERIFY(WhileShown(Picture(picture), "Alien", [&] {
    Activate();
    // Somewhere else than where the view command put it.
    Frm_Img->move(Frm_Img->pos() + QPoint(13, 7));
    outerBefore = Frm_Img->frameGeometry();
    clientBefore = Frm_Img->geometry();
    auto toggle = [&] {
      if (way == "key") {
        QTest::keyClick(Frm_Img, Qt::Key_F, Qt::ControlModifier);
      } else if (way == "menu") {
        Frm_Img->PopMnu_FullScreen->trigger();
      } else {
        QTest::mouseDClick(Frm_Img->Img_Show, Qt::LeftButton, {},
                           Frm_Img->Img_Show->rect().center());
      }
    };
    toggle();
    fullFrameless = Frameless();
    fullChecked = Frm_Img->PopMnu_FullScreen->isChecked();
    fullGeometry = Frm_Img->geometry();
    fullOpen = Frm_Img->isVisible() && Frm_Img->isModal();
    Activate();
    toggle();
    afterFrameless = Frameless();
    afterChecked = Frm_Img->PopMnu_FullScreen->isChecked();
    outerAfter = Frm_Img->frameGeometry();
    clientAfter = Frm_Img->geometry();
    afterOpen = Frm_Img->isVisible();
    labelAfter = Frm_Img->Img_Show->size();
  }));
  QVERIFY(fullFrameless);
  QVERIFY(fullChecked);
  QVERIFY(fullOpen);  // still the same modal showing
  QCOMPARE(fullGeometry, Screen());
  QVERIFY(!afterFrameless);
  QVERIFY(!afterChecked);
  QVERIFY(afterOpen);
  QCOMPARE(outerAfter, outerBefore);
  QCOMPARE(clientAfter, clientBefore);
  // The poster is back at its own size in view, not lost in a screen-sized area.
  QCOMPARE(labelAfter, picture);
}

void ShowTest::closingEndsFullScreen() {
  QVERIFY(WhileShown(Picture({300, 200}), "Alien", [&] {
    Frm_Img->PopMnu_FullScreen->trigger();
    QVERIFY(Frameless());
    Frm_Img->close();  // the window's own close, not the close command
  }));
  QVERIFY(!Frm_Img->PopMnu_FullScreen->isChecked());
  QVERIFY(!Frameless());

  bool checkedAtStart = true, framelessAtStart = true, enteredFullScreen = false;
  QSize client;
  QVERIFY(WhileShown(Picture({160, 120}), "Amadeus", [&] {
    checkedAtStart = Frm_Img->PopMnu_FullScreen->isChecked();
    framelessAtStart = Frameless();
    client = Frm_Img->geometry().size();
    Frm_Img->PopMnu_FullScreen->trigger();
    enteredFullScreen = Frameless() && Frm_Img->geometry() == Screen();
    QTest::keyClick(Frm_Img, Qt::Key_Escape);
  }));
  QVERIFY(!checkedAtStart);
  QVERIFY(!framelessAtStart);
  QCOMPARE(client, QSize(160, 120));
  QVERIFY(enteredFullScreen);  // the first toggle enters, as in a fresh window
  QVERIFY(!Frm_Img->PopMnu_FullScreen->isChecked());
}

void ShowTest::printWithoutPrinterRefuses_data() {
  QTest::addColumn<bool>("byShortcut");
  QTest::newRow("Ctrl+P") << true;
  QTest::newRow("menu item") << false;
}

void ShowTest::printWithoutPrinterRefuses() {
  QFETCH(bool, byShortcut);
  bool stillOpen = false;
  QVERIFY(WhileShown(Picture({100, 100}), "Alien", [&] {
    Activate();
    if (byShortcut) {
      QTest::keyClick(Frm_Img, Qt::Key_P, Qt::ControlModifier);
    } else {
      Frm_Img->PopMnu_Print->trigger();
    }
    stillOpen = Frm_Img->isVisible();
  }));
  QCOMPARE(boxes_->shown.size(), std::size_t{1});
  QCOMPARE(boxes_->shown[0].kind, Msg::Kind::Error);
  QCOMPARE(boxes_->shown[0].text, QString("Il n'y a pas d'imprimante installée"));
  QVERIFY(stillOpen);
}

void ShowTest::printWithoutPosterDoesNothing() {
  Frm_Img->SetPoster(QImage(), "Alien");
  Frm_Img->PopMnu_Print->trigger();
  QVERIFY(boxes_->shown.empty());
}

void ShowTest::popupMenuItems() {
  QStringList captions;
  for (const QAction* action : Frm_Img->Popup_Show->actions()) {
    captions << (action->isSeparator() ? "-"
                                       : action->text() + " " + action->shortcut().toString());
  }
  QCOMPARE(captions, QStringList({"&Plein écran Ctrl+F", "&Imprimer Ctrl+P", "-", "&Fermer "}));
  QCOMPARE(Frm_Img->objectName(), QString("Frm_Img"));
  QCOMPARE(Frm_Img->PopMnu_Sep1->objectName(), QString("PopMnu_Sep1"));
}

QTEST_MAIN(ShowTest)
#include "tst_show.moc"
