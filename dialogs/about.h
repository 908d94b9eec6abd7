#pragma once

// The about box.

#include <QDialog>

class TFrm_About : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_About(QWidget* parent = nullptr);
};

extern TFrm_About* Frm_About;
