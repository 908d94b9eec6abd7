#include "dialogs/drive_combo_box.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStorageInfo>

#include "platform/guard.h"
#include "platform/volumes.h"

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  Refresh();
  ConnectGuarded(this, &QComboBox::activated, this, [this](int index) {
    const QString root = itemData(index).toString();
    if (root != drive_) {
      drive_ = root;
      emit Change();
    }
  });
}

void DriveComboBox::SetDrive(const QString& root) {
  if (root == drive_) {
    return;
  }
  drive_ = root;
  ShowDrive();
  emit Change();
}

void DriveComboBox::Refresh() {
  const QSignalBlocker block(this);
  clear();
  for (const QString& root : Volumes::MountedVolumes()) {
    // Only a real mount point has a label of its own.
    const QStorageInfo info(root);
    const QString name = Volumes::CleanFolder(info.rootPath()) == root ? info.name() : QString();
    addItem(name.isEmpty() ? root : QString("%1  [%2]").arg(root, name), root);
  }
  ShowDrive();
}

void DriveComboBox::keyPressEvent(QKeyEvent* event) {
  // Enter has no meaning here; left alone it would reach the dialog and
  // press its default button, confirming a folder the user never chose.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void DriveComboBox::ShowDrive() {
  const QSignalBlocker block(this);
  setCurrentIndex(findData(drive_));
}
