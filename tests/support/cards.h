#pragma once

// Files, cards and posters on disk for the window tests, written as the
// program stores them: eight lines of Windows-1252 ended by CR LF, a JPEG
// beside. Built on files.h, with the paths and bytes Qt hands over. A file
// that cannot be written stops the test program: the test would otherwise
// check something else than it means to.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/files.h"

// Card text as a card holds it: Windows-1252 bytes.
inline QByteArray Ansi(const QString& text) {
  return QByteArray::fromStdString(Text::ToAnsi(text));
}

// The lines (eight, or fewer for a short card) each ended by CR LF.
inline QByteArray CardBytes(const QStringList& lines) {
  std::vector<std::string> ansi;
  for (const QString& line : lines) {
    ansi.push_back(Text::ToAnsi(line));
  }
  return QByteArray::fromStdString(test::CardText(ansi));
}

// Lines given as bytes (Windows-1252, or any the test needs), each ended
// by CR LF.
inline QByteArray RawCardBytes(const QList<QByteArray>& lines) {
  std::vector<std::string> raw;
  for (const QByteArray& line : lines) {
    raw.push_back(line.toStdString());
  }
  return QByteArray::fromStdString(test::CardText(raw));
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  if (!test::WriteFile(Text::ToPath(path), bytes.toStdString())) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

// "<missing>" when the file cannot be opened, which no test expects.
inline QByteArray ReadFile(const QString& path) {
  const std::optional<std::string> bytes = test::ReadFileIfAny(Text::ToPath(path));
  return bytes ? QByteArray::fromStdString(*bytes) : QByteArray("<missing>");
}

// The folder and the folders above it.
inline void MakeFolder(const QString& path) {
  if (!QDir().mkpath(path)) {
    qFatal("cannot make %s", qPrintable(path));
  }
}

// Where the program looks for the poster of `card`: beside it, ".jpg".
inline QString PosterOf(const QString& card) {
  const QFileInfo info(card);
  return info.path() + "/" + info.completeBaseName() + ".jpg";
}

// A picture of one colour, as the JPEG file of a poster holds it.
inline QByteArray JpegBytes(QSize size = {8, 8}, QColor colour = Qt::darkBlue) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG")) {
    qFatal("cannot make a JPEG picture");
  }
  return bytes;
}

inline void WritePoster(const QString& path, QSize size = {8, 8}, QColor colour = Qt::darkBlue) {
  WriteFile(path, JpegBytes(size, colour));
}

// A card, and its poster of `poster` pixels when that is not empty.
inline void WriteCard(const QString& path, const QStringList& lines, QSize poster = {}) {
  WriteFile(path, CardBytes(lines));
  if (!poster.isEmpty()) {
    WritePoster(PosterOf(path), poster);
  }
}

// A card whose other fields are plain placeholders.
inline void WriteFilm(const QString& path, const QString& title,
                      const QString& actors = QStringLiteral("Acteur")) {
  WriteCard(path, {title, "Réalisateur", "1999", "France", "Drame", "90", actors, "Résumé."});
}
