#pragma once

// The settings store of a window test: a private folder instead of the
// user's, and its values read and written as the program names them.

#include <QFile>
#include <QSettings>
#include <QString>

#include "platform/settings.h"

// Points the settings store at `configHome`, through the environment (as a
// real run finds it) and through QSettings, which caches its folder.
inline void UseConfigHome(const QString& configHome) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome);
}

// Points the user's data folder (where a first run makes its film
// directory) at `dataHome`.
inline void UseDataHome(const QString& dataHome) {
  qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
}

inline QSettings Store() { return SettingsKey::Store(); }

inline QString StoredValue(const char* name) { return Store().value(name).toString(); }

inline void StoreValue(const char* name, const QString& value) { Store().setValue(name, value); }
