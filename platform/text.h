#pragma once

// The edge between Windows-1252 card bytes (and native paths) and QString.

#include <QString>
#include <string>

namespace Text {

QString FromAnsi(const std::string& ansi);
// Characters with no Windows-1252 byte become '?'; check IsAnsi() first
// wherever the result is written to a card.
std::string ToAnsi(const QString& text);
bool IsAnsi(const QString& text);
// The first character of `text` that Windows-1252 cannot hold, or a null QChar.
QChar FirstNonAnsi(const QString& text);

QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace Text
