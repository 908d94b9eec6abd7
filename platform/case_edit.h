#pragma once

#include <QLineEdit>
#include <QString>

enum class CharCase { Normal, Upper, Lower };

// A single-line edit box with a letter-case mode (the code page's case rule)
// that refuses characters a card line cannot hold, saying which, and has no
// length limit.
class CaseEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CaseEdit(QWidget* parent = nullptr);
  // Entering Upper or Lower converts the text already there at once.
  void SetCharCase(CharCase mode);
  CharCase GetCharCase() const { return mode_; }
  // Programmatic writes go through here so that the mode applies; writing
  // the text the box already holds (case for case) raises no textChanged.
  // Any other text does, even when the mode turns it into the text shown.
  void SetTextInCase(const QString& text);

 private:
  void Filter(const QString& text);
  CharCase mode_ = CharCase::Normal;
  bool filtering_ = false;
};
