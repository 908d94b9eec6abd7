#pragma once

// Small widgets and helpers that the forms share.

#include <QLineEdit>
#include <QWidget>

// Position and size as left, top, width, height in the parent.
void SetBounds(QWidget* widget, int left, int top, int width, int height);
// Client area of fixed size, no maximise box.
void SetFixedClientSize(QWidget* window, int width, int height);
// Places a top-level window at the centre of the primary screen.
void CentreOnScreen(QWidget* window);

enum class CharCase { Normal, Upper, Lower };

// A single-line edit box with a letter-case mode (the code page's case rule)
// that refuses characters a Windows-1252 card cannot hold.
class CaseEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CaseEdit(QWidget* parent = nullptr);
  // Entering Upper or Lower converts the text already there at once.
  void SetCharCase(CharCase mode);
  CharCase GetCharCase() const { return mode_; }
  // Programmatic writes go through here so that the mode applies; writing
  // the text the box already holds raises no textChanged.
  void SetText(const QString& text);

 private:
  void Filter(const QString& text);
  CharCase mode_ = CharCase::Normal;
  bool filtering_ = false;
};
