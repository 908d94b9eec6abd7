/*
 * Lists the mounted volumes worth showing and finds which of them holds a path. The list comes
 * from the source set by a test, or else from the system's mounts after filtering by file system
 * type and mount point; both kinds go through the same sort. VolumeOf then picks the longest
 * matching root, comparing against a path normalised by CleanFolder.
 */
#include "platform/volumes.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

#include "platform/locale.h"

namespace Volumes {

namespace {

// Built on first use and shared by SetVolumeSource and MountedVolumes. It starts empty, which
// selects the system's volumes.
VolumeSource& Source() {
  static VolumeSource source;
  return source;
}

// Kernel and helper file systems that no file manager shows as a volume.
bool IsSystemFileSystem(const QByteArray& type) {
  static const QSet<QByteArray> kSystem = {
      "autofs",          "binfmt_misc", "bpf",           "cgroup",   "cgroup2", "configfs",
      "debugfs",         "devpts",      "devtmpfs",      "efivarfs", "fusectl", "hugetlbfs",
      "mqueue",          "nsfs",        "proc",          "pstore",   "ramfs",   "rpc_pipefs",
      "securityfs",      "selinuxfs",   "squashfs",      "sysfs",    "tmpfs",   "tracefs",
      "fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse", "nfsd"};
  return kSystem.contains(type);
}

// Mount points the user browses: removable media, manual mounts and the
// home folder; system folders such as /boot or /var stay hidden.
bool IsUserMountPoint(const QString& root) {
  if (root == "/") {
    return true;
  }
  for (const char* prefix : {"/media/", "/run/media/", "/mnt/"}) {
    if (root.startsWith(QLatin1String(prefix))) {
      return true;
    }
  }
  const QString home = CleanFolder(QDir::homePath());
  // The added slash keeps "/home/anna" out of "/home/ann". A home of "/" is excluded because it
  // would let in nearly every mount.
  if (home != "/" && (root == home || root.startsWith(home + '/'))) {
    // Hidden folders of the home folder hold mounts of the desktop itself.
    return !root.mid(home.size()).contains(QLatin1String("/."));
  }
  return false;
}

QStringList SystemVolumes() {
  // The root is listed without asking the system; the duplicate test below drops its own entry,
  // and further mounts on one folder.
  QStringList roots{"/"};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = CleanFolder(volume.rootPath());
    if (!volume.isValid() || IsSystemFileSystem(volume.fileSystemType()) ||
        !IsUserMountPoint(root) || roots.contains(root)) {
      continue;
    }
    roots << root;
  }
  return roots;
}

}  // namespace

QString CleanFolder(const QString& path) {
  if (path.isEmpty()) {
    return path;
  }
  // This works on the text alone: "." and ".." are removed, but symbolic links are not resolved.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QStringList MountedVolumes() {
  QStringList roots = Source() ? Source()() : SystemVolumes();
  QCollator collator(UserLocale());
  // Digits compare as numbers, so "disk2" comes before "disk10".
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(roots.begin(), roots.end(), [&](const QString& a, const QString& b) {
    // Two "/" entries must compare as equal, or the sort would lack a valid ordering.
    if (a == "/" || b == "/") {
      return a == "/" && b != "/";
    }
    return collator.compare(a, b) < 0;
  });
  return roots;
}

void SetVolumeSource(VolumeSource source) { Source() = std::move(source); }

// Only `path` is cleaned here: the roots must already be absolute and without a trailing slash.
// With "/" and "/media/a", the path "/media/a/b" matches both and the longer root wins.
QString VolumeOf(const QString& path, const QStringList& roots) {
  const QString folder = CleanFolder(path);
  QString best;
  if (folder.isEmpty()) {
    return best;
  }
  for (const QString& root : roots) {
    const bool holds =
        root == "/" ? folder.startsWith('/') : folder == root || folder.startsWith(root + '/');
    if (holds && root.size() > best.size()) {
      best = root;
    }
  }
  return best;
}

QString VolumeOf(const QString& path) { return VolumeOf(path, MountedVolumes()); }

}  // namespace Volumes
