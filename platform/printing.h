#pragma once

// Printing through the system's print queues, and a text output that prints
// written lines one below the other.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <functional>

class QWidget;

bool PrintersInstalled();

// A printer set up before the queues changed may name one that is gone:
// the system's default queue is taken instead.
void UseAnInstalledPrinter(QPrinter& printer);

// The print dialog (object name "PrintDlg") with neither a page range nor a
// selection nor the current page to choose: the whole document is printed.
// True when the user confirmed it.
bool AskPrinter(QPrinter& printer, QWidget* parent);

// Runs `print`, which prints one job on `printer`, and makes sure the queue
// took it. Throws std::runtime_error with the reason in French, before
// anything is printed when the queue is stopped or refuses jobs, after
// when no job reached the queue.
void PrintChecked(QPrinter& printer, const std::function<void()>& print);

// The header of the printed list: Arial, 16 points, bold, underlined, red.
QFont HeaderFont();
QColor HeaderColour();

// One page: `title` in the header font at the top, then `poster` scaled to
// fit the rest of the printable area, proportions kept, centred.
void PrintPoster(QPrinter& printer, const QImage& poster, const QString& title);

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
