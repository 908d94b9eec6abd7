#include "platform/settings.h"

#include <stdexcept>

#include "platform/text.h"

SettingsKey::SettingsKey()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brisavel"),
                QStringLiteral("Ombrelune")) {}

bool SettingsKey::ValueExists(const char* name) const {
  return settings_.contains(QString::fromUtf8(name));
}

std::string SettingsKey::ReadString(const char* name) const {
  const QString key = QString::fromUtf8(name);
  if (!settings_.contains(key)) {
    return std::string();  // missing: callers ask ValueExists() first
  }
  const QVariant value = settings_.value(key);
  // The store keeps lists and typed values as well (an unquoted comma in the
  // file reads back as a list): only a plain string is a setting of ours.
  if (value.typeId() != QMetaType::QString) {
    throw std::runtime_error(std::string("Type de données incorrect pour '") + name + "'");
  }
  return Text::ToPath(value.toString());
}

void SettingsKey::WriteString(const char* name, const std::string& value) {
  settings_.setValue(QString::fromUtf8(name), Text::FromPath(value));
  settings_.sync();
  if (settings_.status() != QSettings::NoError) {
    throw std::runtime_error(std::string("Erreur à définition des données pour '") + name + "'");
  }
}
