#pragma once

// Typing into a control as a user does, key by key.

#include <QString>
#include <QTest>
#include <QWidget>

// Accents and characters of any script included (QTest::keyClicks takes
// Latin-1 letters only): printable ASCII as keys, the rest as the text of a
// key the keyboard has no name for, a surrogate pair as one key.
inline void TypeText(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.mid(i, length);
    i += length - 1;
    const char16_t c = key.at(0).unicode();
    if (c >= 0x20 && c < 0x7F) {
      QTest::keyClick(widget, static_cast<char>(c));
    } else {
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
    }
  }
}
