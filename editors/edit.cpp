#include "editors/edit.h"

#include "platform/widgets.h"

TFrm_Edit* Frm_Edit = nullptr;
std::string EditedFilmFile;

TFrm_Edit::TFrm_Edit(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm_Edit");
  setWindowTitle("Edition d'un film");
  SetFixedClientSize(this, 392, 256);
}

void PrepareEditForm() {}
