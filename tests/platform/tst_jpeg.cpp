/*
 * Builds small JPEGs in memory and checks what DecodeJpeg and JpegThumbnail make of them: colours,
 * sizes, warnings, error codes and refusals. Encode makes each picture, mostly through Solid or
 * Noise. WithSize can then change the size a finished file announces without touching its data, so
 * huge pictures are tested with tiny files. Two tests also measure time, because decoding too much
 * would not show in the result.
 */
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/jpeg.h"

using namespace Qt::StringLiterals;

namespace {

// Fills one row of `components` samples per pixel.
using RowFill = std::function<void(int y, unsigned char* row)>;

// A small JPEG written by libjpeg itself.
QByteArray Encode(int width, int height, J_COLOR_SPACE space, const RowFill& fill,
                  int quality = 92) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // The error handler must be in place before jpeg_create_compress, which can already report
  // through it. The standard handler ends the process on a fatal error, so a picture that cannot
  // be written stops the whole test program.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // With a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as needed.
  // The caller then owns it and releases it with free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.in_color_space = space;
  // The colour space and component count must be set before jpeg_set_defaults, which derives the
  // file's settings from the colour space. The quality comes after, since the defaults would
  // overwrite it.
  cinfo.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width * cinfo.input_components));
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop. The one row buffer
  // is refilled for each line.
  while (cinfo.next_scanline < cinfo.image_height) {
    fill(static_cast<int>(cinfo.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Finishing flushes the last bytes and sets the final buffer and size, so neither may be read
  // earlier. The bytes are copied into the QByteArray before the buffer is freed.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  QByteArray data(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  return data;
}

// A flat colour comes through lossy compression almost unchanged, so the tests can compare pixels
// with a small tolerance.
QByteArray Solid(int width, int height, QRgb colour) {
  return Encode(width, height, JCS_RGB, [&](int, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(qRed(colour));
      row[3 * x + 1] = static_cast<unsigned char>(qGreen(colour));
      row[3 * x + 2] = static_cast<unsigned char>(qBlue(colour));
    }
  });
}

// Busy texture: most of the file is scan data, so a cut lands inside it.
QByteArray Noise(int width, int height) {
  return Encode(width, height, JCS_RGB, [&](int y, unsigned char* row) {
    for (int x = 0; x < 3 * width; ++x) {
      // A fixed formula gives the same bytes on each run. For x = 2, y = 3: 74 + 273 + 6 * 13 =
      // 425, and the mask leaves 169. Here x counts samples, not pixels, so the three channels
      // differ.
      row[x] = static_cast<unsigned char>((x * 37 + y * 91 + (x * y) % 17 * 13) & 0xFF);
    }
  });
}

bool Near(QRgb a, QRgb b, int tolerance = 6) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Rewrites the frame header's height and width.
QByteArray WithSize(QByteArray data, int width, int height) {
  // FF C0 starts a baseline frame header. Two length bytes and one precision byte follow, so the
  // height is at offset 5 and the width at 7, high byte first: 10001 is stored as 0x27, 0x11.
  // Without the marker the result is empty.
  const qsizetype sof = data.indexOf("\xFF\xC0");
  if (sof < 0) {
    return {};
  }
  data[sof + 5] = static_cast<char>(height >> 8);
  data[sof + 6] = static_cast<char>(height & 0xFF);
  data[sof + 7] = static_cast<char>(width >> 8);
  data[sof + 8] = static_cast<char>(width & 0xFF);
  return data;
}

// Returns the code of the JpegError, -1 when decoding succeeds, or -2 when the message is not
// exactly "Erreur JPEG #" and the code. Both negative values fail the tests that ask for a code
// above 0.
int ErrorCode(const QByteArray& data) {
  try {
    DecodeJpeg(data);
  } catch (const JpegError& e) {
    if (QString::fromUtf8(e.what()) != u"Erreur JPEG #"_s + QString::number(e.code())) {
      return -2;
    }
    return e.code();
  }
  return -1;
}

}  // namespace

class JpegTest : public QObject {
  Q_OBJECT

 private slots:
  void colourSpaces_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("RGB") << Solid(40, 24, qRgb(200, 30, 60)) << qRgb(200, 30, 60);
    QTest::newRow("grey") << Encode(40, 24, JCS_GRAYSCALE, [](int, unsigned char* row) {
      std::fill_n(row, 40, 100);
    }) << qRgb(100, 100, 100);
    // libjpeg marks CMYK with an Adobe segment, which means inverted samples.
    QTest::newRow("CMYK") << Encode(40, 24, JCS_CMYK, [](int, unsigned char* row) {
      for (int x = 0; x < 40; ++x) {
        row[4 * x] = 255;      // no cyan
        row[4 * x + 1] = 0;    // full magenta
        row[4 * x + 2] = 0;    // full yellow
        row[4 * x + 3] = 255;  // no black
      }
    }) << qRgb(255, 0, 0);
  }
  void colourSpaces() {
    QFETCH(QByteArray, data);
    QFETCH(QRgb, colour);
    std::vector<int> warnings;
    const QImage image = DecodeJpeg(data, QSize(), &warnings);
    QCOMPARE(image.size(), QSize(40, 24));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(warnings.empty());
    // The first, middle and last pixels are sampled. Neither 40 nor 24 is a multiple of 16, so in
    // the RGB file the last pixel lies in a block that the picture only partly fills.
    for (const QPoint p : {QPoint(0, 0), QPoint(20, 12), QPoint(39, 23)}) {
      const QRgb pixel = image.pixel(p);
      QVERIFY2(Near(pixel, colour), qPrintable(QString::number(pixel, 16)));
      QCOMPARE(qAlpha(pixel), 255);
    }
  }

  void errors_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");
    QTest::newRow("not a JPEG") << QByteArray("GIF89a\x01\x00\x01\x00 pas une image") << 53;
    QTest::newRow("text") << QByteArray("Titre\r\nRealisateur\r\n") << 53;
    QTest::newRow("empty") << QByteArray() << 42;
  }
  void errors() {
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    QCOMPARE(ErrorCode(data), code);
  }

  void damagedFilesFailWithACode() {
    // Whatever the code, a damaged header is an error, never a crash.
    const QByteArray good = Solid(16, 16, qRgb(1, 2, 3));
    // Two bytes hold just the start marker; forty end among the tables, before the frame header.
    // The third case is a complete file that announces a width of 0.
    QVERIFY(ErrorCode(good.left(2)) > 0);
    QVERIFY(ErrorCode(good.left(40)) > 0);
    QVERIFY(ErrorCode(WithSize(good, 0, 16)) > 0);
  }

  void truncatedFileKeepsWhatWasDecoded() {
    const QByteArray whole = Noise(128, 128);
    const QImage full = DecodeJpeg(whole);
    std::vector<int> warnings;
    // The cut drops half of the scan data but leaves the header whole, so the image keeps its full
    // size and the loss shows only as warnings, not as an exception.
    const QImage cut = DecodeJpeg(whole.left(whole.size() / 2), QSize(), &warnings);
    QCOMPARE(cut.size(), QSize(128, 128));
    QVERIFY(!warnings.empty());
    QVERIFY(std::find(warnings.begin(), warnings.end(), 120) != warnings.end());
    // The top is the picture, the bottom is libjpeg's grey.
    QCOMPARE(cut.pixel(5, 0), full.pixel(5, 0));
    QCOMPARE(cut.pixel(127, 127), qRgb(128, 128, 128));
  }

  // A file of a few hundred bytes whose header announces more than 50
  // million pixels: refused from the header, for the poster window (no cover)
  // and the thumbnail alike, before anything is decoded.
  void oversizedHeaderIsRefused_data() {
    // The announced products are all above the limit, some barely: 10000 x 5001 is 50,010,000 and
    // 65500 x 764 is 50,042,000. 65500 is the largest side libjpeg accepts, so these files are
    // refused for their area and not for one side.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("20000 x 20000") << 20000 << 20000;
    QTest::newRow("10000 x 10001") << 10000 << 10001;
    QTest::newRow("10000 x 9999") << 10000 << 9999;
    QTest::newRow("one row over 50 million") << 10000 << 5001;
    QTest::newRow("widest") << 65500 << 1600;
    QTest::newRow("width huge, just over") << 65500 << 764;
    QTest::newRow("height huge, just over") << 764 << 65500;
  }
  void oversizedHeaderIsRefused() {
    QFETCH(int, width);
    QFETCH(int, height);
    const QByteArray data = WithSize(Solid(16, 16, qRgb(9, 9, 9)), width, height);
    QVERIFY(data.size() < 1000);
    // The limit must hold on each way in. The covering decode and the thumbnail would need only a
    // reduced scale, yet the announced size counts, not the decoded one.
    const std::vector<std::pair<const char*, std::function<QImage()>>> paths = {
        {"poster", [&] { return DecodeJpeg(data); }},
        {"covering decode", [&] { return DecodeJpeg(data, QSize(97, 129)); }},
        {"thumbnail", [&] { return JpegThumbnail(data, QSize(97, 129)); }},
    };
    for (const auto& [path, decode] : paths) {
      QElapsedTimer timer;
      timer.start();
      try {
        decode();
        // Reached only if nothing was thrown; the path's name tells which call let the file
        // through.
        QFAIL(path);
      } catch (const JpegTooLarge& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(u"trop grande"_s), qPrintable(message));
        QVERIFY2(message.contains(u"%1 x %2"_s.arg(width).arg(height)), qPrintable(message));
      }
      // Read from the header alone: a decode of that size takes seconds.
      QVERIFY2(timer.elapsed() < 1000, path);
    }
  }

  // Up to 50 million pixels announced, decoded at the smallest covering
  // scale: the data runs out and the rest is grey.
  void fiftyMillionPixelsAreAllowed_data() {
    // The limit itself is allowed: 10000 x 5000 is exactly 50,000,000. In the last row 763 / 8
    // rounds up to 96, one short of the 97 wanted, so the scale goes to 2/8 and gives 191 x 16375.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("exactly 50 million, 1/8") << 10000 << 5000 << QSize(1250, 625);
    QTest::newRow("width huge, just under, 2/8") << 65500 << 763 << QSize(16375, 191);
    QTest::newRow("height huge, just under, 2/8") << 763 << 65500 << QSize(191, 16375);
  }
  void fiftyMillionPixelsAreAllowed() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, decoded);
    const QByteArray data = WithSize(Solid(16, 16, qRgb(9, 9, 9)), width, height);
    QCOMPARE(DecodeJpeg(data, QSize(97, 129)).size(), decoded);
    QCOMPARE(JpegThumbnail(data, QSize(97, 129)).size(), QSize(97, 129));
  }

  // The thumbnail is decoded at libjpeg's 1/8 scale, never at full size and
  // then shrunk: that would cost as much as the full decode (seen in time, as
  // nothing else of the decode shows outside).
  void thumbnailNeverDecodesTheFullSize() {
    const QByteArray data = WithSize(Solid(16, 16, qRgb(9, 9, 9)), 4000, 6000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(DecodeJpeg(data).size(), QSize(4000, 6000));
    const qint64 full = timer.nsecsElapsed();
    // Starting from the full time only gives std::min a first value. The best of three runs is
    // kept, so one slow moment of the machine does not fail the test.
    qint64 thumbnail = full;
    for (int i = 0; i < 3; ++i) {
      timer.restart();
      QCOMPARE(JpegThumbnail(data, QSize(97, 129)).size(), QSize(97, 129));
      thumbnail = std::min(thumbnail, timer.nsecsElapsed());
    }
    // The factor 4 leaves room for noise: 1/8 scale gives 500 x 750 pixels, a 64th of the full
    // picture, though the file's data must still be read.
    QVERIFY2(
        thumbnail * 4 < full,
        qPrintable(u"thumbnail %1 µs, full decode %2 µs"_s.arg(thumbnail / 1000).arg(full / 1000)));
  }

  void scaleCoversTheBox_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<QSize>("decoded");
    // The scale is the smallest n/8 at which both sides, rounded up, reach the cover: 1400 / 8 =
    // 175 and 2100 / 8 = 262.5, so 263.
    QTest::newRow("poster, 1/8") << QSize(1400, 2100) << QSize(97, 129) << QSize(175, 263);
    QTest::newRow("400x600, 2/8") << QSize(400, 600) << QSize(97, 129) << QSize(100, 150);
    // At 2/8 the width would be 65, too small. At 3/8 the height is 128.6, and it reaches 129 only
    // because libjpeg rounds up.
    QTest::newRow("rounded up, 3/8") << QSize(259, 343) << QSize(97, 129) << QSize(98, 129);
    QTest::newRow("exact size, 8/8") << QSize(97, 129) << QSize(97, 129) << QSize(97, 129);
    QTest::newRow("smaller, never enlarged") << QSize(50, 60) << QSize(97, 129) << QSize(50, 60);
    // The height of 100 cannot reach 129 at any scale up to 8/8, so the picture is decoded whole
    // although its width could be reduced.
    QTest::newRow("one side short: full") << QSize(800, 100) << QSize(97, 129) << QSize(800, 100);
    QTest::newRow("no cover: full") << QSize(300, 200) << QSize() << QSize(300, 200);
  }
  void scaleCoversTheBox() {
    QFETCH(QSize, picture);
    QFETCH(QSize, cover);
    QFETCH(QSize, decoded);
    const QByteArray data = Solid(picture.width(), picture.height(), qRgb(10, 120, 240));
    const QImage image = DecodeJpeg(data, cover);
    QCOMPARE(image.size(), decoded);
    QVERIFY(Near(image.pixel(image.width() / 2, image.height() / 2), qRgb(10, 120, 240)));
  }

  void thumbnailHasTheExactSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::newRow("poster") << QSize(1400, 2100);
    // DecodeJpeg does not enlarge, so for this picture JpegThumbnail has to stretch the decoded
    // image itself to reach the box.
    QTest::newRow("small, enlarged") << QSize(40, 50);
    QTest::newRow("wide") << QSize(640, 200);
  }
  void thumbnailHasTheExactSize() {
    QFETCH(QSize, picture);
    const QByteArray data = Solid(picture.width(), picture.height(), qRgb(220, 180, 20));
    const QImage thumbnail = JpegThumbnail(data, QSize(97, 129));
    QCOMPARE(thumbnail.size(), QSize(97, 129));
    QVERIFY(Near(thumbnail.pixel(48, 64), qRgb(220, 180, 20)));
    // The bottom left corner must have the picture's colour too, so even the wide picture may not
    // leave an empty band there.
    QVERIFY(Near(thumbnail.pixel(0, 128), qRgb(220, 180, 20)));
  }
};

QTEST_GUILESS_MAIN(JpegTest)
#include "tst_jpeg.moc"
