#pragma once

// Printing through the system's print queues, and a text output that prints
// written lines one below the other.

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

bool PrintersInstalled();

// Each written line goes below the previous one at the left of the printable
// area in the font in effect; a line wider than the page goes on at the next
// line; a new page begins when one is full; an empty line advances by the
// font's height. The job starts with the first output and ends at Close().
class TextOutput {
 public:
  explicit TextOutput(QPrinter& printer);  // starts the job; throws on failure
  ~TextOutput();                           // closes if still open
  void SetFont(const QFont& font, const QColor& colour);
  void WriteLine(const QString& line);
  void Close();

 private:
  QPrinter& printer_;
  QPainter painter_;
  QFont font_;
  QColor colour_;
  int y_ = 0;
  bool open_ = false;
};
