#include "platform/shell.h"

#include <QDesktopServices>

void ShellOpen(const QUrl& target) {
  // The desktop reports failures itself; nothing to add here.
  QDesktopServices::openUrl(target);
}
