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
  // The root folder of the volume the directory list was on after the
  // last drive change.
  QString LastDrive = QStringLiteral("/");

 public slots:
  void FormCreate();
  void DriveComboChange();
  void Btn_SelectClick();
  void Btn_AnnuleClick();
};

// Whether the volume can be read: its root folder holds at least one entry.
bool DriveReady(const QString& root);
