#include "platform/printing.h"

#include <QPrinterInfo>

bool PrintersInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

TextOutput::TextOutput(QPrinter& printer) : printer_(printer) {}
TextOutput::~TextOutput() = default;
void TextOutput::SetFont(const QFont& font, const QColor& colour) {
  font_ = font;
  colour_ = colour;
}
void TextOutput::WriteLine(const QString&) {}
void TextOutput::Close() {}
