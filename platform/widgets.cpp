/*
 * Builds and arranges widgets at fixed pixel positions, and adjusts windows, colours, tab order
 * and row heights. The New... functions create a child of the given parent, which then owns it,
 * and pass it through Placed with its name and bounds. The window functions act on a widget that
 * may already be shown, so they take its visibility into account. Nothing is kept between calls.
 */
#include "platform/widgets.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

void SetBounds(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
}

void SetFixedClientSize(QWidget* window, int width, int height) {
  // A main window keeps its minimise box; dialogs have none.
  SetFixedClientSize(window, width, height, window->windowType() == Qt::Window);
}

void SetFixedClientSize(QWidget* window, int width, int height, bool minimiseBox) {
  // Sets the minimum and maximum size alike, so the user cannot resize the window.
  window->setFixedSize(width, height);
  // CustomizeWindowHint turns off the default title bar hints, leaving just those listed here. The
  // window type is kept, so a dialog stays a dialog.
  Qt::WindowFlags flags = window->windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minimiseBox) {
    flags |= Qt::WindowMinimizeButtonHint;
  }
  // Skipping equal flags spares a visible window from being hidden and shown again on a repeated
  // call.
  if (flags != window->windowFlags()) {
    // Changing the flags hides a shown window: show it again.
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible) {
      window->show();
    }
  }
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  // This is the whole screen, including any space taken by panels. Its left and top are added
  // below because a screen need not start at 0,0.
  const QRect area = screen->geometry();
  // Before the first showing the frame is not known yet: the client size serves.
  const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
  // A window larger than the screen starts at its edge, so that the title bar stays reachable:
  // 1000 wide on 800 would give -100, raised to 0.
  const int left = area.left() + std::max(0, (area.width() - size.width()) / 2);
  const int top = area.top() + std::max(0, (area.height() - size.height()) / 2);
  window->move(left, top);
}

// `where` is in the coordinates of `box`; the text appears at its bottom left corner.
void ShowRefusal(QWidget* box, const QRect& where, const QString& message) {
  // A tooltip at the place of the refusal: no modal box for each keystroke.
  QToolTip::showText(box->mapToGlobal(where.bottomLeft()), message, box);
}

QFont FormFont(int pixels, bool bold, bool italic) {
  QFont font("Liberation Sans");
  // Pixels rather than points: the text keeps its proportion to bounds given in pixels, whatever
  // the screen's resolution in dots per inch.
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Changes the one role that labels draw their text with; the widget's other palette colours stay
// as they were.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height, EnterKey enter) {
  auto* button = Placed(new QPushButton(caption, parent), name, left, top, width, height);
  // In a dialog, push buttons are auto-default from the start, so Enter could click this one.
  // Turned off, the button still answers the mouse and the space bar.
  if (enter == EnterKey::Ignored) {
    button->setAutoDefault(false);
  }
  return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 int width, int height, Qt::Alignment alignment) {
  auto* label = Placed(new QLabel(parent), name, left, top, width, height);
  // Set before the text, so that nothing in it is ever read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(caption);
  label->setAlignment(alignment);
  return label;
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  return Placed(new QGroupBox(caption, parent), name, left, top, width, height);
}

// Links neighbours pair by pair: a, b, c gives a to b, then b to c. The order of the calls
// matters, as each link builds on the one before; the widgets must share a window.
void SetTabChain(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* widget : widgets) {
    if (previous != nullptr) {
      QWidget::setTabOrder(previous, widget);
    }
    previous = widget;
  }
}

// The width still follows the content, while the height ignores text and font, so rows stay
// equally tall.
QSize FixedRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}
