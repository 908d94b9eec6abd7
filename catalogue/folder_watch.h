#pragma once

// Tells which names of a folder other programs (or this one) created,
// removed, renamed or rewrote, through the kernel's inotify, a short while
// after they settle: a burst of changes comes as one batch. A folder removed
// or moved away is looked for at its path until one is there again, which
// is then watched.

#include <QObject>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;

class FolderWatch : public QObject {
  Q_OBJECT

 public:
  explicit FolderWatch(QObject* parent = nullptr);
  ~FolderWatch() override;

  // Watches `folder` instead of what was watched; false (errno set) when it
  // cannot be watched (no inotify, too many watches): the folder then works
  // as before, refreshed when it is opened again. A folder not there yet is
  // watched once it comes.
  bool Watch(const std::string& folder);
  void Stop();
  bool Watching() const { return watch_ >= 0; }

 signals:
  // The names touched since the last batch; `lost` when the kernel dropped
  // events (its queue overflowed): every name may have changed.
  void Changed(const std::vector<std::string>& names, bool lost);
  // The folder, gone from its path, is there again and watched: what it
  // holds is known only by reading it again.
  void Back();
  // The folder is there again but cannot be watched (the errno).
  void Failed(int err);

 private:
  void ReadEvents();
  void Flush();
  // The watch went with its folder: the path is looked at until it comes back.
  void Away();
  void LookAgain();

  int fd_ = -1;
  int watch_ = -1;
  std::string folder_;
  QTimer again_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer settle_;
  std::set<std::string> pending_;
  bool lost_ = false;
};
