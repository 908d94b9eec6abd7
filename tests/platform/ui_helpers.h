#pragma once

// Helpers that drive windows as a user would.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Polls until a modal window is up, then hands it to `answer` (once).
inline void WhenModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start();
}

// Types `text` key by key, accents and characters of any script included
// (QTest::keyClicks takes Latin-1 letters only).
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
