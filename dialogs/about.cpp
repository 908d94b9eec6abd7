#include "dialogs/about.h"

#include "platform/widgets.h"

TFrm_About* Frm_About = nullptr;

TFrm_About::TFrm_About(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm_About");
  setWindowTitle("A propos");
  SetFixedClientSize(this, 401, 193);
}
