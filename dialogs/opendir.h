#pragma once

// The directory chooser.

#include <QDialog>

class TFrm_OpenDir : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_OpenDir(QWidget* parent = nullptr);
};

extern TFrm_OpenDir* Frm_OpenDir;
