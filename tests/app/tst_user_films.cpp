// The first film directory of a program run from its build folder, of an
// installed one, and of one whose folder the user cannot write: always in
// the user's data folder.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "app/user_films.h"
#include "platform/text.h"
#include "tests/support/cards.h"

namespace {

const QByteArray kCard = "Alien\r\nRidley Scott\r\n1979\r\n\r\n\r\n\r\n\r\n\r\n";
const QByteArray kPoster = "\xff\xd8\xff\xe0 not much of a picture";

}  // namespace

class UserFilmsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();

  void buildFolderProgramCopiesItsSamples();
  void madeFolderFollowsTheUmask_data();
  void madeFolderFollowsTheUmask();
  void installedProgramCopiesTheSamples();
  void existingUserFolderIsLeftAlone();
  void unwritableProgramFolder();
  void folderThatCannotBeMadeIsReported();

 private:
  // An installed tree: <temp>/usr/bin/ and the samples in
  // <temp>/usr/share/ombrelune/samples/.
  void LayInstalledTree();
  QString Bin() const { return temp_->filePath("usr/bin") + "/"; }
  QString Samples() const { return temp_->filePath("usr/share/ombrelune/samples"); }
  QString Data() const { return temp_->filePath("home/data"); }
  std::string First(const QString& exeDir) const {
    return FirstFilmPath(Text::ToPath(exeDir), Data(), "../share/ombrelune");
  }

  std::unique_ptr<QTemporaryDir> temp_;
};

void UserFilmsTest::init() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
}

void UserFilmsTest::LayInstalledTree() {
  MakeFolder(Bin());
  MakeFolder(Samples());
  WriteFile(Samples() + "/Alien.FILM", kCard);
  WriteFile(Samples() + "/Alien.jpg", kPoster);
  // Installed files belong to root and are read-only for everyone.
  QVERIFY(QFile::setPermissions(Samples() + "/Alien.FILM", QFile::ReadOwner | QFile::ReadOther));
}

// The build copies the samples into samples/ beside the program; the user's
// cards go to the data folder, so that removing the build removes none.
void UserFilmsTest::buildFolderProgramCopiesItsSamples() {
  const QString build = temp_->filePath("build") + "/";
  MakeFolder(build + "samples");
  WriteFile(build + "samples/Alien.FILM", kCard);
  WriteFile(build + "samples/Alien.jpg", kPoster);
  WriteFile(build + "CMakeCache.txt", "not a card");
  const QString films = Data() + "/Films/";
  QCOMPARE(First(build), Text::ToPath(films));
  QCOMPARE(QDir(films).entryList(QDir::Files | QDir::Hidden, QDir::Name),
           QStringList({"Alien.FILM", "Alien.jpg"}));
  QCOMPARE(ReadFile(films + "Alien.FILM"), kCard);
  QCOMPARE(ReadFile(build + "samples/Alien.FILM"), kCard);
  // A second start keeps what the user made of it.
  QVERIFY(QFile::remove(films + "Alien.jpg"));
  QCOMPARE(First(build), Text::ToPath(films));
  QCOMPARE(QDir(films).entryList(QDir::Files), QStringList({"Alien.FILM"}));
}

void UserFilmsTest::madeFolderFollowsTheUmask_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("mode");
  QTest::newRow("022") << 022 << 0755;
  QTest::newRow("077") << 077 << 0700;
  QTest::newRow("000") << 0 << 0777;
}

void UserFilmsTest::madeFolderFollowsTheUmask() {
  QFETCH(int, mask);
  QFETCH(int, mode);
  LayInstalledTree();
  const mode_t before = ::umask(static_cast<mode_t>(mask));
  const std::string first = First(Bin());
  ::umask(before);
  struct stat st {};
  QCOMPARE(::stat(first.c_str(), &st), 0);
  QCOMPARE(int(st.st_mode & 07777), mode);
}

void UserFilmsTest::installedProgramCopiesTheSamples() {
  LayInstalledTree();
  const QString films = Data() + "/Films/";
  QCOMPARE(First(Bin()), Text::ToPath(films));

  QCOMPARE(QDir(films).entryList(QDir::Files | QDir::Hidden, QDir::Name),
           QStringList({"Alien.FILM", "Alien.jpg"}));
  QCOMPARE(ReadFile(films + "Alien.FILM"), kCard);
  QCOMPARE(ReadFile(films + "Alien.jpg"), kPoster);
  QVERIFY(QFileInfo(films + "Alien.FILM").isWritable());
  // No scratch folder is left beside it.
  QCOMPARE(QDir(Data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList({"Films"}));
}

void UserFilmsTest::existingUserFolderIsLeftAlone() {
  LayInstalledTree();
  // The user deleted the samples and kept a card of their own.
  MakeFolder(Data() + "/Films");
  WriteFile(Data() + "/Films/Mine.film", "Mine\r\n");
  QCOMPARE(First(Bin()), Text::ToPath(Data() + "/Films/"));
  QCOMPARE(QDir(Data() + "/Films").entryList(QDir::Files), QStringList({"Mine.film"}));
  QCOMPARE(ReadFile(Data() + "/Films/Mine.film"), QByteArray("Mine\r\n"));
}

void UserFilmsTest::unwritableProgramFolder() {
  if (::geteuid() == 0) {
    QSKIP("root may write in any folder");
  }
  const QString program = temp_->filePath("opt") + "/";
  MakeFolder(program);
  WriteFile(program + "Alien.FILM", kCard);
  QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
  const std::string first = First(program);
  QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QCOMPARE(first, Text::ToPath(Data() + "/Films/"));
  // Not installed: no samples to copy, an empty folder of the user's.
  QVERIFY(QFileInfo(Data() + "/Films").isDir());
  QVERIFY(QDir(Data() + "/Films").isEmpty());
}

void UserFilmsTest::folderThatCannotBeMadeIsReported() {
  LayInstalledTree();
  // A file where the data folder should be: nothing can be made under it.
  MakeFolder(QFileInfo(Data()).path());
  WriteFile(Data(), "not a folder");
  try {
    First(Bin());
    QFAIL("no error");
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()),
             "Impossible de créer le répertoire de films " + Data() + "/Films");
  }
  QCOMPARE(ReadFile(Data()), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(UserFilmsTest)
#include "tst_user_films.moc"
