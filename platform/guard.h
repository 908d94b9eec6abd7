#pragma once

// Every event handler runs through Guarded(): whatever it throws ends the
// handler and is shown in the top-level error box, never crossing Qt's
// event loop.

#include <QApplication>
#include <QObject>
#include <functional>
#include <utility>

void Guarded(const std::function<void()>& handler) noexcept;

namespace guard_detail {

template <typename Handler>
class GuardedCall {
 public:
  explicit GuardedCall(Handler handler) : handler_(std::move(handler)) {}

  // The call exists only for argument lists the handler accepts, so that
  // connect() passes it as many of the signal's arguments as it takes.
  template <typename... Args>
  auto operator()(Args&&... args) const
      -> decltype(std::invoke(std::declval<const Handler&>(), std::forward<Args>(args)...),
                  void()) {
    Guarded([&] { std::invoke(handler_, std::forward<Args>(args)...); });
  }

 private:
  Handler handler_;
};

}  // namespace guard_detail

// The one way a window connects a signal to one of its handlers: the handler
// runs inside Guarded(), for as long as `context` lives. `handler` is any
// callable taking the signal's first arguments (or none).
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       Handler handler) {
  return QObject::connect(sender, signal, context,
                          guard_detail::GuardedCall<Handler>(std::move(handler)));
}

// The same for a member function of `receiver`.
template <typename Sender, typename Signal, typename Receiver, typename... Args>
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)(Args...)) {
  return ConnectGuarded(sender, signal, receiver,
                        [receiver, handler](Args... args) { (receiver->*handler)(args...); });
}

// Last line of defence for anything thrown outside a guarded handler.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
