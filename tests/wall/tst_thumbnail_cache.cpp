// The desktop's thumbnail cache as Ombrelune reads and writes it: names a
// file manager would find, the keys that tell a thumbnail still matches its
// poster, the fail entries, the modes, and nothing written elsewhere.

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/cards.h"
#include "tests/support/files.h"
#include "tests/support/png_files.h"
#include "wall/thumbnail_cache.h"
#include "wall/thumbnail_loader.h"

using Thumbnails::Cache;
using State = Thumbnails::Cache::Result::State;

namespace {

// Serves twice: as the thumbnail's Software key and as the name of the folder under fail/ that
// holds this program's fail entries.
const char kSoftware[] = "ombrelune-0.3";

// The mask drops the file type and keeps the permission, set-id and sticky bits, so a stray
// special bit fails a comparison with 0600 too. A missing file gives -1, which equals no mode.
int ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return -1;
  }
  return static_cast<int>(info.st_mode & 07777);
}

// Whole seconds, as Thumb::MTime stores them; -1 when the file is not there.
long long MTimeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

// Sets the time outright, so tests need not wait for the clock to tick. A failed QVERIFY leaves
// this helper only; the calling test runs on, marked as failed.
void SetMTime(const std::string& path, long long seconds) {
  utimbuf times{};
  times.actime = static_cast<time_t>(seconds);
  times.modtime = static_cast<time_t>(seconds);
  QVERIFY(::utime(path.c_str(), &times) == 0);
}

// The picture and its text keys as any PNG reader sees them.
QImage ReadPng(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  // Gives a null image when the bytes are no readable PNG, which the fail entry test looks for.
  return QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG");
}

// Dark blue unless told otherwise, so a thumbnail made from the poster can be told from a red or
// black one planted in the cache.
void WriteJpeg(const std::string& path, QSize size, QColor colour = Qt::darkBlue) {
  const QByteArray bytes = JpegBytes(size, colour);
  QVERIFY(test::WriteFile(path, std::string(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

// The largest and the present resident set of this process, in MB (VmHWM
// and VmRSS); -1 when /proc does not tell.
long ResidentMB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // rfind from position 0 asks whether the line starts with the field, so the name is passed
    // with its colon.
    if (line.rfind(field, 0) == 0) {
      // stol skips the blanks before the number and stops at the unit after it. The kernel counts
      // in kB: 20480 gives 20.
      return std::stol(line.substr(std::string(field).size())) / 1024;
    }
  }
  return -1;
}

// Makes the cache's folder of `path`, as a thumbnailer would have.
void MakeFoldersOf(const std::string& path) {
  // A folder that exists is no error, and a real failure shows in the write that follows.
  std::error_code ignored;
  std::filesystem::create_directories(path.substr(0, path.rfind('/')), ignored);
}

// A cached file claiming to be the thumbnail of the poster of `uri` at
// `mtime`: a black picture of `size` (nothing else read needs it whole).
QByteArray Claiming(QSize size, const QByteArray& uri, long long mtime) {
  // Carries just the two keys a match depends on, with the size free to choose, so a row can get
  // one thing wrong and leave the rest right.
  return test::Png({test::PngHeader(static_cast<std::uint32_t>(size.width()),
                                    static_cast<std::uint32_t>(size.height())),
                    test::PngText("Thumb::URI", uri),
                    test::PngText("Thumb::MTime", QByteArray::number(mtime)),
                    test::PngBlackPixels(static_cast<std::uint32_t>(size.width()),
                                         static_cast<std::uint32_t>(size.height())),
                    test::PngEnd()});
}

}  // namespace

// What sits at the cache's name before the poster is asked for: made from
// the poster's uri and mtime, and the thumbnail Ombrelune would write.
using Hostile = std::function<void(const std::string& path, const QByteArray& uri, long long mtime,
                                   const QByteArray& ours)>;
Q_DECLARE_METATYPE(Hostile)

class ThumbnailCacheTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before and cleanup after each test, and for each row of a table, so no row
  // finds files left by another.
  void init();
  void cleanup();
  void names_data();
  void names();
  void defaultRoot();
  void madeWithKeysAndModes_data();
  void madeWithKeysAndModes();
  void foundAgainWithoutWriting();
  void otherProgramsThumbnailUsedWhenItMatches();
  void staleRemade();
  void brokenPosterGetsFailEntry();
  void missingPosterWritesNothing();
  void unwritableCacheStillGivesThumbnail();
  void nonUtf8PosterName();
  void hostileCachedFileRemade_data();
  void hostileCachedFileRemade();
  void writtenLaterWhenAsked();
  void loaderWritesAfterShowing();
  void hugeThumbnailsNeverDecoded();
  void loaderTellsEachOutcome();

 private:
  // films_ ends with a slash, so the name is simply appended; without a name it is the folder
  // itself.
  std::string Films(const std::string& name = {}) const { return films_ + name; }
  // A pointer, so that init can put a fresh folder in place for each run.
  std::unique_ptr<QTemporaryDir> temp_;
  std::string root_;   // the thumbnails folder
  std::string films_;  // a film directory, ending with "/"
};

void ThumbnailCacheTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  const std::string base = QFile::encodeName(temp_->path()).toStdString();
  // Named but not created: the tests check that the cache makes its folders itself, with their
  // modes, and makes none when it has nothing to write.
  root_ = base + "/cache/thumbnails";
  films_ = base + "/films/";
  QVERIFY(::mkdir(films_.c_str(), 0755) == 0);
}

void ThumbnailCacheTest::cleanup() {
  // By its bytes: QTemporaryDir cannot remove a name that is not UTF-8.
  std::error_code ignored;
  // Runs while temp_ still exists, as the path comes from it. What cannot be removed is passed
  // over, so it does not fail a test that went well.
  std::filesystem::remove_all(QFile::encodeName(temp_->path()).toStdString(), ignored);
}

void ThumbnailCacheTest::names_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QByteArray>("uri");
  QTest::addColumn<QByteArray>("name");  // empty: not checked

  // The file name is the MD5 of the URI in hexadecimal, so one character escaped differently would
  // give a name no other program looks for.
  QTest::newRow("plain") << QByteArray("/tmp/affiches/alien.jpg")
                         << QByteArray("file:///tmp/affiches/alien.jpg")
                         << QByteArray("c50bafb05064ae55bf290bd10e9fbb2f.png");
  // The letter after C is U+0153, two bytes in UTF-8, so it becomes two escapes, %C5%93. In these
  // C++ literals a \x escape runs on over any hex digits, so the letter after one must not be a to
  // f.
  QTest::newRow("accents and space")
      << QByteArray("/tmp/affiches/c\xC5\x93ur fid\xC3\xA8le.jpg")
      << QByteArray("file:///tmp/affiches/c%C5%93ur%20fid%C3%A8le.jpg")
      << QByteArray("0b1bc9077618ffb51b029eed9ea6b08c.png");
  // The bytes of a Windows-1252 name, not UTF-8: each byte escaped as it is.
  QTest::newRow("not UTF-8") << QByteArray("/f/\xE9t\xE9.jpg")
                             << QByteArray("file:///f/%E9t%E9.jpg") << QByteArray();
  QTest::newRow("kept marks") << QByteArray("/f/a-b_c.d!e~f*g'h(i)j&k=l:m@n+o$p,q.jpg")
                              << QByteArray("file:///f/a-b_c.d!e~f*g'h(i)j&k=l:m@n+o$p,q.jpg")
                              << QByteArray();
  // Each becomes a percent sign and two upper-case hex digits. The percent sign is escaped as
  // well, as %25, so a file name that looks like an escape cannot be taken for one.
  QTest::newRow("escaped marks")
      << QByteArray("/f/a#b%c?d[e]f;g\"h<i>j\\k^l`m{n}o|p.jpg")
      << QByteArray(
             "file:///f/"
             "a%23b%25c%3Fd%5Be%5Df%3Bg%22h%3Ci%3Ej%5Ck%5El%60m%7Bn%7Do%7Cp.jpg")
      << QByteArray();
  // Padded to two digits: byte 1 is %01, not %1.
  QTest::newRow("control byte") << QByteArray("/f/a\x01z.jpg") << QByteArray("file:///f/a%01z.jpg")
                                << QByteArray();
}

void ThumbnailCacheTest::names() {
  QFETCH(QByteArray, path);
  QFETCH(QByteArray, uri);
  QFETCH(QByteArray, name);
  QCOMPARE(Thumbnails::FileUri(path.toStdString()), uri);
  if (!name.isEmpty()) {
    QCOMPARE(QByteArray::fromStdString(Thumbnails::FileName(uri)), name);
  }
}

void ThumbnailCacheTest::defaultRoot() {
  // The environment belongs to the whole process, which later tests share, so both values are kept
  // and put back at the end.
  const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("XDG_CACHE_HOME", "/x/cache");
  QCOMPARE(Thumbnails::DefaultRoot(), std::string("/x/cache/thumbnails"));
  // Blank counts as unset.
  qputenv("XDG_CACHE_HOME", "");
  // HOME is given a known value because the fallback is built from it, with .cache between it and
  // the thumbnails folder.
  qputenv("HOME", "/home/u");
  QCOMPARE(Thumbnails::DefaultRoot(), std::string("/home/u/.cache/thumbnails"));
  // A variable that was unset comes back blank, which DefaultRoot treats the same way, as checked
  // above.
  qputenv("XDG_CACHE_HOME", savedCache);
  qputenv("HOME", savedHome);
}

void ThumbnailCacheTest::madeWithKeysAndModes_data() {
  // Held as a plain int, so the enum needs no metatype; the test casts it back.
  QTest::addColumn<int>("size");  // Thumbnails::Size
  QTest::addColumn<QSize>("poster");
  QTest::addColumn<QSize>("thumbnail");
  QTest::addColumn<QString>("folder");

  const int normal = static_cast<int>(Thumbnails::Size::Normal);
  const int large = static_cast<int>(Thumbnails::Size::Large);
  // The longer side fills the box and the other is rounded down: 600 x 128 / 900 = 85.3 gives 85.
  QTest::newRow("normal, portrait") << normal << QSize(600, 900) << QSize(85, 128) << "normal";
  // 600 x 256 / 900 = 170.7 gives 170, which shows that the side is cut and not rounded to the
  // nearest.
  QTest::newRow("large, portrait") << large << QSize(600, 900) << QSize(170, 256) << "large";
  QTest::newRow("normal, landscape") << normal << QSize(900, 600) << QSize(128, 85) << "normal";
  // Never enlarged.
  QTest::newRow("normal, small") << normal << QSize(40, 60) << QSize(40, 60) << "normal";
}

void ThumbnailCacheTest::madeWithKeysAndModes() {
  QFETCH(int, size);
  QFETCH(QSize, poster);
  QFETCH(QSize, thumbnail);
  QFETCH(QString, folder);

  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, poster);
  // Taken once the poster is written, so a name that appears later can only come from the cache.
  const auto namesBefore = test::Names(films_);
  const Cache cache(root_, kSoftware);
  const auto thumbSize = static_cast<Thumbnails::Size>(size);

  // Without a third argument Get writes the thumbnail before it returns, so the file can be read
  // back straight away.
  const Cache::Result made = cache.Get(path, thumbSize);
  QCOMPARE(made.state, State::Thumbnail);
  QCOMPARE(made.image.size(), thumbnail);

  const QByteArray uri = Thumbnails::FileUri(path);
  const std::string file = cache.ThumbnailPath(thumbSize, uri);
  QCOMPARE(file, root_ + "/" + folder.toStdString() + "/" + Thumbnails::FileName(uri));
  // Read by Qt from the disk and not through the cache, so the checks hold for what another
  // program would see.
  const QImage written = ReadPng(file);
  QCOMPARE(written.size(), thumbnail);
  QCOMPARE(written.text("Thumb::URI"), QString::fromLatin1(uri));
  QCOMPARE(written.text("Thumb::MTime"), QString::number(MTimeOf(path)));
  // The size of the poster's file in bytes, not of the thumbnail's.
  QCOMPARE(written.text("Thumb::Size"), QString::number(test::ReadFile(path).size()));
  QCOMPARE(written.text("Software"), QString(kSoftware));

  // Readable by the user alone, folders included, whatever the umask of the session.
  QCOMPARE(ModeOf(file), 0600);
  QCOMPARE(ModeOf(root_), 0700);
  QCOMPARE(ModeOf(root_ + "/" + folder.toStdString()), 0700);
  // Only the thumbnail: no temporary file left beside it.
  QCOMPARE(test::Names(root_ + "/" + folder.toStdString()).size(), std::size_t{1});
  // Nothing written among the films.
  QCOMPARE(test::Names(films_), namesBefore);
}

void ThumbnailCacheTest::foundAgainWithoutWriting() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450});
  const Cache cache(root_, kSoftware);
  // Lookup only reads: with nothing cached it answers None and makes nothing, so the Get below
  // still has the work to do.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::None);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);

  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));
  SetMTime(file, 1000);  // the cache's own file time: changed only by a new write
  // The same call that made the thumbnail must now find it; a rewrite would give the file the
  // present time in place of 1000.
  const Cache::Result found = cache.Get(path, Thumbnails::Size::Normal);
  QCOMPARE(found.state, State::Thumbnail);
  QCOMPARE(found.image.size(), QSize(85, 128));
  QCOMPARE(MTimeOf(file), 1000LL);
  // The other size is a thumbnail of its own.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Large).state, State::None);
}

void ThumbnailCacheTest::otherProgramsThumbnailUsedWhenItMatches() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450}, Qt::darkBlue);
  const Cache cache(root_, kSoftware);
  const QByteArray uri = Thumbnails::FileUri(path);
  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, uri);
  // mkdir makes one level at a time and the cache has written nothing yet, so the three folders
  // are made from the top down.
  QVERIFY(::mkdir(root_.substr(0, root_.rfind('/')).c_str(), 0700) == 0);
  QVERIFY(::mkdir(root_.c_str(), 0700) == 0);
  QVERIFY(::mkdir((root_ + "/normal").c_str(), 0700) == 0);

  const auto writeTheirs = [&](const QString& uriKey, long long mtime) {
    // Red and 10 x 20, where the cache would make 85 x 128 in dark blue, so size and colour tell
    // whose picture came back.
    QImage theirs(10, 20, QImage::Format_RGB32);
    theirs.fill(Qt::red);
    theirs.setText("Thumb::URI", uriKey);
    theirs.setText("Thumb::MTime", QString::number(mtime));
    QVERIFY(theirs.save(QFile::decodeName(QByteArray::fromStdString(file)), "PNG"));
  };

  writeTheirs(QString::fromLatin1(uri), MTimeOf(path));
  Cache::Result got = cache.Get(path, Thumbnails::Size::Normal);
  QCOMPARE(got.state, State::Thumbnail);
  // Well below the 128 of its class, yet used as it is: neither enlarged nor made again.
  QCOMPARE(got.image.size(), QSize(10, 20));
  QCOMPARE(got.image.pixelColor(0, 0), QColor(Qt::red));

  // Another file's URI, or an older time: made again.
  writeTheirs("file:///elsewhere.jpg", MTimeOf(path));
  // The size is the proof: 85 x 128 can only have been made from the poster. Get has now replaced
  // the file, so the next case writes theirs afresh.
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).image.size(), QSize(85, 128));
  // The URI is right this time and the time alone is off, by five seconds.
  writeTheirs(QString::fromLatin1(uri), MTimeOf(path) - 5);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).image.size(), QSize(85, 128));
}

void ThumbnailCacheTest::staleRemade() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450}, Qt::darkBlue);
  // Fixed by hand because times count in whole seconds: two writes in the same second would look
  // like an unchanged poster.
  SetMTime(path, 1'600'000'000);
  const Cache cache(root_, kSoftware);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));
  QCOMPARE(ReadPng(file).text("Thumb::MTime"), QString("1600000000"));

  // The poster changes: same name, a new picture and time.
  WriteJpeg(path, {450, 300}, Qt::yellow);
  SetMTime(path, 1'600'000'100);
  // The file is still there, but its stored time is 100 seconds behind the poster's, so Lookup
  // says None and leaves the remaking to Get.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::None);
  const Cache::Result remade = cache.Get(path, Thumbnails::Size::Normal);
  QCOMPARE(remade.state, State::Thumbnail);
  // The new poster is wider than high, so the sides swap: 300 x 128 / 450 gives 85 for the height.
  QCOMPARE(remade.image.size(), QSize(128, 85));
  const QImage written = ReadPng(file);
  QCOMPARE(written.text("Thumb::MTime"), QString("1600000100"));
  QCOMPARE(written.size(), QSize(128, 85));
  QCOMPARE(ModeOf(file), 0600);
}

void ThumbnailCacheTest::brokenPosterGetsFailEntry() {
  const std::string path = Films("Broken.jpg");
  // The name says JPEG; the content is what makes it fail.
  QVERIFY(test::WriteFile(path, "not a picture at all"));
  const Cache cache(root_, kSoftware);
  const QByteArray uri = Thumbnails::FileUri(path);

  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Failed);
  // Spelled out here and then compared with FailPath, so a change of layout cannot pass unseen.
  // The program's name is part of the path, which keeps its failures apart from those of other
  // programs.
  const std::string fail = root_ + "/fail/" + kSoftware + "/" + Thumbnails::FileName(uri);
  QCOMPARE(cache.FailPath(uri), fail);
  const QImage entry = ReadPng(fail);
  QVERIFY(!entry.isNull());
  QCOMPARE(entry.text("Thumb::URI"), QString::fromLatin1(uri));
  // The time is what lets a mended poster be tried again: once it differs, the entry no longer
  // counts.
  QCOMPARE(entry.text("Thumb::MTime"), QString::number(MTimeOf(path)));
  QCOMPARE(ModeOf(fail), 0600);
  QCOMPARE(ModeOf(root_ + "/fail"), 0700);
  QCOMPARE(ModeOf(root_ + "/fail/" + kSoftware), 0700);
  // A failure leaves nothing under the thumbnail's own name, where other programs would look.
  QVERIFY(!test::Exists(cache.ThumbnailPath(Thumbnails::Size::Normal, uri)));
  // Known to fail: not decoded again.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::Failed);

  // Mended, it gets its thumbnail.
  WriteJpeg(path, {300, 450});
  // Moved on by ten seconds, since the rewrite may fall in the same second as the broken file and
  // the fail entry would then still match.
  SetMTime(path, MTimeOf(path) + 10);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
}

void ThumbnailCacheTest::missingPosterWritesNothing() {
  const Cache cache(root_, kSoftware);
  // Missing, not Failed: a poster that is not there is not recorded as one that cannot be decoded.
  QCOMPARE(cache.Get(Films("Gone.jpg"), Thumbnails::Size::Normal).state, State::Missing);
  QCOMPARE(cache.Get(films_, Thumbnails::Size::Normal).state, State::Missing);  // a folder
  // Not even the root folder, so asking about posters that are gone leaves no trace.
  QVERIFY(!test::Exists(root_));
}

void ThumbnailCacheTest::unwritableCacheStillGivesThumbnail() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450});
  // The thumbnails "folder" is a file: nothing can be written under it.
  QVERIFY(::mkdir(root_.substr(0, root_.rfind('/')).c_str(), 0700) == 0);
  // With a plain file at the root, making any folder below it fails, even for a user whom
  // permissions would not stop.
  QVERIFY(test::WriteFile(root_, "x"));
  const Cache cache(root_, kSoftware);
  const Cache::Result got = cache.Get(path, Thumbnails::Size::Normal);
  // The picture is still given: failing to store it costs no more than making it again next time.
  QCOMPARE(got.state, State::Thumbnail);
  QCOMPARE(got.image.size(), QSize(85, 128));
  QCOMPARE(test::ReadFile(root_), std::string("x"));
}

void ThumbnailCacheTest::nonUtf8PosterName() {
  // Latin-1 bytes, so the path has to stay a byte string throughout; a trip through QString would
  // not keep them.
  const std::string path = Films("\xE9t\xE9.jpg");
  WriteJpeg(path, {300, 450});
  const Cache cache(root_, kSoftware);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));
  // Only the end is compared, because the start holds the temporary folder, which differs from run
  // to run.
  QVERIFY(ReadPng(file).text("Thumb::URI").endsWith("/films/%E9t%E9.jpg"));
}

void ThumbnailCacheTest::hostileCachedFileRemade_data() {
  QTest::addColumn<bool>("failEntry");  // at the fail entry's name, for a broken poster
  QTest::addColumn<Hostile>("hostile");

  // Turns a function that gives bytes into one that writes them at the cache's name. It is
  // captured by copy because the Hostile runs later, from the test, when the argument here is long
  // gone.
  const auto write =
      [](const std::function<QByteArray(const QByteArray&, long long, const QByteArray&)>& bytes) {
        return Hostile([bytes](const std::string& path, const QByteArray& uri, long long mtime,
                               const QByteArray& ours) {
          MakeFoldersOf(path);
          const QByteArray content = bytes(uri, mtime, ours);
          QVERIFY(test::WriteFile(
              path, std::string(content.constData(), static_cast<std::size_t>(content.size()))));
        });
      };
  // URI and time are right, so the claimed size is the one ground for refusing it.
  QTest::newRow("5600 x 5600") << false
                               << write([](const QByteArray& uri, long long mtime,
                                           const QByteArray&) {
                                    return Claiming({5600, 5600}, uri, mtime);
                                  });
  // 129 against a limit of 128: the nearest size that must be refused.
  QTest::newRow("one wider than its class")
      << false << write([](const QByteArray& uri, long long mtime, const QByteArray&) {
           return Claiming({129, 128}, uri, mtime);
         });
  // Half of the file the cache itself wrote, so its header and keys are sound and only the end is
  // missing.
  QTest::newRow("truncated") << false
                             << write([](const QByteArray&, long long, const QByteArray& ours) {
                                  return ours.first(ours.size() / 2);
                                });
  QTest::newRow("another poster's")
      << false << write([](const QByteArray&, long long mtime, const QByteArray&) {
           return Claiming({85, 128}, "file:///elsewhere/Alien.jpg", mtime);
         });
  // One second off is enough, as the times must be equal.
  QTest::newRow("an older poster's")
      << false << write([](const QByteArray& uri, long long mtime, const QByteArray&) {
           return Claiming({85, 128}, uri, mtime - 1);
         });
  QTest::newRow("not PNG") << false << write([](const QByteArray&, long long, const QByteArray&) {
    return JpegBytes({85, 128});
  });
  QTest::newRow("empty") << false << write([](const QByteArray&, long long, const QByteArray&) {
    return QByteArray();
  });
  // Whole and fitting, but larger than any honest thumbnail: never read.
  QTest::newRow("over 1 MB")
      << false << write([](const QByteArray& uri, long long mtime, const QByteArray&) {
           QByteArray png = Claiming({85, 128}, uri, mtime);
           // Put before the 12 bytes of IEND, so the file is still well formed. The small first
           // letter marks the chunk as one a PNG reader may skip, which leaves the size of the
           // file as the ground for refusal.
           png.insert(png.size() - 12, test::PngChunk("zzZz", QByteArray(1 << 20, 'z')));
           return png;
         });
  // Opening a FIFO to read waits until someone opens it to write. A cache that did so here would
  // hang, and the test with it.
  QTest::newRow("a FIFO") << false
                          << Hostile([](const std::string& path, const QByteArray&, long long,
                                        const QByteArray&) {
                               MakeFoldersOf(path);
                               QVERIFY(::mkfifo(path.c_str(), 0600) == 0);
                             });
  QTest::newRow("fail entry of 5600 x 5600")
      << true << write([](const QByteArray& uri, long long mtime, const QByteArray&) {
           return Claiming({5600, 5600}, uri, mtime);
         });
  // Eight bytes less leave just the length field of IEND, without its type and CRC. Pixels and
  // keys are complete, yet the entry must not count.
  QTest::newRow("fail entry truncated")
      << true << write([](const QByteArray& uri, long long mtime, const QByteArray&) {
           const QByteArray whole = Claiming({1, 1}, uri, mtime);
           return whole.chopped(8);
         });
}

void ThumbnailCacheTest::hostileCachedFileRemade() {
  QFETCH(bool, failEntry);
  QFETCH(Hostile, hostile);

  const std::string poster = Films("Alien.jpg");
  // A fail entry matters only for a poster that cannot be decoded, so the poster is chosen to suit
  // the row.
  if (failEntry) {
    QVERIFY(test::WriteFile(poster, "not a picture at all"));
  } else {
    WriteJpeg(poster, {300, 450}, Qt::darkBlue);
  }
  const QByteArray uri = Thumbnails::FileUri(poster);
  const long long mtime = MTimeOf(poster);
  const Cache cache(root_, kSoftware);
  const std::string path =
      failEntry ? cache.FailPath(uri) : cache.ThumbnailPath(Thumbnails::Size::Normal, uri);
  // What a first run writes, then what replaces it.
  QCOMPARE(cache.Get(poster, Thumbnails::Size::Normal).state,
           failEntry ? State::Failed : State::Thumbnail);
  // Kept for two uses: the truncated row cuts it in half, and the remade file must equal it at the
  // end.
  const std::string written = test::ReadFile(path);
  // Removed before the row's file goes in, as mkfifo refuses a name that exists.
  QVERIFY(::unlink(path.c_str()) == 0);
  hostile(path, uri, mtime, QByteArray(written.data(), static_cast<qsizetype>(written.size())));
  // A QVERIFY that fails inside the callback leaves the callback alone, so the test has to stop
  // itself here.
  if (QTest::currentTestFailed()) {
    return;
  }

  // None, so the poster will be looked at again. A bad fail entry must not pass for Failed either,
  // or a good poster could be held back by it.
  QCOMPARE(cache.Lookup(poster, Thumbnails::Size::Normal).state, State::None);
  const Cache::Result got = cache.Get(poster, Thumbnails::Size::Normal);
  if (failEntry) {
    QCOMPARE(got.state, State::Failed);
  } else {
    QCOMPARE(got.state, State::Thumbnail);
    QCOMPARE(got.image.size(), QSize(85, 128));
    QCOMPARE(got.image.pixelColor(40, 60).blue() > 100, true);  // the poster's, not black
  }
  // Replaced by a whole file of ours.
  const std::string remade = test::ReadFile(path);
  // Equal to the last byte, so the same poster must give the same file each time; a time of
  // writing stored in it, say, would break this.
  QCOMPARE(QByteArray(remade.data(), static_cast<qsizetype>(remade.size())),
           QByteArray(written.data(), static_cast<qsizetype>(written.size())));
  QCOMPARE(cache.Lookup(poster, Thumbnails::Size::Normal).state,
           failEntry ? State::Failed : State::Thumbnail);
}

void ThumbnailCacheTest::writtenLaterWhenAsked() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450});
  const Cache cache(root_, kSoftware);
  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));

  // Shown at once, nothing written until Store.
  Cache::Unwritten later;
  const Cache::Result made = cache.Get(path, Thumbnails::Size::Normal, &later);
  QCOMPARE(made.state, State::Thumbnail);
  QCOMPARE(made.image.size(), QSize(85, 128));
  QVERIFY(!test::Exists(file));
  // Until Store has run, the cache knows nothing of the thumbnail, and a second Get would make it
  // again.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::None);
  QVERIFY(cache.Store(later));
  const std::string stored = test::ReadFile(file);
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::Thumbnail);
  QCOMPARE(test::Names(root_ + "/normal").size(), std::size_t{1});

  // The very file written on the spot.
  QVERIFY(::unlink(file.c_str()) == 0);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
  // Storing late or at once must not differ, or the file would depend on which way was taken.
  QVERIFY(test::ReadFile(file) == stored);

  // A fail entry is written at once: nothing is left for later.
  const std::string broken = Films("Brazil.jpg");
  QVERIFY(test::WriteFile(broken, "not a picture at all"));
  Cache::Unwritten none;
  QCOMPARE(cache.Get(broken, Thumbnails::Size::Normal, &none).state, State::Failed);
  // The null image marks that nothing waits, and Store answers false for it instead of writing an
  // empty thumbnail.
  QVERIFY(none.image.isNull());
  QVERIFY(!cache.Store(none));
  QCOMPARE(cache.Lookup(broken, Thumbnails::Size::Normal).state, State::Failed);
  QVERIFY(
      !test::Exists(cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(broken))));
}

void ThumbnailCacheTest::loaderWritesAfterShowing() {
  // More thumbnails than may wait to be written, all asked at once.
  constexpr auto kMost = ThumbnailLoader::kMaxUnwritten;
  // Twice the bound and 20 more. With a bound of 10 that is 40 posters, and the loop below stops
  // at 30 answers, so requests are still open when the loader is destroyed.
  constexpr int kPosters = static_cast<int>(kMost) * 2 + 20;
  std::vector<ThumbnailLoader::Request> requests;
  std::vector<std::string> posters;
  for (int i = 0; i < kPosters; ++i) {
    const std::string name = "f" + std::to_string(i);
    // A request names the film's card, not the picture; the loader finds the poster of the same
    // name beside it.
    test::WriteFile(Films(name + ".film"), "F\r\n");
    WriteJpeg(Films(name + ".jpg"), {300, 450});
    posters.push_back(Films(name + ".jpg"));
    requests.push_back({static_cast<ThumbnailLoader::Key>(i), i, Films(name + ".film")});
  }
  const Cache cache(root_, kSoftware);
  const std::string folder = root_ + "/normal";
  // The folder appears with the first thumbnail written, so until then the count is 0.
  const auto files = [&] { return test::Exists(folder) ? test::Names(folder).size() : 0; };
  // On the heap, so the test can destroy it at the moment it chooses, while work remains.
  auto loader = std::make_unique<ThumbnailLoader>(cache, Thumbnails::Size::Normal, 2);
  int answers = 0;
  QObject::connect(loader.get(), &ThumbnailLoader::Loaded, this,
                   [&](ThumbnailLoader::Key, int, ThumbnailLoader::Outcome outcome, QImage) {
                     QCOMPARE(outcome, ThumbnailLoader::Outcome::Thumbnail);
                     ++answers;
                   });
  // Passed as a copy, because the same requests go to the second loader further down.
  loader->Want(requests);
  // Past the bound, with requests still waiting: the workers write as they
  // go, never keeping more.
  std::size_t most = 0;
  QElapsedTimer waited;
  waited.start();
  // Answers reach the lambda as this loop runs the events. It stops before the last requests are
  // served, or after 30 seconds if the loader stalls.
  while (answers < static_cast<int>(kMost) + 20 && waited.elapsed() < 30'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    // Sampled between events, so this is the highest count seen here, not necessarily the highest
    // reached.
    most = std::max(most, loader->Unwritten());
  }
  QVERIFY2(most <= kMost, qPrintable(QString("%1 left to write").arg(most)));
  // Shows that the loop stopped in time: had each request been answered, the destruction below
  // would test little.
  QVERIFY(answers < kPosters);
  // Gone now: what was made and not yet written is written first.
  const std::size_t before = files();
  const std::size_t unwritten = loader->Unwritten();
  // The destructor has to write what waits before it returns, as the files are counted right
  // after.
  loader.reset();
  QVERIFY2(
      files() >= before + unwritten,
      qPrintable(
          QString("%1 files, %2 before and %3 to write").arg(files()).arg(before).arg(unwritten)));

  // Each one whole; a second wall finds or makes the rest.
  for (const std::string& poster : posters) {
    // None is fine for a poster not yet reached. What may not appear is Failed or Missing, the
    // sign of a damaged run.
    const State state = cache.Lookup(poster, Thumbnails::Size::Normal).state;
    QVERIFY2(state == State::Thumbnail || state == State::None, poster.c_str());
  }
  {
    // In a block of its own, so that this loader is destroyed, and its last thumbnails written,
    // before the lookups that follow.
    ThumbnailLoader loader(cache, Thumbnails::Size::Normal, 2);
    int answers = 0;
    QObject::connect(
        &loader, &ThumbnailLoader::Loaded, this,
        [&](ThumbnailLoader::Key, int, ThumbnailLoader::Outcome, QImage) { ++answers; });
    loader.Want(std::move(requests));
    QTRY_COMPARE(answers, kPosters);
  }
  for (const std::string& poster : posters) {
    QVERIFY2(cache.Lookup(poster, Thumbnails::Size::Normal).state == State::Thumbnail,
             poster.c_str());
  }
  // One file a poster: nothing lost, and no temporary file left behind by either loader.
  QCOMPARE(files(), static_cast<std::size_t>(kPosters));
}

void ThumbnailCacheTest::hugeThumbnailsNeverDecoded() {
  // Eight posters whose cached "thumbnails" claim 5600 x 5600 with the right
  // keys: decoding one would take 125 MB.
  const Cache cache(root_, kSoftware);
  std::vector<std::string> posters;
  for (int i = 0; i < 8; ++i) {
    const std::string poster = Films("p" + std::to_string(i) + ".jpg");
    // Small posters, to keep the memory used in preparing the test low.
    WriteJpeg(poster, {30, 45});
    const QByteArray uri = Thumbnails::FileUri(poster);
    const std::string path = cache.ThumbnailPath(Thumbnails::Size::Large, uri);
    MakeFoldersOf(path);
    const QByteArray png = Claiming({5600, 5600}, uri, MTimeOf(poster));
    QVERIFY(test::WriteFile(path, std::string(png.constData(), static_cast<size_t>(png.size()))));
    posters.push_back(poster);
  }
  // Writing 5 to this Linux file sets the recorded peak back to the present size. Without it, the
  // peak might already stand high and hide a decoding.
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = ResidentMB("VmRSS:");
  // Checks that the reset worked: a peak still more than 8 MB above the present size, or no
  // reading at all, would make the measure meaningless, so the test is skipped.
  if (before < 0 || ResidentMB("VmHWM:") > before + 8) {
    QSKIP("the peak resident set cannot be reset here");
  }
  for (const std::string& poster : posters) {
    // Lookup and not Get, which would go on to decode the poster and add its memory to the
    // measure.
    QCOMPARE(cache.Lookup(poster, Thumbnails::Size::Large).state, State::None);
  }
  // 40 MB leaves room for reading eight files and stays far below the memory of a single decoded
  // picture.
  QVERIFY2(ResidentMB("VmHWM:") - before < 40,
           qPrintable(QString("the peak grew by %1 MB").arg(ResidentMB("VmHWM:") - before)));
}

void ThumbnailCacheTest::loaderTellsEachOutcome() {
  // Cards beside their posters, as the catalogue finds them.
  test::WriteFile(Films("a.film"), "A\r\n");
  WriteJpeg(Films("a.jpg"), {300, 450});
  test::WriteFile(Films("b.film"), "B\r\n");
  // The three cards give the three cases: a good poster, none at all, and one that cannot be
  // decoded.
  test::WriteFile(Films("c.film"), "C\r\n");
  test::WriteFile(Films("c.jpg"), "broken");

  ThumbnailLoader loader(Cache(root_, kSoftware), Thumbnails::Size::Normal, 2);
  QMap<ThumbnailLoader::Key, ThumbnailLoader::Outcome> outcomes;
  QMap<ThumbnailLoader::Key, QSize> sizes;
  QObject::connect(
      &loader, &ThumbnailLoader::Loaded, this,
      [&](ThumbnailLoader::Key key, int, ThumbnailLoader::Outcome outcome, const QImage& image) {
        outcomes[key] = outcome;
        sizes[key] = image.size();
      });
  // The fourth request has no path at all and must still be answered, as NoPoster, so that whoever
  // asked is not left waiting.
  loader.Want({{1, 0, Films("a.film")},
               {2, 1, Films("b.film")},
               {3, 2, Films("c.film")},
               {4, 3, std::string()}});
  // The map counts distinct keys, and answers come in no set order, so the results are looked up
  // by key.
  QTRY_COMPARE(outcomes.size(), 4);
  QCOMPARE(outcomes[1], ThumbnailLoader::Outcome::Thumbnail);
  QCOMPARE(sizes[1], QSize(85, 128));
  QCOMPARE(outcomes[2], ThumbnailLoader::Outcome::NoPoster);
  QCOMPARE(outcomes[3], ThumbnailLoader::Outcome::Failed);
  QCOMPARE(outcomes[4], ThumbnailLoader::Outcome::NoPoster);

  // Forgotten requests are never answered.
  outcomes.clear();
  loader.Want({{5, 0, Films("a.film")}});
  // Called straight after Want, when a worker may already have the request in hand; its answer
  // must not arrive either.
  loader.Forget();
  // Keeps the events running, so a late answer would be delivered and seen; a plain sleep would
  // hide it.
  QTest::qWait(200);
  QVERIFY(!outcomes.contains(5));
}

// Also creates the application object, whose event loop the loader tests need to receive their
// answers.
QTEST_MAIN(ThumbnailCacheTest)
#include "tst_thumbnail_cache.moc"
