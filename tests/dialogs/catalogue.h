#pragma once

// Small catalogues on disk and an isolated settings store for window tests.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <string>

#include "platform/settings.h"
#include "platform/text.h"

// Eight lines in Windows-1252 with CR LF, as the cards are stored.
inline void WriteCard(const QString& path, const QStringList& lines) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  std::string bytes;
  for (const QString& line : lines) {
    bytes += Text::ToAnsi(line) + "\r\n";
  }
  file.write(bytes.data(), qint64(bytes.size()));
}

// A card whose other fields are plain placeholders.
inline void WriteFilm(const QString& path, const QString& title,
                      const QString& actors = QStringLiteral("Acteur")) {
  WriteCard(path, {title, "Réalisateur", "1999", "France", "Drame", "90", actors, "Résumé."});
}

inline void MakeFolder(const QString& path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

// Points the settings store at `configHome`, through the environment (as a
// real run finds it) and through QSettings, which caches its folder.
inline void UseConfigHome(const QString& configHome) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
}

inline QString StoredValue(const char* name) {
  const QSettings store = SettingsKey::Store();
  return store.value(name).toString();
}

inline void StoreValue(const char* name, const QString& value) {
  QSettings store = SettingsKey::Store();
  store.setValue(name, value);
}
