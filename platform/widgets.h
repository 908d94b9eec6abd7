#pragma once

// Helpers that the fixed-layout forms share.

#include <QColor>
#include <QFont>
#include <QWidget>

// The forms' sans-serif font ("Liberation Sans", metric-compatible with the
// fonts the layouts were drawn for) at a pixel height.
QFont FormFont(int pixels, bool bold = false, bool italic = false);
void SetTextColour(QWidget* widget, const QColor& colour);

// Position and size as left, top, width, height in the parent.
void SetBounds(QWidget* widget, int left, int top, int width, int height);
// Client area of fixed size, no maximise box. A main window (Qt::Window)
// keeps its minimise box, a dialog has none.
void SetFixedClientSize(QWidget* window, int width, int height);
// The same with the minimise box as asked. Set before the first showing.
void SetFixedClientSize(QWidget* window, int width, int height, bool minimiseBox);
// Places a top-level window at the centre of the primary screen.
void CentreOnScreen(QWidget* window);

// Tells the user at `box` (near `where`, in the box's coordinates) why what
// was typed or pasted there was refused.
void ShowRefusal(QWidget* box, const QRect& where, const QString& message);
