#pragma once

// The edit dialog.

#include <QDialog>
#include <string>

#include "editors/card_fields.h"

class QPushButton;

class TFrm_Edit : public QDialog, public CardFields {
  Q_OBJECT

 public:
  explicit TFrm_Edit(QWidget* parent = nullptr);

  QPushButton* Btn_OkEdit = nullptr;
  QPushButton* Btn_Annuler = nullptr;

  // Handlers; connected through Guarded().
  void Btn_OkEditClick();
  void Btn_AnnulerClick();

  // Resets the dialog and loads the card EditedFilmFile; throws when the
  // card cannot be read.
  void PrepareForm();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

extern TFrm_Edit* Frm_Edit;
void PrepareEditForm();
