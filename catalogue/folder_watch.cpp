#include "catalogue/folder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <new>

namespace {

// Short enough to follow within a second, long enough that a sync tool's
// burst of writes is read once.
constexpr int kSettleMs = 150;
// Beyond this many names a batch is as costly as reading the folder again.
constexpr std::size_t kMostNames = 20000;
// How often the path of a folder gone is looked at: a sync tool or a
// restore making it again is followed within a second.
constexpr int kLookAgainMs = 250;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &FolderWatch::Flush);
  again_.setInterval(kLookAgainMs);
  connect(&again_, &QTimer::timeout, this, &FolderWatch::LookAgain);
}

FolderWatch::~FolderWatch() {
  Stop();
  if (fd_ >= 0) {
    close(fd_);
  }
}

bool FolderWatch::Watch(const std::string& folder) {
  Stop();
  folder_ = folder;
  if (fd_ < 0) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
      return false;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::ReadEvents);
  }
  // Every way a card can come, go or change its bytes; not its reading.
  const std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                             IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  watch_ = inotify_add_watch(fd_, folder.c_str(), mask);
  if (watch_ < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    again_.start();  // followed once it is made
    return true;
  }
  return watch_ >= 0;
}

void FolderWatch::Stop() {
  if (watch_ >= 0) {
    inotify_rm_watch(fd_, watch_);
    watch_ = -1;
  }
  again_.stop();
  settle_.stop();
  pending_.clear();
  lost_ = false;
}

void FolderWatch::ReadEvents() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      break;  // EAGAIN: all read
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events of a watch removed since are for a folder no longer shown.
      if (event->wd != watch_ && !(event->mask & IN_Q_OVERFLOW)) {
        continue;
      }
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // Removed, or moved elsewhere where its events no longer tell of
        // this path: every card known went with it.
        lost_ = true;
        Away();
      } else if (event->mask & IN_Q_OVERFLOW) {
        lost_ = true;
      } else if (event->len > 0) {
        // Run from the event loop, where nothing may be thrown: without
        // memory for a name, the whole folder is read again instead.
        try {
          pending_.insert(std::string(event->name));
        } catch (const std::bad_alloc&) {
          lost_ = true;
        }
      }
    }
  }
  if (pending_.size() > kMostNames) {
    pending_.clear();
    lost_ = true;
  }
  if ((lost_ || !pending_.empty()) && !settle_.isActive()) {
    settle_.start();
  }
}

void FolderWatch::Away() {
  if (watch_ < 0) {
    return;
  }
  // A folder moved away keeps its watch: it no longer stands for the path.
  inotify_rm_watch(fd_, watch_);
  watch_ = -1;
  again_.start();
}

void FolderWatch::LookAgain() {
  if (!IsFolder(folder_)) {
    return;
  }
  again_.stop();
  const std::string folder = folder_;
  if (!Watch(folder)) {
    emit Failed(errno);
    return;
  }
  if (watch_ >= 0) {
    emit Back();
  }
}

void FolderWatch::Flush() {
  std::vector<std::string> names;
  bool lost = lost_;
  try {
    names.assign(pending_.begin(), pending_.end());
  } catch (const std::bad_alloc&) {
    lost = true;  // the whole folder is read again instead
  }
  pending_.clear();
  lost_ = false;
  emit Changed(names, lost);
}
