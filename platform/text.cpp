#include "platform/text.h"

#include <QByteArray>
#include <QFile>

#include "cards/ansi.h"

namespace Text {

QString FromAnsi(const std::string& ansi) {
  QString text;
  text.reserve(static_cast<qsizetype>(ansi.size()));
  for (unsigned char byte : ansi) {
    // Every Windows-1252 character lies in the basic plane: one QChar each.
    text.append(QChar(static_cast<char16_t>(Ansi::ToUnicode(byte))));
  }
  return text;
}

QString FromAnsiShown(const std::string& ansi) {
  if (ansi.size() <= static_cast<std::size_t>(kShownChars)) {
    return FromAnsi(ansi);
  }
  return FromAnsi(ansi.substr(0, static_cast<std::size_t>(kShownChars)));
}

std::string ToAnsi(const QString& text) {
  std::string ansi;
  ansi.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      // A character outside the basic plane is one character: one '?'.
      ++i;
      ansi.push_back('?');
      continue;
    }
    const int byte = Ansi::FromUnicode(c.unicode());
    ansi.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return ansi;
}

QChar FirstNonAnsi(const QString& text) {
  for (const QChar c : text) {
    if (c.isSurrogate() || Ansi::FromUnicode(c.unicode()) < 0) {
      return c;
    }
  }
  return QChar();
}

bool IsAnsi(const QString& text) { return FirstNonAnsi(text).isNull(); }

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace Text
