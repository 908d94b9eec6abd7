#pragma once

// The directory list box: the root of the current volume, each folder down
// to the current folder, then the current folder's subfolders in sorted
// order. A double click or Enter opens an entry; a single click only
// highlights it.

#include <QHash>
#include <QListWidget>
#include <QString>

class DirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit DirectoryListBox(QWidget* parent = nullptr);

  // The current folder, without a trailing separator except for "/".
  QString Directory() const { return directory_; }
  // Moves to `path` on its own volume; a folder that no longer exists gives
  // the nearest folder above it that does.
  void SetDirectory(const QString& path);

  // The root of the volume the list is on.
  QString Drive() const { return drive_; }
  // Moves to the folder last opened on that volume, else to its root.
  void SetDrive(const QString& root);

 signals:
  void DirectoryChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Open(QListWidgetItem* item);
  void MoveTo(const QString& drive, const QString& folder);
  void Fill();

  QString directory_;
  QString drive_;
  QHash<QString, QString> lastOnDrive_;
};
