#include "app/user_films.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

#include "cards/file/op_film.h"
#include "platform/text.h"

namespace {

std::runtime_error CannotMake(const QString& folder) {
  return std::runtime_error(
      QString("Impossible de créer le répertoire de films %1").arg(folder).toStdString());
}

// Fills a scratch folder beside `films` and renames it, so that a failed copy
// never leaves a half catalogue that later runs would take as the user's.
void MakeFromSamples(const QString& films, const QString& samples) {
  const QString parent = QFileInfo(films).absolutePath();
  if (!QDir().mkpath(parent)) {
    throw CannotMake(films);
  }
  QTemporaryDir scratch(parent + "/Films-XXXXXX");
  if (!scratch.isValid()) {
    throw CannotMake(films);
  }
  const QFileInfoList files = QDir(samples).entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    const QString copy = scratch.filePath(file.fileName());
    if (Op_Film::CopyFilmFile(Text::ToPath(file.absoluteFilePath()), Text::ToPath(copy)) != 0) {
      throw CannotMake(films);
    }
    // Installed samples may be read-only; the user's copies are to be edited.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
  }
  if (!QDir().rename(scratch.path(), films)) {
    throw CannotMake(films);
  }
  scratch.setAutoRemove(false);
}

}  // namespace

std::string FirstFilmPath(const std::string& exeDir, const QString& userDataDir,
                          const QString& dataFromBin) {
  const QString samples = QDir::cleanPath(Text::FromPath(exeDir) + dataFromBin + "/samples");
  const bool installed = !dataFromBin.isEmpty() && QFileInfo(samples).isDir();
  const bool writable = ::access(exeDir.c_str(), W_OK) == 0;
  if (writable && !installed) {
    return exeDir;
  }
  const QString films = QDir::cleanPath(userDataDir + "/Films");
  if (!QFileInfo::exists(films)) {
    MakeFromSamples(films, samples);
  }
  return Text::ToPath(films + "/");
}
