#include "platform/form_style.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <memory>

namespace {

// Group boxes go to the Windows style, whose caption sits on the frame line;
// the rest to the platform's style.
class FormStyle : public QProxyStyle {
 public:
  FormStyle() : groupBoxes_(QStyleFactory::create(QStringLiteral("Windows"))) {}

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    if (QStyle* style = GroupBoxStyle(control)) {
      style->drawComplexControl(control, option, painter, widget);
      return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    if (QStyle* style = GroupBoxStyle(control)) {
      return style->subControlRect(control, option, part, widget);
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
  }

  SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   const QPoint& point, const QWidget* widget) const override {
    if (QStyle* style = GroupBoxStyle(control)) {
      return style->hitTestComplexControl(control, option, point, widget);
    }
    return QProxyStyle::hitTestComplexControl(control, option, point, widget);
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_GroupBox && groupBoxes_) {
      return groupBoxes_->sizeFromContents(type, option, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (groupBoxes_ &&
        (hint == SH_GroupBox_TextLabelVerticalAlignment || hint == SH_GroupBox_TextLabelColor)) {
      return groupBoxes_->styleHint(hint, option, widget, returnData);
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  QStyle* GroupBoxStyle(ComplexControl control) const {
    return control == CC_GroupBox ? groupBoxes_.get() : nullptr;
  }

  // Null where Qt was built without it: group boxes then keep the platform's look.
  std::unique_ptr<QStyle> groupBoxes_;
};

}  // namespace

void UseFormStyle() {
  if (dynamic_cast<FormStyle*>(QApplication::style()) == nullptr) {
    QApplication::setStyle(new FormStyle);
  }
}
