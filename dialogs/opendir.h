#pragma once

// The directory chooser: a volume and a folder, picked to become the film
// directory.

#include <QDialog>
#include <QString>

class DirectoryListBox;
class DriveComboBox;
class QPushButton;

class TFrm_OpenDir : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_OpenDir(QWidget* parent = nullptr);

  DriveComboBox* DriveCombo = nullptr;
  DirectoryListBox* DirectoryList = nullptr;
  QPushButton* Btn_Select = nullptr;
  QPushButton* Btn_Annule = nullptr;

 public slots:
  void FormCreate();
  void DriveComboChange();
  void Btn_SelectClick();
  void Btn_AnnuleClick();
};

extern TFrm_OpenDir* Frm_OpenDir;

// Whether the volume can be read: its root folder holds at least one entry.
bool DriveReady(const QString& root);
