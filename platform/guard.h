#pragma once

// Every event handler runs through Guarded(): whatever it throws ends the
// handler and is shown in the top-level error box, never crossing Qt's
// event loop.

#include <QApplication>
#include <functional>

void Guarded(const std::function<void()>& handler) noexcept;

// Last line of defence for anything thrown outside a guarded handler.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
