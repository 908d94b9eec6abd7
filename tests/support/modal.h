#pragma once

// Answers the modal windows that the code under test opens. The code waits
// in the window's own event loop, which runs a timer: every few
// milliseconds the watch looks for the active modal window and hands it to
// the answer. Whatever the answer leaves open is rejected at once, so that
// a failed check inside the answer cannot leave the test stuck.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

class ModalWatch {
 public:
  using Answer = std::function<void(QWidget*)>;
  enum class Times { Once, Every };

  // Hands to `answer` each modal window that comes up (rejects it when the
  // answer is empty), or only `only` when given; with Times::Once the watch
  // stops after the first.
  explicit ModalWatch(Answer answer = {}, Times times = Times::Every, QWidget* only = nullptr)
      : answer_(std::move(answer)), once_(times == Times::Once), only_(only) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  void Stop() { timer_.stop(); }
  // The object names of the modal windows answered, in order.
  const QStringList& Seen() const { return seen_; }
  bool Opened() const { return !seen_.isEmpty(); }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || (only_ != nullptr && modal != only_)) {
      return;
    }
    if (once_) {
      timer_.stop();
    }
    seen_ << modal->objectName();
    const QPointer<QWidget> guard(modal);
    if (answer_) {
      answer_(modal);
    }
    if (guard != nullptr && guard->isVisible() && QApplication::activeModalWidget() == guard) {
      if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
        dialog->reject();
      } else {
        guard->close();
      }
    }
  }

  Answer answer_;
  bool once_;
  QPointer<QWidget> only_;
  QTimer timer_;
  QStringList seen_;
};

// Runs `open`, which waits in a modal window's loop, and hands that window
// (`only`, or the first modal window when null) to `answer` once it shows.
// True when it showed.
inline bool WhileModal(QWidget* only, const std::function<void()>& open,
                       ModalWatch::Answer answer) {
  const ModalWatch watch(std::move(answer), ModalWatch::Times::Once, only);
  open();
  return watch.Opened();
}
