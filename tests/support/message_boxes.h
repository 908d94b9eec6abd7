#pragma once

// Message boxes recorded instead of shown: for its life the recorder holds
// the message hook, keeps each box in order and answers it. There is one
// hook: the recorder made last receives the boxes, and when it ends the
// boxes are real again. One replaced by a newer one leaves the hook to it,
// so that a box never waits for a click that no test gives.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/messages.h"

class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    newest_ = this;
    Msg::SetMessageHook([this](const Msg::Shown& box) {
      shown.push_back(box);
      if (onBox) {
        onBox(box);
      }
      if (answers.empty()) {
        return answer;
      }
      const bool next = answers.front();
      answers.pop_front();
      return next;
    });
  }
  ~MessageBoxRecorder() {
    if (newest_ == this) {
      newest_ = nullptr;
      Msg::SetMessageHook({});
    }
  }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // The boxes recorded of these kinds, in order.
  std::vector<Msg::Shown> Boxes(std::initializer_list<Msg::Kind> kinds) const {
    std::vector<Msg::Shown> boxes;
    for (const Msg::Shown& box : shown) {
      for (const Msg::Kind kind : kinds) {
        if (box.kind == kind) {
          boxes.push_back(box);
        }
      }
    }
    return boxes;
  }
  // The error boxes, the guard's included.
  std::vector<Msg::Shown> Errors() const { return Boxes({Msg::Kind::TopLevel, Msg::Kind::Error}); }
  // The texts of the boxes of one kind, in order.
  QStringList Texts(Msg::Kind kind) const {
    QStringList texts;
    for (const Msg::Shown& box : Boxes({kind})) {
      texts << box.text;
    }
    return texts;
  }

  // Every message box, in order.
  std::vector<Msg::Shown> shown;
  // The answers to the next boxes, in order (true: OK or "&Oui"); once
  // they are spent, every box gets `answer`.
  std::deque<bool> answers;
  bool answer = true;
  // Also told of each box as it comes, before it is answered.
  std::function<void(const Msg::Shown&)> onBox;

 private:
  static inline MessageBoxRecorder* newest_ = nullptr;
};
