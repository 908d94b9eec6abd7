#pragma once

// The program's settings key: string values in a native user-scope store
// (organisation "Brisavel", application "Ombrelune").

#include <QSettings>
#include <string>

class SettingsKey {
 public:
  SettingsKey();
  bool ValueExists(const char* name) const;
  // Throws std::runtime_error "Type de données incorrect pour '<name>'" when
  // the value is not a plain string. Values are native paths (UTF-8).
  std::string ReadString(const char* name) const;
  // Writes and syncs; throws "Erreur à définition des données pour '<name>'"
  // when the store cannot be written.
  void WriteString(const char* name, const std::string& value);

 private:
  QSettings settings_;
};
