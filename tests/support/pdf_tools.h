#pragma once

// Reading printed documents back with poppler's command-line tools.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <vector>

// Standard output of `program args`; empty with a test failure when it does
// not run.
inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    QTest::qFail(qPrintable(QString("%1 %2 failed: %3")
                                .arg(program, args.join(' '),
                                     QString::fromLocal8Bit(process.readAllStandardError()) +
                                         process.errorString())),
                 __FILE__, __LINE__);
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text lines of the document, trimmed, empty ones left out.
inline QStringList PdfLines(const QString& pdf) {
  QStringList lines;
  for (const QString& line : RunTool("pdftotext", {pdf, "-"}).split('\n')) {
    const QString text = line.trimmed().remove(QChar('\f'));
    if (!text.isEmpty()) {
      lines << text;
    }
  }
  return lines;
}

struct PdfWord {
  QString text;
  QRectF box;  // in points from the top left of its page
  int page;
};

inline std::vector<PdfWord> PdfWords(const QString& pdf) {
  std::vector<PdfWord> words;
  const QString html = RunTool("pdftotext", {"-bbox", pdf, "-"});
  static const QRegularExpression kItem(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
      "yMax=\"([\\d.]+)\">([^<]*)</word>");
  int page = 0;
  for (const QRegularExpressionMatch& m : kItem.globalMatch(html)) {
    if (m.captured(0).startsWith("<page")) {
      ++page;
      continue;
    }
    const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
    const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
    QString text = m.captured(5);
    text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    words.push_back({text, QRectF(QPointF(x0, y0), QPointF(x1, y1)), page});
  }
  return words;
}

// The font names of the document without their subset prefix ("ABCDEF+").
inline QStringList PdfFonts(const QString& pdf) {
  QStringList fonts;
  const QStringList rows = RunTool("pdffonts", {pdf}).split('\n');
  for (int i = 2; i < rows.size(); ++i) {  // after the heading and its rule
    const QString name = rows[i].section(' ', 0, 0, QString::SectionSkipEmpty);
    if (!name.isEmpty()) {
      fonts << name.section('+', -1);
    }
  }
  fonts.sort();
  return fonts;
}

// One field of pdfinfo ("Title", "Pages"...).
inline QString PdfInfo(const QString& pdf, const QString& field) {
  for (const QString& row : RunTool("pdfinfo", {pdf}).split('\n')) {
    if (row.startsWith(field + ':')) {
      return row.mid(field.size() + 1).trimmed();
    }
  }
  return QString();
}

// What a printed poster page holds: the pictures embedded (pdfimages) and,
// rendered at 72 dpi (one pixel per point), the box of the poster's colour.
struct PosterPage {
  int images = 0;   // pictures on the page (masks not counted)
  QSize imageSize;  // pixels of the last one, as embedded
  double ppiX = 0, ppiY = 0;
  QRect box;   // where the poster's colour shows, in points
  QSize page;  // the page, in points
};

// `isPoster` tells a pixel of the poster from the rest of the page.
template <class IsPoster>
PosterPage ReadPosterPage(const QString& pdf, const QString& pngBase, IsPoster isPoster) {
  PosterPage result;
  const QStringList rows = RunTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
  for (int i = 2; i < rows.size(); ++i) {  // after the heading and its rule
    const QStringList cells = rows[i].simplified().split(' ');
    if (cells.size() >= 14 && cells[2] == "image") {
      ++result.images;
      result.imageSize = QSize(cells[3].toInt(), cells[4].toInt());
      result.ppiX = cells[12].toDouble();
      result.ppiY = cells[13].toDouble();
    }
  }
  RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, pngBase});
  const QImage page(pngBase + ".png");
  result.page = page.size();
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (isPoster(page.pixelColor(x, y))) {
        result.box |= QRect(x, y, 1, 1);
      }
    }
  }
  return result;
}
