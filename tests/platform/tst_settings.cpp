#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/settings.h"

using namespace Qt::StringLiterals;

namespace {

// The message of what `action` throws, or an empty text.
QString ThrownBy(const std::function<void()>& action) {
  // Only std::runtime_error is turned into text; another type flies on and cannot pass for an
  // expected message. Callers read an empty result as "nothing was thrown".
  try {
    action();
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 public:
  // Set before any store is opened: the store's folder follows it.
  explicit SettingsTest(QString xdg) : xdg_(std::move(xdg)) {}

 private slots:
  void storeLiesUnderTheUsersConfigFolder() {
    SettingsKey key;
    // Holds only while nothing has written to this store yet, another reason for this case to come
    // first.
    QVERIFY(!key.ValueExists("Version"));
    key.WriteString("Version", "Beta 3");
    // The key is still alive here, so WriteString must have put the value on disk itself;
    // QSettings alone may wait for its destructor or the event loop.
    QVERIFY(QFile::exists(xdg_ + u"/Brisavel/Ombrelune.conf"_s));
    QVERIFY(key.ValueExists("Version"));
    QCOMPARE(key.ReadString("Version"), std::string("Beta 3"));
  }

  // The names the program gives itself leave the user's files where they
  // were: the store, the data folder, and the window class that the menu
  // entry names.
  void programNamesKeepTheUsersFiles() {
    // These names are global to the process and stay set for the cases that follow.
    UseProgramNames();
    QCOMPARE(QCoreApplication::applicationName(), u"ombrelune"_s);
    QVERIFY(QCoreApplication::organizationName().isEmpty());
    QCOMPARE(QGuiApplication::desktopFileName(), u"example.ombrelune.Ombrelune"_s);
    // Qt puts the organization name into this path when there is one, so the data folder stays
    // right only while that name is empty.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
             qEnvironmentVariable("XDG_DATA_HOME") + u"/ombrelune"_s);
    // The store must not follow the application name just set: the path is the same one the
    // previous case found.
    QSettings store = SettingsKey::Store();
    QCOMPARE(store.fileName(), xdg_ + u"/Brisavel/Ombrelune.conf"_s);
  }

  // Every other case gets a store of its own.
  void init() {
    const QByteArray function(QTest::currentTestFunction());
    // The two names are compared as text, so renaming either slot means changing it here;
    // otherwise it would run against a redirected store.
    if (function == "storeLiesUnderTheUsersConfigFolder" ||
        function == "programNamesKeepTheUsersFiles") {
      return;
    }
    // Replacing the pointer deletes the previous case's folder. As init() also runs before each
    // data row, rows cannot see each other's values.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
  }

  // Most of these values have a meaning of their own in an INI-style file: a bare comma makes a
  // list and a leading '@' marks an encoded type. They must come back as plain strings, byte for
  // byte.
  void roundTrip_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("folder") << QByteArray("/home/moi/Films/");
    QTest::newRow("accents, UTF-8 path") << QByteArray("/home/moi/Films d'\xc3\xa9t\xc3\xa9/");
    QTest::newRow("comma stays a string") << QByteArray("/films/a, b, c/");
    QTest::newRow("quotes and equals") << QByteArray("/f/\"x\" = 'y'; #z/");
    QTest::newRow("number-looking") << QByteArray("12");
    QTest::newRow("at sign first") << QByteArray("@ByteArray(x)");
    QTest::newRow("empty") << QByteArray();
  }
  void roundTrip() {
    QFETCH(QByteArray, value);
    SettingsKey().WriteString("FilmPath", value.toStdString());
    // A second key reads it back from the store.
    SettingsKey key;
    // Checked for the empty row as well: a value stored as empty still exists.
    QVERIFY(key.ValueExists("FilmPath"));
    QCOMPARE(key.ReadString("FilmPath"), value.toStdString());
  }

  // Reading an absent value gives an empty string and no exception, so ValueExists is the only way
  // to tell it from one stored empty.
  void missingValue() {
    SettingsKey key;
    QVERIFY(!key.ValueExists("AddFilmPath"));
    QCOMPARE(key.ReadString("AddFilmPath"), std::string());
  }

  // What a hand-edited or foreign store may hold.
  void storedTypes_data() {
    // The raw text written after "FilmPath=" in the file, so quoting and '@' forms are interpreted
    // by QSettings and not produced by WriteString.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("value");  // read back, when a plain string
    QTest::addColumn<bool>("string");
    QTest::newRow("plain") << QByteArray("/films/") << QByteArray("/films/") << true;
    QTest::newRow("quoted comma") << QByteArray("\"a, b\"") << QByteArray("a, b") << true;
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("empty") << QByteArray() << QByteArray() << true;
    // Without quotes the comma makes this a list, so it is rejected, while the quoted "a, b" above
    // reads as one string.
    QTest::newRow("list") << QByteArray("a, b") << QByteArray() << false;
    QTest::newRow("byte array") << QByteArray("@ByteArray(abc)") << QByteArray() << false;
    QTest::newRow("rectangle") << QByteArray("@Rect(1 2 3 4)") << QByteArray() << false;
    QTest::newRow("invalid") << QByteArray("@Invalid()") << QByteArray() << false;
  }
  void storedTypes() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, value);
    QFETCH(bool, string);
    QDir().mkpath(dir_->path() + u"/Brisavel"_s);
    QFile file(dir_->path() + u"/Brisavel/Ombrelune.conf"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nVersion=Beta 3\nFilmPath=" + line + "\n");
    // Closing flushes the file before the key opens the store.
    file.close();

    SettingsKey key;
    QVERIFY(key.ValueExists("FilmPath"));
    std::string read;
    const QString error = ThrownBy([&] { read = key.ReadString("FilmPath"); });
    if (string) {
      QCOMPARE(error, QString());
      QCOMPARE(read, value.toStdString());
    } else {
      QCOMPARE(error, u"Type de données incorrect pour 'FilmPath'"_s);
    }
    // The other values of the store stay readable.
    QCOMPARE(key.ReadString("Version"), std::string("Beta 3"));
  }

  // The folders at start: stored values, values written back for the missing
  // ones, and what a value of the wrong type leaves in place.
  void loadFolders_data() {
    // Empty means that no file is created at all, which Load must take for a first run.
    QTest::addColumn<QByteArray>("stored");  // lines of the store file
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("error");
    QTest::newRow("first run") << QByteArray() << QStringList{"/premier/", "/premier/", "/premier/"}
                               << QString();
    // "/films" becomes "/films/", but "/ajout" and "/affiches" come back without a separator.
    QTest::newRow("separator added to the film directory only")
        << QByteArray("FilmPath=/films\nAddFilmPath=/ajout\nAddPosterPath=/affiches\n")
        << QStringList{"/films/", "/ajout", "/affiches"} << QString();
    QTest::newRow("add folders default to the film directory")
        << QByteArray("FilmPath=/films/\n") << QStringList{"/films/", "/films/", "/films/"}
        << QString();
    // "a, b" is a list, so reading AddFilmPath throws. Both add folders nevertheless hold
    // "/films/" and not their starting value, so the film directory is given to them before their
    // own values are read.
    QTest::newRow("bad value keeps what was read before it")
        << QByteArray("FilmPath=/films/\nAddFilmPath=a, b\n")
        << QStringList{"/films/", "/films/", "/films/"}
        << u"Type de données incorrect pour 'AddFilmPath'"_s;
  }
  void loadFolders() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, folders);
    QFETCH(QString, error);
    if (!stored.isEmpty()) {
      QDir().mkpath(dir_->path() + u"/Brisavel"_s);
      QFile file(dir_->path() + u"/Brisavel/Ombrelune.conf"_s);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("[General]\n" + stored);
    }
    // A marker that no row expects, so a variable left unset by Load is noticed.
    std::string film = "avant";
    std::string addFilm = "avant";
    std::string addPoster = "avant";
    int firstRuns = 0;
    QCOMPARE(ThrownBy([&] {
               SettingsKey::Load({film, addFilm, addPoster}, [&] {
                 ++firstRuns;
                 return std::string("/premier/");
               });
             }),
             error);
    QCOMPARE((QStringList{QString::fromStdString(film), QString::fromStdString(addFilm),
                          QString::fromStdString(addPoster)}),
             folders);
    // The callback that supplies the first folder runs once on a first run and not at all when a
    // store exists, even one with missing values.
    QCOMPARE(firstRuns, stored.isEmpty() ? 1 : 0);
    if (error.isEmpty()) {
      // The store now holds every value; the film directory as it was stored.
      SettingsKey key;
      QVERIFY(key.ValueExists("Version"));
      QVERIFY(key.ValueExists("FilmPath"));
      // With a stored "/films" the variable holds "/films/", so comparing it with the store makes
      // sense only on a first run.
      if (stored.isEmpty()) {
        QCOMPARE(key.ReadString("FilmPath"), film);
      }
      QCOMPARE(key.ReadString("AddFilmPath"), addFilm);
      QCOMPARE(key.ReadString("AddPosterPath"), addPoster);
    }
  }

  void saveThenLoad() {
    std::string film = "/films/";
    std::string addFilm = "/ajout/";
    std::string addPoster = "/affiches/";
    SettingsKey::Save({film, addFilm, addPoster});
    // Overwrites the film directory alone; the two add folders saved just before must come through
    // unchanged.
    SettingsKey::SaveFilmPath("/autres/");
    std::string films2, addFilm2, addPoster2;
    // "/premier/" would turn up in the results if the saved store were mistaken for a first run.
    SettingsKey::Load({films2, addFilm2, addPoster2}, [] { return std::string("/premier/"); });
    QCOMPARE(films2, std::string("/autres/"));
    QCOMPARE(addFilm2, addFilm);
    QCOMPARE(addPoster2, addPoster);
    QVERIFY(!SettingsKey().ReadString("Version").empty());
  }

  // The store's folder holds the TMDb key too: 0700 whatever the umask;
  // the folders above it follow the umask.
  void storeFolderIsTheUsersAlone_data() {
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 277") << 0277;  // mkdir alone would make it 0500
  }
  void storeFolderIsTheUsersAlone() {
    QFETCH(int, mask);
    const QString config = dir_->path() + u"/config"_s;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    // A umask taking the owner's own rights would leave a folder made under
    // it closed to anyone but root: that one is made before.
    const bool ownerMasked = (mask & 0700) != 0;
    if (ownerMasked) {
      QVERIFY(QDir().mkpath(config));
    }
    const mode_t before = umask(static_cast<mode_t>(mask));
    SettingsKey().WriteString("Version", "Beta 3");
    umask(before);
    QCOMPARE(SettingsKey().ReadString("Version"), std::string("Beta 3"));
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(config + u"/Brisavel"_s).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0700u);
    if (!ownerMasked) {
      QCOMPARE(stat(QFile::encodeName(config).constData(), &st), 0);
      QCOMPARE(st.st_mode & 07777, 0777u & ~static_cast<unsigned>(mask));
    }
  }

  // As root a read-only folder would not stop the write; a file in the way does.
  void unwritableStore() {
    const QString blocker = dir_->path() + u"/fichier"_s;
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("pas un dossier");
    file.close();
    // The folder asked for lies beneath a regular file, so it cannot be created, whatever the
    // user's rights.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + u"/config"_s);

    SettingsKey key;
    // Opening and querying such a store raises nothing; only the writes below do, each naming the
    // value concerned.
    QVERIFY(!key.ValueExists("Version"));
    QCOMPARE(ThrownBy([&] { key.WriteString("Version", "Beta 3"); }),
             u"Erreur à définition des données pour 'Version'"_s);
    QCOMPARE(ThrownBy([&] { SettingsKey().WriteString("FilmPath", "/films/"); }),
             u"Erreur à définition des données pour 'FilmPath'"_s);
  }

 private:
  QString xdg_;
  // Null during the first two cases, for which init() returns early, so they must not use it.
  std::unique_ptr<QTemporaryDir> dir_;
};

int main(int argc, char** argv) {
  // Declared first so that it is destroyed last, after the test and the application that use the
  // folder.
  QTemporaryDir xdg;
  if (!xdg.isValid()) {
    return 1;
  }
  // Both variables must be set before Qt works out a settings or data path, or the run could touch
  // the user's own files.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path()));
  qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path() + u"/data"_s));
  QCoreApplication app(argc, argv);
  SettingsTest test(xdg.path());
  return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
