#include "dialogs/opendir.h"

#include "platform/widgets.h"

TFrm_OpenDir* Frm_OpenDir = nullptr;

TFrm_OpenDir::TFrm_OpenDir(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm_OpenDir");
  setWindowTitle("Selection d'un repertoire");
  SetFixedClientSize(this, 280, 321);
}
