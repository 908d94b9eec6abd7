#include "editors/add.h"

#include "platform/widgets.h"

TFrm_Add* Frm_Add = nullptr;
std::string LastAddedFilm;

TFrm_Add::TFrm_Add(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm_Add");
  setWindowTitle("Ajouter un film");
  SetFixedClientSize(this, 392, 408);
}

void PrepareAddForm() {}
