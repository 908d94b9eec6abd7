#pragma once

// Tells which names of a folder other programs (or this one) created,
// removed, renamed or rewrote, through the kernel's inotify, a short while
// after they settle: a burst of changes comes as one batch.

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

  // Watches `folder` instead of what was watched; false when it cannot be
  // watched (no inotify, too many watches): the folder then works as
  // before, refreshed when it is opened again.
  bool Watch(const std::string& folder);
  void Stop();
  bool Watching() const { return watch_ >= 0; }

 signals:
  // The names touched since the last batch; `lost` when the kernel dropped
  // events (its queue overflowed): every name may have changed.
  void Changed(const std::vector<std::string>& names, bool lost);

 private:
  void ReadEvents();
  void Flush();

  int fd_ = -1;
  int watch_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer settle_;
  std::set<std::string> pending_;
  bool lost_ = false;
};
