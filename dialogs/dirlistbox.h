#pragma once

// The directory list box: the root of the current volume, each folder down
// to the current folder, then the current folder's subfolders in sorted
// order. A double click or Enter opens an entry; a single click only
// highlights it.

#include <dirent.h>

#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>

class DirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit DirectoryListBox(QWidget* parent = nullptr);
  ~DirectoryListBox() override;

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
  // Reads the current folder's entries, a slice per call; adds the
  // subfolders once the folder is read to its end.
  void ListSome();
  void StopListing();

  QString directory_;
  QString drive_;
  QHash<QString, QString> lastOnDrive_;
  // The folder being listed: a film directory of 100,000 cards takes a
  // tenth of a second to read, so the rest is read between events.
  DIR* listing_ = nullptr;
  QByteArray listingPath_;
  QStringList found_;
  int subLevel_ = 0;
  QTimer listTimer_;
};
