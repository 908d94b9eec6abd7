#pragma once

#include <QString>

// Plain text to the system clipboard; an empty text leaves it as it was.
void CopyToClipboard(const QString& text);
