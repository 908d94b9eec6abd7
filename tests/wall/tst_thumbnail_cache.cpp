// The desktop's thumbnail cache as Ombrelune reads and writes it: names a
// file manager would find, the keys that tell a thumbnail still matches its
// poster, the fail entries, the modes, and nothing written elsewhere.

#include <sys/stat.h>
#include <utime.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <string>

#include "tests/support/cards.h"
#include "tests/support/files.h"
#include "wall/thumbnail_cache.h"
#include "wall/thumbnail_loader.h"

using Thumbnails::Cache;
using State = Thumbnails::Cache::Result::State;

namespace {

// Checks the thumbnail cache through its results and through the files it leaves on disk. Before
// each test, init() makes a temporary folder that holds a film directory but no thumbnails folder,
// so whatever appears under root_ was put there by that test or by the cache. A test writes a
// poster, calls Get() or Lookup(), then compares the returned state with the modes, times and PNG
// text keys found on disk. Lookup() only reports what is already known, while Get() makes what is
// absent or stale. The last test sends requests to a ThumbnailLoader over the same kind of cache
// and gathers its answers by signal.
const char kSoftware[] = "ombrelune-0.3";

// Keeps the permission and special bits and drops the file type, so the result compares directly
// with 0600 or 0700. A path that cannot be examined gives -1, which no real mode equals.
int ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return -1;
  }
  return static_cast<int>(info.st_mode & 07777);
}

// Whole seconds only, the same precision as the Thumb::MTime key it is compared with. Two writes
// within one second give the same value, which is why tests that need a changed poster set its
// time by hand.
long long MTimeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

// Sets the access and modification times together, since utime() takes both. A failed QVERIFY here
// records the failure but returns from this helper only.
void SetMTime(const std::string& path, long long seconds) {
  utimbuf times{};
  times.actime = static_cast<time_t>(seconds);
  times.modtime = static_cast<time_t>(seconds);
  QVERIFY(::utime(path.c_str(), &times) == 0);
}

// The picture and its text keys as any PNG reader sees them.
QImage ReadPng(const std::string& path) {
  // The file is read by its byte path and decoded from memory, so a name that is not UTF-8 never
  // has to pass through a QString. Naming the format means that content which is not PNG gives a
  // null image.
  const std::string bytes = test::ReadFile(path);
  return QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG");
}

// Calling it again on the same path replaces the poster, and the tests for stale and mended
// posters depend on that. The path stays a byte string, so any file name the disk accepts will do.
void WriteJpeg(const std::string& path, QSize size, QColor colour = Qt::darkBlue) {
  const QByteArray bytes = JpegBytes(size, colour);
  QVERIFY(test::WriteFile(path, std::string(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs init() and cleanup() around
// each test, and around each row where a slot of the same name ending in _data supplies rows. No
// test can therefore count on files left by another.
class ThumbnailCacheTest : public QObject {
  Q_OBJECT

 private slots:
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
  void loaderTellsEachOutcome();

 private:
  // Plain concatenation works because films_ ends with a slash. Without a name it gives the
  // directory itself.
  std::string Films(const std::string& name = {}) const { return films_ + name; }
  std::unique_ptr<QTemporaryDir> temp_;
  std::string root_;   // the thumbnails folder
  std::string films_;  // a film directory, ending with "/"
};

// Only the film directory is created. The thumbnails folder and its parent are left out on purpose
// of the tests: they show whether the cache creates them, and with which modes, or leaves the disk
// alone.
void ThumbnailCacheTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
  const std::string base = QFile::encodeName(temp_->path()).toStdString();
  root_ = base + "/cache/thumbnails";
  films_ = base + "/films/";
  QVERIFY(::mkdir(films_.c_str(), 0755) == 0);
}

void ThumbnailCacheTest::cleanup() {
  // By its bytes: QTemporaryDir cannot remove a name that is not UTF-8.
  std::error_code ignored;
  // The overload taking an error code reports a failed removal there instead of throwing out of
  // the cleanup.
  std::filesystem::remove_all(QFile::encodeName(temp_->path()).toStdString(), ignored);
}

// These paths need no files behind them, because names() only turns strings into strings. The file
// name is derived from the URI, so a single byte escaped differently would give another name, and
// thumbnails shared with other programs would not be found.
void ThumbnailCacheTest::names_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QByteArray>("uri");
  QTest::addColumn<QByteArray>("name");  // empty: not checked

  QTest::newRow("plain") << QByteArray("/tmp/affiches/alien.jpg")
                         << QByteArray("file:///tmp/affiches/alien.jpg")
                         << QByteArray("c50bafb05064ae55bf290bd10e9fbb2f.png");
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
  // Each of these marks becomes a percent sign and two uppercase hex digits, for example "#" gives
  // %23. The percent sign itself must become %25, or a name containing one could be read as an
  // escape.
  QTest::newRow("escaped marks")
      << QByteArray("/f/a#b%c?d[e]f;g\"h<i>j\\k^l`m{n}o|p.jpg")
      << QByteArray(
             "file:///f/"
             "a%23b%25c%3Fd%5Be%5Df%3Bg%22h%3Ci%3Ej%5Ck%5El%60m%7Bn%7Do%7Cp.jpg")
      << QByteArray();
  // The byte 1 becomes %01: the leading zero is kept so that an escape has two digits.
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
  // The environment belongs to the whole process, so both variables are kept here and put back at
  // the end for the tests that follow.
  const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("XDG_CACHE_HOME", "/x/cache");
  QCOMPARE(Thumbnails::DefaultRoot(), std::string("/x/cache/thumbnails"));
  // Blank counts as unset.
  qputenv("XDG_CACHE_HOME", "");
  // With the first variable blank, the root comes from HOME with "/.cache" added.
  qputenv("HOME", "/home/u");
  QCOMPARE(Thumbnails::DefaultRoot(), std::string("/home/u/.cache/thumbnails"));
  qputenv("XDG_CACHE_HOME", savedCache);
  qputenv("HOME", savedHome);
}

void ThumbnailCacheTest::madeWithKeysAndModes_data() {
  // Carried as a plain int, which test data columns accept without registering a type, and cast
  // back to the enum in the test.
  QTest::addColumn<int>("size");  // Thumbnails::Size
  QTest::addColumn<QSize>("poster");
  QTest::addColumn<QSize>("thumbnail");
  QTest::addColumn<QString>("folder");

  const int normal = static_cast<int>(Thumbnails::Size::Normal);
  const int large = static_cast<int>(Thumbnails::Size::Large);
  // The longer side is brought to 128 or 256 and the other follows, rounded down: 600 x 128 / 900
  // is 85.33 and gives 85, while 600 x 256 / 900 is 170.67 and gives 170, not 171.
  QTest::newRow("normal, portrait") << normal << QSize(600, 900) << QSize(85, 128) << "normal";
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
  // Taken after the poster is written, so that a later difference can only come from the cache.
  const auto namesBefore = test::Names(films_);
  const Cache cache(root_, kSoftware);
  const auto thumbSize = static_cast<Thumbnails::Size>(size);

  const Cache::Result made = cache.Get(path, thumbSize);
  QCOMPARE(made.state, State::Thumbnail);
  QCOMPARE(made.image.size(), thumbnail);

  const QByteArray uri = Thumbnails::FileUri(path);
  // The path is asked from the cache and then checked against its parts, so the reads below look
  // at the very file another program would open.
  const std::string file = cache.ThumbnailPath(thumbSize, uri);
  QCOMPARE(file, root_ + "/" + folder.toStdString() + "/" + Thumbnails::FileName(uri));
  const QImage written = ReadPng(file);
  QCOMPARE(written.size(), thumbnail);
  // Escaping leaves only ASCII in the URI, so the Latin-1 conversion loses nothing.
  QCOMPARE(written.text("Thumb::URI"), QString::fromLatin1(uri));
  QCOMPARE(written.text("Thumb::MTime"), QString::number(MTimeOf(path)));
  // The poster file's length in bytes, not its size in pixels.
  QCOMPARE(written.text("Thumb::Size"), QString::number(test::ReadFile(path).size()));
  QCOMPARE(written.text("Software"), QString(kSoftware));

  // Compared exactly: one extra bit for the group or others fails the test.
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
  // Lookup() finds nothing and makes nothing; the Get() on the next line creates the thumbnail.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::None);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);

  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));
  SetMTime(file, 1000);  // the cache's own file time: changed only by a new write
  // The thumbnail's own file time is now far from the poster's, yet it must still be accepted:
  // what counts is the time stored in its key. Had Get() written the file again, its time would no
  // longer be 1000.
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
  // mkdir() makes one level at a time, so the parent of root_ comes first, then root_, then
  // "normal". The image is saved here without the cache, which would otherwise have made these
  // folders.
  QVERIFY(::mkdir(root_.substr(0, root_.rfind('/')).c_str(), 0700) == 0);
  QVERIFY(::mkdir(root_.c_str(), 0700) == 0);
  QVERIFY(::mkdir((root_ + "/normal").c_str(), 0700) == 0);

  const auto writeTheirs = [&](const QString& uriKey, long long mtime) {
    // A red 10 x 20 picture cannot come from a blue 300 x 450 poster, so the size alone tells
    // whether this file was used or a new one made. Only the URI and the time are set, which shows
    // that those two keys are enough for a match.
    QImage theirs(10, 20, QImage::Format_RGB32);
    theirs.fill(Qt::red);
    theirs.setText("Thumb::URI", uriKey);
    theirs.setText("Thumb::MTime", QString::number(mtime));
    QVERIFY(theirs.save(QFile::decodeName(QByteArray::fromStdString(file)), "PNG"));
  };

  writeTheirs(QString::fromLatin1(uri), MTimeOf(path));
  Cache::Result got = cache.Get(path, Thumbnails::Size::Normal);
  QCOMPARE(got.state, State::Thumbnail);
  QCOMPARE(got.image.size(), QSize(10, 20));
  QCOMPARE(got.image.pixelColor(0, 0), QColor(Qt::red));

  // Another file's URI, or an older time: made again.
  writeTheirs("file:///elsewhere.jpg", MTimeOf(path));
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).image.size(), QSize(85, 128));
  // The URI is right this time and only the time differs, by five seconds. Each call also
  // overwrites the thumbnail that the previous Get() had just made.
  writeTheirs(QString::fromLatin1(uri), MTimeOf(path) - 5);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).image.size(), QSize(85, 128));
}

void ThumbnailCacheTest::staleRemade() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450}, Qt::darkBlue);
  // A fixed time makes the stored key predictable and lets the second poster be dated 100 seconds
  // later. Left to the clock, both writes could fall in the same second and the old thumbnail
  // would still match.
  SetMTime(path, 1'600'000'000);
  const Cache cache(root_, kSoftware);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));
  QCOMPARE(ReadPng(file).text("Thumb::MTime"), QString("1600000000"));

  // The poster changes: same name, a new picture and time.
  WriteJpeg(path, {450, 300}, Qt::yellow);
  SetMTime(path, 1'600'000'100);
  // The old file is still there, but its key no longer matches the poster, so it counts as no
  // thumbnail.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::None);
  const Cache::Result remade = cache.Get(path, Thumbnails::Size::Normal);
  QCOMPARE(remade.state, State::Thumbnail);
  // The new poster is wider than tall, so 128 x 85 in place of 85 x 128 proves that the new
  // picture was read.
  QCOMPARE(remade.image.size(), QSize(128, 85));
  const QImage written = ReadPng(file);
  QCOMPARE(written.text("Thumb::MTime"), QString("1600000100"));
  QCOMPARE(written.size(), QSize(128, 85));
  QCOMPARE(ModeOf(file), 0600);
}

void ThumbnailCacheTest::brokenPosterGetsFailEntry() {
  const std::string path = Films("Broken.jpg");
  QVERIFY(test::WriteFile(path, "not a picture at all"));
  const Cache cache(root_, kSoftware);
  const QByteArray uri = Thumbnails::FileUri(path);

  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Failed);
  // The fail folder carries the software string, so failures are kept apart for each such name,
  // while thumbnails go into folders shared by size.
  const std::string fail = root_ + "/fail/" + kSoftware + "/" + Thumbnails::FileName(uri);
  QCOMPARE(cache.FailPath(uri), fail);
  const QImage entry = ReadPng(fail);
  // A fail entry is a readable PNG itself, and its text keys tell which poster failed and at what
  // time.
  QVERIFY(!entry.isNull());
  QCOMPARE(entry.text("Thumb::URI"), QString::fromLatin1(uri));
  QCOMPARE(entry.text("Thumb::MTime"), QString::number(MTimeOf(path)));
  QCOMPARE(ModeOf(fail), 0600);
  QCOMPARE(ModeOf(root_ + "/fail"), 0700);
  QCOMPARE(ModeOf(root_ + "/fail/" + kSoftware), 0700);
  QVERIFY(!test::Exists(cache.ThumbnailPath(Thumbnails::Size::Normal, uri)));
  // Known to fail: not decoded again.
  QCOMPARE(cache.Lookup(path, Thumbnails::Size::Normal).state, State::Failed);

  // Mended, it gets its thumbnail.
  WriteJpeg(path, {300, 450});
  // The time is moved on by ten seconds because a mended poster written within the same second
  // would still match its fail entry and be reported as failed.
  SetMTime(path, MTimeOf(path) + 10);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
}

void ThumbnailCacheTest::missingPosterWritesNothing() {
  const Cache cache(root_, kSoftware);
  // A poster that is absent is not one that failed: no fail entry is made, and not even the root
  // folder appears.
  QCOMPARE(cache.Get(Films("Gone.jpg"), Thumbnails::Size::Normal).state, State::Missing);
  QCOMPARE(cache.Get(films_, Thumbnails::Size::Normal).state, State::Missing);  // a folder
  QVERIFY(!test::Exists(root_));
}

void ThumbnailCacheTest::unwritableCacheStillGivesThumbnail() {
  const std::string path = Films("Alien.jpg");
  WriteJpeg(path, {300, 450});
  // The thumbnails "folder" is a file: nothing can be written under it.
  QVERIFY(::mkdir(root_.substr(0, root_.rfind('/')).c_str(), 0700) == 0);
  QVERIFY(test::WriteFile(root_, "x"));
  const Cache cache(root_, kSoftware);
  // Storing the thumbnail fails, but the picture was made and is still returned, so a cache that
  // cannot be written costs only the saving.
  const Cache::Result got = cache.Get(path, Thumbnails::Size::Normal);
  QCOMPARE(got.state, State::Thumbnail);
  QCOMPARE(got.image.size(), QSize(85, 128));
  QCOMPARE(test::ReadFile(root_), std::string("x"));
}

void ThumbnailCacheTest::nonUtf8PosterName() {
  const std::string path = Films("\xE9t\xE9.jpg");
  WriteJpeg(path, {300, 450});
  const Cache cache(root_, kSoftware);
  QCOMPARE(cache.Get(path, Thumbnails::Size::Normal).state, State::Thumbnail);
  const std::string file = cache.ThumbnailPath(Thumbnails::Size::Normal, Thumbnails::FileUri(path));
  // Only the end is compared, since the temporary folder's path changes from run to run. Each lone
  // E9 byte must appear as %E9, not as a replacement character or its UTF-8 form.
  QVERIFY(ReadPng(file).text("Thumb::URI").endsWith("/films/%E9t%E9.jpg"));
}

void ThumbnailCacheTest::loaderTellsEachOutcome() {
  // Cards beside their posters, as the catalogue finds them.
  test::WriteFile(Films("a.film"), "A\r\n");
  WriteJpeg(Films("a.jpg"), {300, 450});
  test::WriteFile(Films("b.film"), "B\r\n");
  test::WriteFile(Films("c.film"), "C\r\n");
  test::WriteFile(Films("c.jpg"), "broken");

  ThumbnailLoader loader(Cache(root_, kSoftware), Thumbnails::Size::Normal, 2);
  QMap<ThumbnailLoader::Key, ThumbnailLoader::Outcome> outcomes;
  QMap<ThumbnailLoader::Key, QSize> sizes;
  // Passing this object as context makes the slot run in the test's own thread, so the two maps
  // need no lock.
  QObject::connect(
      &loader, &ThumbnailLoader::Loaded, this,
      [&](ThumbnailLoader::Key key, int, ThumbnailLoader::Outcome outcome, const QImage& image) {
        outcomes[key] = outcome;
        sizes[key] = image.size();
      });
  // Four cases by key: 1 has a good poster, 2 a card without one, 3 a poster that does not decode,
  // and 4 an empty card path, which must still be answered, as having no poster.
  loader.Want({{1, 0, Films("a.film")},
               {2, 1, Films("b.film")},
               {3, 2, Films("c.film")},
               {4, 3, std::string()}});
  // Runs the event loop until all the answers are in. They may come in any order, which is why
  // they are stored by key.
  QTRY_COMPARE(outcomes.size(), 4);
  QCOMPARE(outcomes[1], ThumbnailLoader::Outcome::Thumbnail);
  QCOMPARE(sizes[1], QSize(85, 128));
  QCOMPARE(outcomes[2], ThumbnailLoader::Outcome::NoPoster);
  QCOMPARE(outcomes[3], ThumbnailLoader::Outcome::Failed);
  QCOMPARE(outcomes[4], ThumbnailLoader::Outcome::NoPoster);

  // Forgotten requests are never answered.
  outcomes.clear();
  loader.Want({{5, 0, Films("a.film")}});
  // Called before control returns to the event loop, so no answer to key 5 can have reached the
  // slot yet.
  loader.Forget();
  // An absence can only be checked by giving a wrong answer time to arrive, so events are
  // processed for 200 ms.
  QTest::qWait(200);
  QVERIFY(!outcomes.contains(5));
}

QTEST_MAIN(ThumbnailCacheTest)
#include "tst_thumbnail_cache.moc"
