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
#include "tests/support/app.h"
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
      App().Img, [&] { App().Img->ShowPoster(picture, title); }, [&](QWidget*) { body(); });
}

void Activate() {
  App().Img->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(App().Img));
}

bool Frameless() { return bool(App().Img->windowFlags() & Qt::FramelessWindowHint); }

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
  App().Img = new TFrm_Img;
  App().Img->Printer = [this]() -> QPrinter& { return *printer_; };
}

void ShowTest::cleanupTestCase() {
  delete App().Img;
  App().Img = nullptr;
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
    outer = App().Img->frameGeometry();
    client = App().Img->geometry();
    viewport = App().Img->Scroll->viewport()->size();
    horizontalBar = App().Img->Scroll->horizontalScrollBar()->isVisible();
    verticalBar = App().Img->Scroll->verticalScrollBar()->isVisible();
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
    shownCaption = App().Img->windowTitle();
    shownTitle = Msg::ApplicationTitle();
  }));
  QCOMPARE(shownCaption, caption);
  QCOMPARE(shownTitle, caption);
  QCOMPARE(Msg::ApplicationTitle(), QString("Ombrelune"));
  QCOMPARE(App().Img->windowTitle(), caption);  // kept until the next showing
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
      App().Img->PopMnu_FullScreen->trigger();
    }
    Activate();
    QTest::keyClick(App().Img, Qt::Key_A);
    QTest::keyClick(App().Img, Qt::Key_Return);
    QTest::keyClick(App().Img, Qt::Key_Space);
    openAfterOtherKeys = App().Img->isVisible();
    QTest::keyClick(App().Img, Qt::Key_Escape);
    openAfterEscape = App().Img->isVisible();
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
    App().Img->move(App().Img->pos() + QPoint(13, 7));
    outerBefore = App().Img->frameGeometry();
    clientBefore = App().Img->geometry();
    auto toggle = [&] {
      if (way == "key") {
        QTest::keyClick(App().Img, Qt::Key_F, Qt::ControlModifier);
      } else if (way == "menu") {
        App().Img->PopMnu_FullScreen->trigger();
      } else {
        QTest::mouseDClick(App().Img->Img_Show, Qt::LeftButton, {},
                           App().Img->Img_Show->rect().center());
      }
    };
    toggle();
    fullFrameless = Frameless();
    fullChecked = App().Img->PopMnu_FullScreen->isChecked();
    fullGeometry = App().Img->geometry();
    fullOpen = App().Img->isVisible() && App().Img->isModal();
    Activate();
    toggle();
    afterFrameless = Frameless();
    afterChecked = App().Img->PopMnu_FullScreen->isChecked();
    outerAfter = App().Img->frameGeometry();
    clientAfter = App().Img->geometry();
    afterOpen = App().Img->isVisible();
    labelAfter = App().Img->Img_Show->size();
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
    App().Img->PopMnu_FullScreen->trigger();
    QVERIFY(Frameless());
    App().Img->close();  // the window's own close, not the close command
  }));
  QVERIFY(!App().Img->PopMnu_FullScreen->isChecked());
  QVERIFY(!Frameless());

  bool checkedAtStart = true, framelessAtStart = true, enteredFullScreen = false;
  QSize client;
  QVERIFY(WhileShown(Picture({160, 120}), "Amadeus", [&] {
    checkedAtStart = App().Img->PopMnu_FullScreen->isChecked();
    framelessAtStart = Frameless();
    client = App().Img->geometry().size();
    App().Img->PopMnu_FullScreen->trigger();
    enteredFullScreen = Frameless() && App().Img->geometry() == Screen();
    QTest::keyClick(App().Img, Qt::Key_Escape);
  }));
  QVERIFY(!checkedAtStart);
  QVERIFY(!framelessAtStart);
  QCOMPARE(client, QSize(160, 120));
  QVERIFY(enteredFullScreen);  // the first toggle enters, as in a fresh window
  QVERIFY(!App().Img->PopMnu_FullScreen->isChecked());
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
      QTest::keyClick(App().Img, Qt::Key_P, Qt::ControlModifier);
    } else {
      App().Img->PopMnu_Print->trigger();
    }
    stillOpen = App().Img->isVisible();
  }));
  QCOMPARE(boxes_->shown.size(), std::size_t{1});
  QCOMPARE(boxes_->shown[0].kind, Msg::Kind::Error);
  QCOMPARE(boxes_->shown[0].text, QString("Il n'y a pas d'imprimante installée"));
  QVERIFY(stillOpen);
}

void ShowTest::printWithoutPosterDoesNothing() {
  App().Img->SetPoster(QImage(), "Alien");
  App().Img->PopMnu_Print->trigger();
  QVERIFY(boxes_->shown.empty());
}

void ShowTest::popupMenuItems() {
  QStringList captions;
  for (const QAction* action : App().Img->Popup_Show->actions()) {
    captions << (action->isSeparator() ? "-"
                                       : action->text() + " " + action->shortcut().toString());
  }
  QCOMPARE(captions, QStringList({"&Plein écran Ctrl+F", "&Imprimer Ctrl+P", "-", "&Fermer "}));
  QCOMPARE(App().Img->objectName(), QString("Frm_Img"));
  QCOMPARE(App().Img->PopMnu_Sep1->objectName(), QString("PopMnu_Sep1"));
}

QTEST_MAIN(ShowTest)
#include "tst_show.moc"
