#pragma once

// The program's settings key: string values in a native user-scope store
// (organisation "Brisavel", application "Ombrelune").

#include <QSettings>
#include <string>

class SettingsKey {
 public:
  // Before the first SettingsKey of a run: a store file that cannot be read
  // as settings (not a regular file, or not in the store's format) is
  // renamed to the same name plus ".bad", so that the run starts afresh
  // instead of failing (or blocking on a FIFO) at every start. Returns the
  // new name ("" when nothing was moved); throws std::runtime_error with a
  // French text when the file cannot be moved.
  static QString SetAsideUnreadable();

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
