#pragma once

// The edge between Windows-1252 card bytes (and native paths) and QString.

#include <QString>
#include <string>

namespace Text {

QString FromAnsi(const std::string& ansi);
// What a window shows of a card text: its first kShownChars characters. A
// line of any length stays whole in the card and in lookups, but laying out
// megabytes in a label, list or memo would freeze the window.
constexpr qsizetype kShownChars = 4096;
QString FromAnsiShown(const std::string& ansi);
// Characters with no Windows-1252 byte become '?'; check IsAnsi() first
// wherever the result is written to a card.
std::string ToAnsi(const QString& text);
bool IsAnsi(const QString& text);
// The first character of `text` that Windows-1252 cannot hold, or a null QChar.
QChar FirstNonAnsi(const QString& text);

// Paths are the system's bytes, kept as they are from the listing to the
// open; these convert only at the edge (display, file dialogs), and a name
// that is not valid in the locale's encoding is shown with replacement
// characters, never used again from its QString.
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace Text
