#pragma once

// The edge between Windows-1252 card bytes (and native paths) and QString.

#include <QString>
#include <string>
#include <string_view>

namespace Text {

QString FromAnsi(std::string_view ansi);
// What a window shows of a card text: its first kShownChars characters. A
// line of any length stays whole in the card and in lookups, but laying out
// megabytes in a label, list or memo would freeze the window.
constexpr qsizetype kShownChars = 4096;
QString FromAnsiShown(std::string_view ansi);
// Characters with no Windows-1252 byte become '?'; check IsAnsi() first
// wherever the result is written to a card.
std::string ToAnsi(const QString& text);
bool IsAnsi(const QString& text);
// The first character of `text` that Windows-1252 cannot hold, or a null QChar.
QChar FirstNonAnsi(const QString& text);

// True for what a card line cannot hold: a character without a Windows-1252
// byte (a surrogate half counts), a carriage return (it ends the line) or
// byte 26 (it ends the card's text).
bool IsUnstorable(QChar c);
// The first such character of `text`; a null QChar when none.
QChar FirstUnstorable(const QString& text);
// Tells the user, in French, which characters of `text` a film card cannot
// store (each named with its code); empty when there are none. Characters
// in `allowed` are not counted.
QString UnstorableMessage(const QString& text, const QString& allowed = QString());

// Paths are the system's bytes, kept as they are from the listing to the
// open; these convert only at the edge (display, file dialogs), and a name
// that is not valid in the locale's encoding is shown with replacement
// characters, never used again from its QString.
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace Text
