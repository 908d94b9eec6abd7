#include "platform/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor() {
  if (qGuiApp != nullptr) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  }
}

BusyCursor::~BusyCursor() {
  if (qGuiApp != nullptr) {
    QGuiApplication::restoreOverrideCursor();
  }
}
