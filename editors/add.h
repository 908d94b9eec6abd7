#pragma once

// The add dialog: a card typed in or imported.

#include <QDialog>
#include <string>

class TFrm_Add : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_Add(QWidget* parent = nullptr);
};

extern TFrm_Add* Frm_Add;
// Full path of the card made by the last successful confirmation.
extern std::string LastAddedFilm;
void PrepareAddForm();
