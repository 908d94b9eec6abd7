#include "platform/printing.h"

#include <QPrinterInfo>
#include <QTextLayout>
#include <stdexcept>

bool PrintersInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

namespace {

[[noreturn]] void PrintFailure() { throw std::runtime_error("L'impression a échoué"); }

}  // namespace

TextOutput::TextOutput(QPrinter& printer) : printer_(printer), colour_(Qt::black) {
  if (!painter_.begin(&printer_)) {
    PrintFailure();
  }
  open_ = true;
  font_ = painter_.font();
}

TextOutput::~TextOutput() {
  try {
    Close();
  } catch (...) {  // the job is over either way; a destructor reports nothing
  }
}

void TextOutput::SetFont(const QFont& font, const QColor& colour) {
  font_ = font;
  colour_ = colour;
}

void TextOutput::WriteLine(const QString& line) {
  if (!open_) {
    PrintFailure();
  }
  QPaintDevice* page = painter_.device();
  const int pageWidth = page->width();
  const int pageHeight = page->height();
  painter_.setFont(font_);
  painter_.setPen(colour_);

  // Lines are measured on the printer itself so that they wrap at its width.
  QTextLayout layout(line, font_, page);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<QTextLine> lines;
  for (QTextLine text = layout.createLine(); text.isValid(); text = layout.createLine()) {
    text.setLineWidth(pageWidth);
    lines << text;
  }
  layout.endLayout();

  const int height = QFontMetrics(font_, page).height();
  const int count = std::max<int>(1, lines.size());  // an empty line still advances
  for (int i = 0; i < count; ++i) {
    if (y_ > 0 && y_ + height > pageHeight) {
      if (!printer_.newPage()) {
        PrintFailure();
      }
      y_ = 0;
    }
    if (i < lines.size()) {
      lines[i].draw(&painter_, QPointF(0, y_));
    }
    y_ += height;
  }
  if (printer_.printerState() == QPrinter::Error) {
    PrintFailure();
  }
}

void TextOutput::Close() {
  if (!open_) {
    return;
  }
  open_ = false;
  const bool ended = painter_.end();
  if (!ended || printer_.printerState() == QPrinter::Error) {
    PrintFailure();
  }
}
