#include "platform/case_edit.h"

#include <QValidator>
#include <algorithm>
#include <limits>

#include "cards/text/ansi.h"
#include "platform/text.h"
#include "platform/widgets.h"

namespace {

QChar CaseChar(QChar c, CharCase mode) {
  const int byte = Ansi::FromUnicode(c.unicode());
  if (byte < 0 || c.isSurrogate()) {
    return c;
  }
  const unsigned char b = static_cast<unsigned char>(byte);
  const unsigned char converted = mode == CharCase::Upper ? Ansi::UpperChar(b) : Ansi::LowerChar(b);
  return QChar(static_cast<char16_t>(Ansi::ToUnicode(converted)));
}

qsizetype UnstorableCount(const QString& text) {
  return std::count_if(text.begin(), text.end(), Text::IsUnstorable);
}

// Rewrites every change to the box as it enters, so that textChanged fires
// once, with the converted text. Refuses a change that brings in a character
// a card cannot hold (typed, pasted or dropped) and keeps the reason.
class CaseValidator : public QValidator {
 public:
  explicit CaseValidator(CaseEdit* edit) : QValidator(edit), edit_(edit) {
    // The box already holds the changed text when it asks us: remember what
    // the last accepted text carried.
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { accepted_ = UnstorableCount(text); });
  }

  State validate(QString& input, int&) const override {
    // Only new characters are refused: a text written past SetTextInCase() stays editable.
    if (UnstorableCount(input) > accepted_) {
      refusal_ = Text::UnstorableMessage(input);
      return Invalid;
    }
    const CharCase mode = edit_->GetCharCase();
    if (mode != CharCase::Normal) {
      for (QChar& c : input) {
        c = CaseChar(c, mode);
      }
    }
    return Acceptable;
  }

  const QString& Refusal() const { return refusal_; }

 private:
  CaseEdit* edit_;
  qsizetype accepted_ = 0;
  mutable QString refusal_;
};

QString Converted(const QString& text, CharCase mode) {
  std::string ansi = Text::ToAnsi(text);
  if (mode == CharCase::Upper) {
    ansi = Ansi::Upper(std::move(ansi));
  } else if (mode == CharCase::Lower) {
    ansi = Ansi::Lower(std::move(ansi));
  }
  return Text::FromAnsi(ansi);
}

}  // namespace

CaseEdit::CaseEdit(QWidget* parent) : QLineEdit(parent) {
  auto* validator = new CaseValidator(this);
  setValidator(validator);
  // A card line has no length limit; Qt's default would cut at 32767.
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::inputRejected, this, [this, validator] {
    if (!validator->Refusal().isEmpty()) {
      ShowRefusal(this, cursorRect(), validator->Refusal());
    }
  });
}

void CaseEdit::SetCharCase(CharCase mode) {
  mode_ = mode;
  if (mode_ != CharCase::Normal) {
    const int cursor = cursorPosition();
    Filter(text());
    setCursorPosition(cursor);
  }
}

void CaseEdit::SetTextInCase(const QString& text) {
  if (text == this->text()) {
    return;  // the same text, case for case: no change
  }
  const QString before = this->text();
  Filter(text);
  if (this->text() == before) {
    // A different text that the mode turns into the one already shown (a
    // title written into a box of capitals) is still a write: listeners run.
    emit textChanged(before);
  }
}

void CaseEdit::Filter(const QString& text) {
  if (filtering_) {
    return;
  }
  const QString converted = Converted(text, mode_);
  if (converted == this->text()) {
    return;  // no change, no textChanged
  }
  filtering_ = true;
  setText(converted);
  filtering_ = false;
}
