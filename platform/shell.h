#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a web or mail address with the desktop's default program; the
// result is ignored.
void ShellOpen(const QUrl& target);
