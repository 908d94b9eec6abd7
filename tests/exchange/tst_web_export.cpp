// The web catalogue's own making: thumbnails shrunk by averaging and
// encoded by libjpeg, and a catalogue whose every link leads to a file
// that is there, with a broken poster left out and said so.

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cards/file/card.h"
#include "exchange/export.h"
#include "exchange/web_thumbnail.h"
#include "tests/support/files.h"
#include "tests/support/orders.h"

namespace {

QByteArray Jpeg(int width, int height, QRgb colour = 0xff336699) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes;
}

// Columns alternately black and white.
QImage Stripes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      image.setPixel(x, y, x % 2 == 0 ? 0xff000000 : 0xffffffff);
    }
  }
  return image;
}

// Every href and src of an HTML text.
std::vector<std::string> Links(const std::string& html) {
  std::vector<std::string> links;
  static const QRegularExpression kLink("(?:href|src)=\"([^\"]*)\"");
  auto it = kLink.globalMatch(QString::fromStdString(html));
  while (it.hasNext()) {
    links.push_back(it.next().captured(1).toStdString());
  }
  return links;
}

}  // namespace

class TestWebExport : public QObject {
  Q_OBJECT

 private slots:
  void shrunkSizes_data() {
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("made");
    QTest::newRow("a tenth off") << QSize(100, 150) << QSize(90, 135) << QSize(90, 135);
    QTest::newRow("halved") << QSize(200, 100) << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("a large scan") << QSize(1400, 2100) << QSize(90, 135) << QSize(90, 135);
    QTest::newRow("one pixel") << QSize(7, 3) << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("same size") << QSize(90, 135) << QSize(90, 135) << QSize(90, 135);
    QTest::newRow("never enlarged") << QSize(60, 90) << QSize(120, 180) << QSize(60, 90);
    QTest::newRow("nothing wanted") << QSize(60, 90) << QSize(0, 0) << QSize(0, 0);
  }
  void shrunkSizes() {
    QFETCH(QSize, from);
    QFETCH(QSize, wanted);
    QFETCH(QSize, made);
    QImage image(from, QImage::Format_RGB32);
    image.fill(0xff336699);
    const QImage shrunk = Exchange::Shrunk(image, wanted);
    QCOMPARE(shrunk.size(), made);
    if (!made.isEmpty()) {
      // A plain colour stays exactly that colour: the weights add up to one.
      for (int y = 0; y < shrunk.height(); ++y) {
        for (int x = 0; x < shrunk.width(); ++x) {
          QCOMPARE(shrunk.pixel(x, y), QRgb(0xff336699));
        }
      }
    }
  }

  void shrunkAveragesWhatEachPixelCovers() {
    // Two columns into one: exactly half way between black and white.
    const QImage half = Exchange::Shrunk(Stripes(100, 4), QSize(50, 4));
    for (int x = 0; x < 50; ++x) {
      QVERIFY2(std::abs(qRed(half.pixel(x, 2)) - 128) <= 1, qPrintable(QString::number(x)));
    }
    // Three columns into two: the middle one shared, half to each side.
    const QImage thirds = Exchange::Shrunk(Stripes(3, 1), QSize(2, 1));
    QVERIFY(std::abs(qGreen(thirds.pixel(0, 0)) - 85) <= 1);  // black and half a white
    QVERIFY(std::abs(qGreen(thirds.pixel(1, 0)) - 85) <= 1);  // half a white and black
    // A null picture gives a null one.
    QVERIFY(Exchange::Shrunk(QImage(), QSize(10, 10)).isNull());
  }

  void thumbnailFitsTheBoxKeepingProportions_data() {
    QTest::addColumn<QSize>("poster");
    QTest::newRow("portrait") << QSize(400, 600);
    QTest::newRow("large scan") << QSize(1400, 2100);
    QTest::newRow("wide") << QSize(600, 200);
    QTest::newRow("square") << QSize(333, 333);
    QTest::newRow("small, enlarged as before") << QSize(40, 60);
  }
  void thumbnailFitsTheBoxKeepingProportions() {
    QFETCH(QSize, poster);
    const QByteArray bytes =
        Exchange::ThumbnailJpeg(Jpeg(poster.width(), poster.height()), QSize(90, 135));
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    const QImage image = QImage::fromData(bytes, "JPG");
    // In the box, touching it on one side, the poster's proportions within a pixel.
    QVERIFY(image.width() <= 90 && image.height() <= 135);
    QVERIFY(image.width() >= 89 || image.height() >= 134);
    QVERIFY(std::abs(image.width() * poster.height() - image.height() * poster.width()) <=
            std::max(poster.width(), poster.height()));
    // The poster's colour, within what JPEG keeps.
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    QVERIFY(std::abs(qRed(middle) - 0x33) <= 6 && std::abs(qGreen(middle) - 0x66) <= 6 &&
            std::abs(qBlue(middle) - 0x99) <= 6);
  }

  void thumbnailOfWhatIsNoJpegIsEmpty() {
    QVERIFY(Exchange::ThumbnailJpeg(QByteArray(), QSize(90, 135)).isEmpty());
    QVERIFY(Exchange::ThumbnailJpeg("not a picture", QSize(90, 135)).isEmpty());
    QVERIFY(Exchange::ThumbnailJpeg(Jpeg(100, 150).left(2), QSize(90, 135)).isEmpty());
    QVERIFY(Exchange::EncodeJpeg(QImage(), 85).isEmpty());
  }

  void everyLinkLeadsToAFileThatIsThere() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    const char* const names[] = {"a", "b", "c", "d"};
    for (const char* name : names) {
      Card::WriteCard({std::string("Film ") + name, "", "1999", "", "", "", "Un;Deux", ""},
                      films + name + ".film", false, films);
    }
    test::WriteFile(films + "a.jpg", Jpeg(200, 300).toStdString());
    test::WriteFile(films + "c.JPG", Jpeg(300, 200).toStdString());
    test::WriteFile(films + "d.jpg", "not a picture");

    const Exchange::Exported exported =
        Exchange::ExportWeb(films, dir / "web", false, test::ByteOrder);
    QCOMPARE(exported.cards, 4);
    // The broken poster is named, and nothing is written for it.
    QCOMPARE(exported.problems.count, 1);
    QVERIFY(exported.problems.items[0].find("d.jpg") != std::string::npos);

    const std::string web = dir / "web/";
    std::set<std::string> linked;
    const std::string index = test::ReadFile(web + "index.html");
    for (const std::string& link : Links(index)) {
      QVERIFY2(test::Exists(web + link), link.c_str());
      linked.insert(link);
    }
    for (int page = 1; page <= 4; ++page) {
      const std::string name = "films/f00000" + std::to_string(page) + ".html";
      QVERIFY2(linked.count(name) == 1, name.c_str());
      for (const std::string& link : Links(test::ReadFile(web + name))) {
        QVERIFY2(link.rfind("../", 0) == 0 && test::Exists(web + link.substr(3)), link.c_str());
        linked.insert(link.substr(3));
      }
    }
    // Two posters, each full size and as a thumbnail, and nothing else.
    QCOMPARE(test::Names(web + "vignettes").size(), std::size_t(2));
    QCOMPARE(test::Names(web + "affiches").size(), std::size_t(2));
    QCOMPARE(test::Names(web + "films").size(), std::size_t(4));
    for (const std::string& name : test::Names(web + "vignettes")) {
      QVERIFY2(linked.count("vignettes/" + name) == 1, name.c_str());
      QVERIFY2(linked.count("affiches/" + name) == 1, name.c_str());
      const QImage thumb(QString::fromStdString(web + "vignettes/" + name));
      QVERIFY(!thumb.isNull() && thumb.width() <= 90 && thumb.height() <= 135);
    }
  }
};

QTEST_GUILESS_MAIN(TestWebExport)
#include "tst_web_export.moc"
