// The thumbnails' PNG writer, read back by Qt and by a reader of its own
// (tests/wall/png_check.py, Python's zlib), and the checks a cached file
// goes through before any of its pixels is decoded.

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <utility>
#include <vector>

#include "platform/jpeg.h"
#include "tests/support/cards.h"
#include "tests/support/png_files.h"
#include "wall/png_writer.h"
#include "wall/thumbnail_cache.h"

using Thumbnails::PngCheck;
using Verdict = PngCheck::Verdict;
using Keys = std::vector<std::pair<QByteArray, QByteArray>>;

// Test data columns keep their values as QVariant, so an enum named in addColumn and QFETCH is
// declared as a metatype. The macro specialises a global template and so stands outside the
// namespace.
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(PngPacking)

namespace {

// Already escaped, the space as %20, because the key is compared byte for byte. Being plain ASCII,
// it survives the trip through fromLatin1 unchanged.
const QByteArray kUri = "file:///home/u/Films/Le%20Voyage%20de%20Chihiro.jpg";

// readBack expects exactly four tEXt chunks and four texts, so a key added here changes its counts
// too. The time, 1700000000, is also the one the rows of decodedOnlyWhenItMatches ask for.
Keys ThumbnailKeys() {
  return {{"Thumb::URI", kUri},
          {"Thumb::MTime", "1700000000"},
          {"Thumb::Size", "48213"},
          {"Software", "ombrelune-0.3"}};
}

// A sample poster as the wall shows it, fitted in a box of `side`.
QImage SamplePoster(const QString& name, int side) {
  const QByteArray jpeg = ReadFile(QStringLiteral(OMBRELUNE_SAMPLES_DIR "/") + name);
  return JpegFitted(jpeg, QSize(side, side));
}

// Gradients and a fine pattern, every channel different, so that each filter
// and the row above matter; translucent when `alpha`.
QImage Texture(QSize size, bool alpha) {
  // The format decides, not the pixels: RGB32 reports no alpha channel, so readBack then expects
  // three channels instead of four.
  QImage picture(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      // The sum is unsigned and wraps at 32 bits; the shift by 27 keeps its top five bits, 0 to
      // 31. At y = 0, x = 1 gives 19 and x = 2 gives 7, so neighbours differ by no steady step.
      const int noise = (x * 2654435761u + y * 40503u) >> 27 & 0x1F;
      // The product is taken before the mask, so each channel wraps within 0 to 255. Pixel (1, 0),
      // with noise 19, is red 24, green 1, blue 7, and alpha 11 when translucent.
      picture.setPixel(x, y,
                       qRgba((x * 5 + noise) & 0xFF, (y * 3 + x) & 0xFF, (x ^ y) * 7 & 0xFF,
                             alpha ? (x * 11 + y * 13) & 0xFF : 0xFF));
    }
  }
  return picture;
}

// The bytes of `picture` as a PNG holds them: R G B [A] row after row.
QByteArray RawSamples(const QImage& picture, bool alpha) {
  // Both formats hold one 32-bit QRgb a pixel, which the cast below relies on. ARGB32 is not
  // premultiplied, like PNG's own samples, so translucent colours compare exactly.
  const QImage pixels =
      picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // Grows to width x height x 3 or 4 bytes: 37 x 23 with alpha gives 3404. The filter byte a PNG
  // puts before each row is left out.
  QByteArray raw;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      raw.append(static_cast<char>(qRed(row[x])));
      raw.append(static_cast<char>(qGreen(row[x])));
      raw.append(static_cast<char>(qBlue(row[x])));
      if (alpha) {
        raw.append(static_cast<char>(qAlpha(row[x])));
      }
    }
  }
  return raw;
}

// What png_check.py makes of `png`; the test fails when it refuses it.
QJsonObject IndependentRead(const QByteArray& png) {
  // Lives until the function returns, so the file is still there while Python reads it, and is
  // removed on each way out.
  QTemporaryDir dir;
  const QString path = dir.filePath("t.png");
  WriteFile(path, png);
  QProcess python;
  // -B keeps Python from writing its bytecode cache beside the script.
  python.start("python3", {"-B", QStringLiteral(OMBRELUNE_PNG_CHECK), path});
  // False after 60 seconds, and also when python3 cannot be started. Both end in the empty object
  // that readBack takes as a refusal.
  if (!python.waitForFinished(60'000)) {
    qWarning("png_check.py did not end");
    return {};
  }
  // Parsed before the exit code is looked at, because a refusal gives its reason in the same JSON,
  // under "error".
  const QJsonObject answer = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  if (python.exitCode() != 0) {
    qWarning("png_check.py: %s%s", qPrintable(answer.value("error").toString()),
             python.readAllStandardError().constData());
    return {};
  }
  return answer;
}

// One of our thumbnails: 85 x 128, its keys before the pixels.
QByteArray OurThumbnail() { return EncodeThumbnailPng(Texture({85, 128}, false), ThumbnailKeys()); }

}  // namespace

// Qt Test runs each slot once per row of the table its _data twin fills. readBack and
// compressedAsTheDesktops test what EncodeThumbnailPng writes; check tests CheckPng's verdict on
// whole and damaged bytes, and decodedOnlyWhenItMatches tests ReadThumbnail, which must also match
// URI, time and size class.
class PngWriterTest : public QObject {
  Q_OBJECT

 private slots:
  void readBack_data();
  void readBack();
  void compressedAsTheDesktops();
  void check_data();
  void check();
  void decodedOnlyWhenItMatches_data();
  void decodedOnlyWhenItMatches();
};

void PngWriterTest::readBack_data() {
  QTest::addColumn<QImage>("picture");
  QTest::addColumn<PngPacking>("packing");

  // A sample that cannot be read or decoded gives a null picture, which readBack refuses before
  // encoding.
  const QImage poster = SamplePoster("le_voyage_de_chihiro.jpg", 128);
  QTest::newRow("poster") << poster << PngPacking::RunLength;
  QTest::newRow("poster, stored") << poster << PngPacking::Stored;
  QTest::newRow("large poster") << SamplePoster("Alien.jpg", 256) << PngPacking::RunLength;
  // Odd sides and four channels: a row is 37 x 4 = 148 bytes, so a slip in the row length or the
  // channel count shifts the samples that follow.
  QTest::newRow("translucent") << Texture({37, 23}, true) << PngPacking::RunLength;
  QTest::newRow("translucent, stored") << Texture({37, 23}, true) << PngPacking::Stored;
  QTest::newRow("one pixel") << Texture({1, 1}, false) << PngPacking::RunLength;
  // With one pixel a row there is no left neighbour, so prediction can come from the row above
  // alone; "one row" below is the opposite case.
  QTest::newRow("one column") << Texture({1, 200}, false) << PngPacking::RunLength;
  QTest::newRow("one row") << Texture({256, 1}, true) << PngPacking::RunLength;
  QTest::newRow("level 6") << Texture({128, 96}, false) << PngPacking::Level6;
  // Sub rows and libdeflate, as thumbnails are written: rows narrower than
  // a pixel's samples to the left, and the largest.
  QTest::newRow("quick, poster") << poster << PngPacking::Quick;
  QTest::newRow("quick, large poster") << SamplePoster("Alien.jpg", 256) << PngPacking::Quick;
  QTest::newRow("quick, translucent") << Texture({37, 23}, true) << PngPacking::Quick;
  QTest::newRow("quick, one pixel") << Texture({1, 1}, true) << PngPacking::Quick;
  // The Sub filter takes a missing left neighbour as zero, so in a single column each row is
  // stored with its own values.
  QTest::newRow("quick, one column") << Texture({1, 200}, false) << PngPacking::Quick;
  QTest::newRow("quick, one row") << Texture({256, 1}, true) << PngPacking::Quick;
}

void PngWriterTest::readBack() {
  QFETCH(QImage, picture);
  QFETCH(PngPacking, packing);
  QVERIFY(!picture.isNull());
  // Read from the picture's format, so an ARGB32 picture counts as translucent even if its pixels
  // are opaque.
  const bool alpha = picture.hasAlphaChannel();
  const QByteArray png = EncodeThumbnailPng(picture, ThumbnailKeys(), packing);
  QVERIFY(!png.isEmpty());

  // Qt: the very pixels, lossless, and the keys.
  const QImage read = QImage::fromData(png, "PNG");
  QCOMPARE(read.size(), picture.size());
  QCOMPARE(read.hasAlphaChannel(), alpha);
  // Compared as plain samples, since Qt may read the file into another 32-bit format than the
  // picture was made in.
  QCOMPARE(RawSamples(read, alpha), RawSamples(picture, alpha));
  for (const auto& [key, value] : ThumbnailKeys()) {
    QCOMPARE(read.text(QString::fromLatin1(key)), QString::fromLatin1(value));
  }

  // A reader of its own: every CRC, the keys in tEXt before the pixels, the
  // rows filtered as asked, the same samples once inflated and unfiltered.
  const QJsonObject independent = IndependentRead(png);
  // Empty stands for a refusal or a script that did not run; the reason is in the warning printed
  // just before.
  QVERIFY(!independent.isEmpty());
  QCOMPARE(independent["width"].toInt(), picture.width());
  QCOMPARE(independent["height"].toInt(), picture.height());
  QCOMPARE(independent["channels"].toInt(), alpha ? 4 : 3);
  QStringList chunks;
  for (const QJsonValue& chunk : independent["chunks"].toArray()) {
    chunks << chunk.toString();
  }
  QCOMPARE(chunks.first(), QString("IHDR"));
  // The file must be seven chunks: IHDR, four tEXt, one IDAT and IEND. The mid(5) below runs to
  // the end of the list, so a second IDAT or a stray chunk fails there.
  QCOMPARE(chunks.mid(1, 4), QStringList({"tEXt", "tEXt", "tEXt", "tEXt"}));
  QCOMPARE(chunks.mid(5), QStringList({"IDAT", "IEND"}));
  const QJsonObject texts = independent["text"].toObject();
  // The count catches a text too many, which the loop below would not notice, as it asks for the
  // expected keys by name.
  QCOMPARE(texts.size(), 4);
  for (const auto& [key, value] : ThumbnailKeys()) {
    QCOMPARE(texts[QString::fromLatin1(key)].toString(), QString::fromLatin1(value));
  }
  // PNG's own filter numbers: 0 is None, 1 is Sub, 4 is Paeth. RunLength and Level6 both expect
  // Paeth.
  const int filter = packing == PngPacking::Stored ? 0 : packing == PngPacking::Quick ? 1 : 4;
  // One entry is expected even for a picture of 200 rows, so a writer that chose its filter row by
  // row would fail here.
  QCOMPARE(independent["filters"].toArray(), QJsonArray({filter}));
  // toHex gives lower-case digits, and the script's digest must be written the same way to match.
  QCOMPARE(
      independent["sha256"].toString().toLatin1(),
      QCryptographicHash::hash(RawSamples(picture, alpha), QCryptographicHash::Sha256).toHex());
}

void PngWriterTest::compressedAsTheDesktops() {
  // Every sample poster, in both size classes: the 8 to 17 KB of the
  // desktop's normal thumbnails, and well under the raw pixels.
  for (const QString& name : QDir(OMBRELUNE_SAMPLES_DIR).entryList({"*.jpg"})) {
    for (const int side : {128, 256}) {
      const QImage poster = SamplePoster(name, side);
      QVERIFY2(!poster.isNull(), qPrintable(name));
      // The stored file carries the same keys and chunks, so the ratio below measures the
      // compression alone.
      const qsizetype stored =
          EncodeThumbnailPng(poster, ThumbnailKeys(), PngPacking::Stored).size();
      const qsizetype compressed = EncodeThumbnailPng(poster, ThumbnailKeys()).size();
      const QString what =
          QString("%1 at %2: %3 bytes, %4 stored").arg(name).arg(side).arg(compressed).arg(stored);
      // Less than half. An 85 x 128 poster has 85 x 3 x 128 sample bytes and 128 filter bytes,
      // 32768 in all, so its limit is a little over 16 KB, just below the fixed 17 KB that
      // follows.
      QVERIFY2(compressed * 2 < stored, qPrintable(what));
      if (side == 128) {
        QVERIFY2(compressed <= 17 * 1024, qPrintable(what));
      }
    }
  }
}

void PngWriterTest::check_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("maxSide");
  QTest::addColumn<Verdict>("verdict");
  // Size and URI show how far the reader came before it gave its verdict, so a refused file may
  // still have one or both filled in.
  QTest::addColumn<QSize>("size");  // from IHDR; (0, 0) when it is not read
  QTest::addColumn<QByteArray>("uri");

  using test::Png;
  using test::PngBlackPixels;
  using test::PngChunk;
  using test::PngEnd;
  using test::PngHeader;
  const QByteArray ours = OurThumbnail();
  const QByteArray uri = test::PngText("Thumb::URI", kUri);
  const QByteArray pixels = PngBlackPixels(10, 10);
  const QSize none(0, 0);

  QTest::newRow("ours") << ours << 128 << Verdict::Whole << QSize(85, 128) << kUri;
  // The side is an upper bound: a small picture in the large class is still whole.
  QTest::newRow("ours, in the large class")
      << ours << 256 << Verdict::Whole << QSize(85, 128) << kUri;
  QTest::newRow("box's edge") << Png({PngHeader(128, 128), uri, PngBlackPixels(128, 128), PngEnd()})
                              << 128 << Verdict::Whole << QSize(128, 128) << kUri;
  // The URI is there and intact but expected empty, because the reader stops at a header that is
  // too large.
  QTest::newRow("one wider than its class")
      << Png({PngHeader(129, 10), uri, PngBlackPixels(129, 10), PngEnd()}) << 128
      << Verdict::TooLarge << QSize(129, 10) << QByteArray();
  QTest::newRow("one higher than its class")
      << Png({PngHeader(10, 257), uri, PngBlackPixels(10, 257), PngEnd()}) << 256
      << Verdict::TooLarge << QSize(10, 257) << QByteArray();
  // The header alone says it: nothing after it is read.
  QTest::newRow("5600 x 5600, the rest missing")
      << Png({PngHeader(5600, 5600)}) << 256 << Verdict::TooLarge << QSize(5600, 5600)
      << QByteArray();
  // PNG allows sides up to 2^31 - 1. This header is therefore invalid, not merely too large, and
  // its size is not reported.
  QTest::newRow("4 billion wide") << Png({PngHeader(0xFFFFFFFF, 1), pixels, PngEnd()}) << 256
                                  << Verdict::NotPng << none << QByteArray();
  // The key may also come after the pixels, so a reader that stopped at IDAT would miss it.
  QTest::newRow("text after the pixels, zTXt")
      << Png({PngHeader(10, 10), pixels, test::PngZText("Thumb::URI", kUri), PngEnd()}) << 128
      << Verdict::Whole << QSize(10, 10) << kUri;
  QTest::newRow("iTXt") << Png({PngHeader(10, 10), test::PngIText("Thumb::URI", kUri, false),
                                pixels, PngEnd()})
                        << 128 << Verdict::Whole << QSize(10, 10) << kUri;
  QTest::newRow("iTXt, compressed")
      << Png({PngHeader(10, 10), test::PngIText("Thumb::URI", kUri, true), pixels, PngEnd()}) << 128
      << Verdict::Whole << QSize(10, 10) << kUri;
  // A missing key does not make a file broken; matching the URI is left to ReadThumbnail.
  QTest::newRow("no key") << Png({PngHeader(10, 10), pixels, PngEnd()}) << 128 << Verdict::Whole
                          << QSize(10, 10) << QByteArray();
  QTest::newRow("JPEG") << JpegBytes({20, 20}) << 128 << Verdict::NotPng << none << QByteArray();
  QTest::newRow("empty") << QByteArray() << 128 << Verdict::NotPng << none << QByteArray();
  // Unlike the empty file above, this one starts as a PNG and then ends, hence Broken and not
  // NotPng.
  QTest::newRow("signature alone") << Png({}) << 128 << Verdict::Broken << none << QByteArray();
  QTest::newRow("no width") << Png({PngHeader(0, 10), pixels, PngEnd()}) << 128 << Verdict::NotPng
                            << none << QByteArray();
  // Colour type 2 is RGB, which PNG allows with 8 or 16 bits a sample, not with 4.
  QTest::newRow("RGB of 4 bits") << Png({PngHeader(10, 10, 4, 2), pixels, PngEnd()}) << 128
                                 << Verdict::NotPng << none << QByteArray();
  QTest::newRow("text before the header") << Png({uri, PngHeader(10, 10), pixels, PngEnd()}) << 128
                                          << Verdict::NotPng << none << QByteArray();
  // The keys stand before the pixels, so the URI has been read by the time the cut is met.
  QTest::newRow("cut in the pixels")
      << ours.first(ours.size() / 2) << 128 << Verdict::Broken << QSize(85, 128) << kUri;
  // IEND takes 12 bytes: four of length, four of type, no data, four of CRC. The pixels are
  // complete here and the file is still refused.
  QTest::newRow("cut before IEND")
      << ours.chopped(12) << 128 << Verdict::Broken << QSize(85, 128) << kUri;
  QByteArray flipped = ours;
  // The last 12 bytes are IEND and the 4 before them the IDAT's CRC, so the byte 40 from the end
  // lies in the compressed data. One bit flipped keeps the length but no longer fits the CRC.
  flipped[flipped.size() - 40] = static_cast<char>(flipped[flipped.size() - 40] ^ 0x10);
  QTest::newRow("a pixel byte changed")
      << flipped << 128 << Verdict::Broken << QSize(85, 128) << kUri;
  QTest::newRow("no pixels") << Png({PngHeader(10, 10), uri, PngEnd()}) << 128 << Verdict::Broken
                             << QSize(10, 10) << kUri;
  QByteArray beyond = Png({PngHeader(10, 10), uri, pixels, PngEnd()});
  // The signature takes 8 bytes and IHDR 25, so offset 33 is the high byte of the next chunk's
  // length. With 0x7F there the length passes 2 billion yet stays within PNG's own limit, so it
  // must be held against the bytes that remain.
  beyond[33] = '\x7F';  // the text's length, far beyond the end
  QTest::newRow("length beyond the end")
      << beyond << 128 << Verdict::Broken << QSize(10, 10) << QByteArray();
  // The compressed chunk is small; the reader must bound what comes out, not what goes in.
  QTest::newRow("text that inflates to 1 MB")
      << Png({PngHeader(10, 10), test::PngZText("Thumb::URI", QByteArray(1 << 20, 'a')), pixels,
              PngEnd()})
      << 128 << Verdict::Broken << QSize(10, 10) << QByteArray();
  // The length is given because the text holds NULs: 10 bytes of key, its NUL, the method byte 0,
  // then 7 that are no zlib stream, 19 in all.
  QTest::newRow("zTXt that does not inflate")
      << Png({PngHeader(10, 10), PngChunk("zTXt", QByteArray("Thumb::URI\0\0garbage", 19)), pixels,
              PngEnd()})
      << 128 << Verdict::Broken << QSize(10, 10) << QByteArray();
}

void PngWriterTest::check() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, maxSide);
  QFETCH(Verdict, verdict);
  QFETCH(QSize, size);
  QFETCH(QByteArray, uri);

  const PngCheck check = Thumbnails::CheckPng(bytes, maxSide);
  QCOMPARE(check.verdict, verdict);
  QCOMPARE(QSize(check.width, check.height), size);
  // A Broken verdict can come with a URI, so the verdict has to be looked at before the key is
  // used.
  QCOMPARE(check.uri, uri);
  if (verdict == Verdict::Whole) {
    // A second reader agrees on what was found whole.
    QCOMPARE(QImage::fromData(bytes, "PNG").size(), size);
  }
}

void PngWriterTest::decodedOnlyWhenItMatches_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("uri");
  QTest::addColumn<qint64>("mtime");
  QTest::addColumn<int>("maxSide");
  QTest::addColumn<QSize>("size");  // empty: nothing given

  const QByteArray ours = OurThumbnail();
  // The matching case; the rows after it each change one thing, so a refusal points to the rule
  // that made it.
  QTest::newRow("its poster") << ours << kUri << qint64(1700000000) << 128 << QSize(85, 128);
  QTest::newRow("another poster") << ours << QByteArray("file:///other.jpg") << qint64(1700000000)
                                  << 128 << QSize();
  // One second later is enough: the times must be equal, not merely close.
  QTest::newRow("the poster changed since") << ours << kUri << qint64(1700000001) << 128 << QSize();
  // The picture is 85 x 128, so a limit of 100 refuses it by its height, though URI and time
  // match.
  QTest::newRow("too large for its class") << ours << kUri << qint64(1700000000) << 100 << QSize();
  // Qt's reader would show these: only a whole file is decoded.
  QTest::newRow("cut before IEND")
      << ours.chopped(12) << kUri << qint64(1700000000) << 128 << QSize();
  QByteArray flipped = ours;
  flipped[flipped.size() - 40] = static_cast<char>(flipped[flipped.size() - 40] ^ 0x10);
  QTest::newRow("a pixel byte changed") << flipped << kUri << qint64(1700000000) << 128 << QSize();
  // URI and time match and the pixels are whole; the damaged text alone must keep the picture from
  // being given.
  QTest::newRow("a comment that does not inflate")
      << test::Png({test::PngHeader(10, 10), test::PngText("Thumb::URI", kUri),
                    test::PngText("Thumb::MTime", "42"),
                    test::PngChunk("zTXt", QByteArray("Comment\0\0garbage", 17)),
                    test::PngBlackPixels(10, 10), test::PngEnd()})
      << kUri << qint64(42) << 128 << QSize();

  // As Qt's writer (KDE's thumbnailers) stores the keys: a long URI as zTXt.
  QImage qts(12, 18, QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  qts.fill(Qt::red);
  qts.setText("Thumb::URI", QString::fromLatin1(kUri));
  qts.setText("Thumb::MTime", "42");
  QByteArray qtBytes;
  QBuffer buffer(&qtBytes);
  QVERIFY(buffer.open(QIODevice::WriteOnly) && qts.save(&buffer, "PNG"));
  QTest::newRow("written by Qt") << qtBytes << kUri << qint64(42) << 128 << QSize(12, 18);
  QTest::newRow("not a PNG") << JpegBytes({20, 20}) << kUri << qint64(42) << 128 << QSize();
}

void PngWriterTest::decodedOnlyWhenItMatches() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, uri);
  QFETCH(qint64, mtime);
  QFETCH(int, maxSide);
  QFETCH(QSize, size);
  // A null image is the one sign of refusal; the reason, whether URI, time, size or damage, is not
  // told.
  const QImage image =
      Thumbnails::ReadThumbnail(bytes, uri, static_cast<std::time_t>(mtime), maxSide);
  // QSize() is -1 x -1, which isEmpty reports as true, so a refusing row needs no column of its
  // own.
  QCOMPARE(image.isNull(), size.isEmpty());
  if (!size.isEmpty()) {
    QCOMPARE(image.size(), size);
  }
}

// The class is defined in this .cpp file, so the code moc makes for its Q_OBJECT has to be
// included below, after the class.
QTEST_MAIN(PngWriterTest)
#include "tst_png_writer.moc"
