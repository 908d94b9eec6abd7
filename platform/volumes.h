#pragma once

// Mounted volumes, each known by its root folder ("/" first).

#include <QString>
#include <QStringList>
#include <functional>

namespace Volumes {

// The volumes a file manager would show: "/" and the real file systems
// mounted under /media, /run/media, /mnt or the user's home folder. Sorted,
// "/" first.
QStringList MountedVolumes();

// Test hook: with a source set, MountedVolumes() returns what it gives.
using VolumeSource = std::function<QStringList()>;
void SetVolumeSource(VolumeSource source);  // empty function: the system again

// The root of `roots` that is the longest prefix of `path`, folder-wise
// ("/media/a" holds "/media/a/b", not "/media/ab"); "" when none is.
QString VolumeOf(const QString& path, const QStringList& roots);
QString VolumeOf(const QString& path);  // among MountedVolumes()

// `path` cleaned and made absolute, without a trailing separator except
// for "/" itself.
QString CleanFolder(const QString& path);

}  // namespace Volumes
