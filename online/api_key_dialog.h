#pragma once

// Asks for the user's TMDb API key (a v3 key or a v4 read token) and keeps
// it with Online::StoreApiKey. The key is typed hidden and never shown
// again: a change shows at most its last four characters.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Where a key is had.
extern const char* const kTmdbKeyPage;

// "…abcd": the last four characters of `key`, what may be shown of it.
QString KeyEnding(const QString& key);

class TFrm_WebKey : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_WebKey(QWidget* parent = nullptr);

  // Empties the box; `current` is the key kept ("" for none), of which only
  // the end is shown.
  void Prepare(const QString& current);
  // The key stored by the last "&Enregistrer".
  const QString& Stored() const { return stored_; }

  QLabel* Lbl_WebKeyText = nullptr;
  QLabel* Lbl_WebKeyLink = nullptr;
  QLabel* Lbl_WebKeyCurrent = nullptr;
  QLabel* Lbl_WebKey = nullptr;
  QLineEdit* Edt_WebKey = nullptr;
  QLabel* Lbl_WebKeyMessage = nullptr;
  QPushButton* Btn_WebKeyOk = nullptr;
  QPushButton* Btn_WebKeyAnnuler = nullptr;

 public slots:
  // Handlers; each runs inside Guarded().
  void Btn_WebKeyOkClick();
  void Lbl_WebKeyLinkClick();

 private:
  QString stored_;
};
