#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void CopyToClipboard(const QString& text) {
  if (text.isEmpty()) {
    return;
  }
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
