#pragma once

// The edit dialog.

#include <QDialog>
#include <string>

class TFrm_Edit : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_Edit(QWidget* parent = nullptr);
};

extern TFrm_Edit* Frm_Edit;
// Full path of the card being edited, set by the catalogue window.
extern std::string EditedFilmFile;
void PrepareEditForm();
