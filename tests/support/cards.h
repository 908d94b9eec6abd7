#pragma once

// Cards and posters on disk for the window tests, written as the program
// stores them: eight lines of Windows-1252 ended by CR LF, a JPEG beside.
// A file that cannot be written stops the test program: the test would
// otherwise check something else than it means to.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/files.h"

// Card text as a card holds it: Windows-1252 bytes.
inline QByteArray Ansi(const QString& text) {
  const std::string bytes = Text::ToAnsi(text);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The lines (eight, or fewer for a short card) each ended by CR LF.
inline QByteArray CardBytes(const QStringList& lines) {
  std::vector<std::string> ansi;
  for (const QString& line : lines) {
    ansi.push_back(Text::ToAnsi(line));
  }
  const std::string bytes = test::CardText(ansi);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QByteArray("<missing>");
  }
  return file.readAll();
}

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

inline void WritePoster(const QString& path, QSize size = {8, 8}, QColor colour = Qt::darkBlue) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  if (!picture.save(path, "JPG")) {
    qFatal("cannot write %s", qPrintable(path));
  }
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
