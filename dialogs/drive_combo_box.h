#pragma once

#include <QComboBox>
#include <QString>

// The drive box: one entry per mounted volume. Drive() is the root shown;
// choosing another entry, or SetDrive() with another root, raises Change.
class DriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit DriveComboBox(QWidget* parent = nullptr);

  QString Drive() const { return drive_; }
  // A root that is not listed (or "") shows no entry but still becomes Drive().
  void SetDrive(const QString& root);
  // Lists the volumes afresh; keeps Drive() and raises no Change.
  void Refresh();

 signals:
  void Change();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowDrive();
  QString drive_;
};
