// The printed film list, printed into PDF files through the same text output
// as on a print queue, and read back with poppler's tools.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/text.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/pdf_tools.h"
#include "viewer/show.h"

namespace {

void PdfPrinter(QPrinter& printer, const QString& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
}

// The film directory holds one card of each title, and the list shows them.
void SetTitles(const QStringList& titles) {
  QDir films(Text::FromPath(Films().FilmPath()));
  for (const QString& card : films.entryList({"*.film"}, QDir::Files)) {
    films.remove(card);
  }
  for (int i = 0; i < titles.size(); ++i) {
    WriteFile(films.filePath(QString("t%1.film").arg(i, 5, 10, QChar('0'))),
              CardBytes({titles[i]}));
  }
  Films().Load();
}

const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text) {
  for (const PdfWord& word : words) {
    if (word.text == text) {
      return &word;
    }
  }
  return nullptr;
}

QString Words(const QString& text) { return text.simplified(); }

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void documentLines_data();
  void documentLines();
  void fontsColoursAndJobTitle();
  void emptyLinesTakeTheHeaderFontHeight();
  void longTitlesGoOnAtTheNextLine_data();
  void longTitlesGoOnAtTheNextLine();
  void fullPagesGoOnOnTheNext();
  void secondPrintHasTheSameLayout();
  void outputEndsTheJobWhenWritingFails();
  void jobThatCannotStart();
  void posterPrintItemHandsOverToThePosterWindow();
  void posterPage_data();
  void posterPage();

 private:
  QString Print();  // the film list into a new PDF file

  std::unique_ptr<CatalogueWindow> window_;
  QString films_;
  int prints_ = 0;
};

void PrintTest::initTestCase() {
  window_ = std::make_unique<CatalogueWindow>();
  films_ = window_->Folder("films");
  // Never the machine's print queues: a scheduler socket that cannot exist.
  qputenv("CUPS_SERVER", "/nonexistent/olun-no-cups.sock");
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/olun-no-bus");
  QVERIFY(window_->Start(films_, CatalogueWindow::Show::No));
}

void PrintTest::cleanupTestCase() { window_.reset(); }

void PrintTest::init() {
  // The three cards, whatever a test before put in their place.
  SetTitles({});
  WriteFilm(films_ + "c.film", "Casablanca");
  WriteFilm(films_ + "a.film", "Alien");
  WriteFilm(films_ + "b.film", "Brazil");
  Films().SetFilmPath(Text::ToPath(films_));
  App().Olun->LoadFilmList();
}

QString PrintTest::Print() {
  const QString file = window_->Path(QString("liste%1.pdf").arg(++prints_));
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(printer, file);
  App().Olun->PrintFilmList(printer);
  return file;
}

void PrintTest::documentLines_data() {
  QTest::addColumn<QStringList>("titles");  // "<loaded>": the catalogue as loaded
  QTest::addColumn<QStringList>("printed");
  QTest::newRow("three titles in list order")
      << QStringList{"<loaded>"} << QStringList{"Alien", "Brazil", "Casablanca"};
  QTest::newRow("empty list: the header alone") << QStringList() << QStringList();
  QTest::newRow("accents and ampersand") << QStringList{"Été meurtrier", "Laurel & Hardy"}
                                         << QStringList{"Été meurtrier", "Laurel & Hardy"};
}

void PrintTest::documentLines() {
  QFETCH(QStringList, titles);
  QFETCH(QStringList, printed);
  if (titles != QStringList{"<loaded>"}) {
    SetTitles(titles);
  }
  const QString pdf = Print();
  // The film directory as it stands, with its trailing separator.
  QCOMPARE(PdfLines(pdf), QStringList{"Ombrelune - " + films_} + printed);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void PrintTest::fontsColoursAndJobTitle() {
  const QString pdf = Print();
  QCOMPARE(PdfInfo(pdf, "Title"), QString("[Ombrelune]"));
  QCOMPARE(PdfInfo(pdf, "Pages"), QString("1"));
  // "Arial" resolves to its metric twin; bold for the header, regular body.
  QCOMPARE(PdfFonts(pdf), QStringList({"LiberationSans", "LiberationSans-Bold"}));

  // Red header, black titles: rendered at 72 dpi, one pixel per point.
  const std::vector<PdfWord> words = PdfWords(pdf);
  const PdfWord* header = FindWord(words, "Ombrelune");
  const PdfWord* first = FindWord(words, "Alien");
  QVERIFY(header != nullptr && first != nullptr);
  RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, window_->Path("page")});
  const QImage page(window_->Path("page.png"));
  QVERIFY(!page.isNull());
  int redAbove = 0, redBelow = 0, darkBelow = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      const bool red = c.red() > 200 && c.green() < 90 && c.blue() < 90;
      const bool dark = c.red() < 90 && c.green() < 90 && c.blue() < 90;
      if (y < first->box.top()) {
        redAbove += red;
      } else {
        redBelow += red;
        darkBelow += dark;
      }
    }
  }
  QVERIFY(redAbove > 50);
  QCOMPARE(redBelow, 0);
  QVERIFY(darkBelow > 20);

  // The header is underlined: one unbroken red rule spans the word
  // somewhere in its lower half (letters alone always leave gaps).
  int longestRun = 0;
  for (int y = qRound(header->box.center().y()); y <= qRound(header->box.bottom()) + 2; ++y) {
    int run = 0;
    for (int x = qRound(header->box.left()); x < qRound(header->box.right()); ++x) {
      const QColor c = page.pixelColor(x, y);
      run = c.red() > 200 && c.green() < 120 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
  }
  QVERIFY2(longestRun > header->box.width() * 0.9, qPrintable(QString::number(longestRun)));
}

void PrintTest::emptyLinesTakeTheHeaderFontHeight() {
  const QString pdf = Print();
  const std::vector<PdfWord> words = PdfWords(pdf);
  const PdfWord* header = FindWord(words, "Ombrelune");
  const PdfWord* alien = FindWord(words, "Alien");
  const PdfWord* brazil = FindWord(words, "Brazil");
  QVERIFY(header != nullptr && alien != nullptr && brazil != nullptr);
  const double body = brazil->box.top() - alien->box.top();
  QVERIFY(body > 5);
  // The header line and two empty lines in the 16-point font lie between
  // the header and the first title: three 16-point lines, 4.8 body lines.
  const double gap = (alien->box.top() - header->box.top()) / body;
  QVERIFY2(gap > 4.4 && gap < 5.2, qPrintable(QString::number(gap)));

  // One empty 16-point line comes before the header.
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(printer, window_->Path("marges.pdf"));
  const double top = printer.pageLayout().paintRectPoints().top();
  const double lead = (header->box.top() - top) / (body * 1.6);
  QVERIFY2(lead > 0.8 && lead < 1.6, qPrintable(QString::number(lead)));

  // Titles are indented by four spaces, less than the header's four.
  QVERIFY(alien->box.left() > top / 2);
  QVERIFY(alien->box.left() < header->box.left());
}

void PrintTest::longTitlesGoOnAtTheNextLine_data() {
  QTest::addColumn<QString>("title");
  QString words;
  for (int i = 0; words.size() < 260; ++i) {
    words += QString("Mot%1 ").arg(i);
  }
  QTest::newRow("words") << words.trimmed();
  QTest::newRow("one long word") << QString(180, 'W');
}

void PrintTest::longTitlesGoOnAtTheNextLine() {
  QFETCH(QString, title);
  SetTitles({"Alien", title, "Zorro"});
  const QString pdf = Print();
  const QStringList lines = PdfLines(pdf);
  QVERIFY2(lines.size() >= 5, qPrintable(lines.join('|')));
  QCOMPARE(lines.first(), "Ombrelune - " + films_);
  QCOMPARE(lines[1], QString("Alien"));
  QCOMPARE(lines.last(), QString("Zorro"));
  // Every character is there, over more than one line, in order.
  const QStringList parts = lines.mid(2, lines.size() - 3);
  QVERIFY(parts.size() >= 2);
  QCOMPARE(Words(parts.join(title.contains(' ') ? " " : "")), Words(title));

  // The first part keeps its indent; the rest start at the left edge.
  const std::vector<PdfWord> words = PdfWords(pdf);
  const PdfWord* alien = FindWord(words, "Alien");
  const QString firstWord = parts[0].section(' ', 0, 0);
  const QString nextWord = parts[1].section(' ', 0, 0);
  const PdfWord* start = FindWord(words, firstWord);
  const PdfWord* next = FindWord(words, nextWord);
  QVERIFY(alien != nullptr && start != nullptr && next != nullptr);
  QVERIFY(qAbs(start->box.left() - alien->box.left()) < 1);
  QVERIFY(next->box.left() < start->box.left() - 5);
  QVERIFY(next->box.top() > start->box.top());
}

void PrintTest::fullPagesGoOnOnTheNext() {
  QStringList titles;
  for (int i = 0; i < 150; ++i) {
    titles << QString("Film %1").arg(i, 3, 10, QChar('0'));
  }
  SetTitles(titles);
  const QString pdf = Print();
  QVERIFY(PdfInfo(pdf, "Pages").toInt() >= 2);
  QCOMPARE(PdfLines(pdf), QStringList{"Ombrelune - " + films_} + titles);
  // The header stays on page one; page two starts at the top.
  const std::vector<PdfWord> words = PdfWords(pdf);
  const PdfWord* header = FindWord(words, "Ombrelune");
  QCOMPARE(header->page, 1);
  double topOfPageTwo = 1e9;
  for (const PdfWord& word : words) {
    if (word.page == 2) {
      topOfPageTwo = std::min(topOfPageTwo, word.box.top());
    }
  }
  QVERIFY(topOfPageTwo < header->box.top());
}

void PrintTest::secondPrintHasTheSameLayout() {
  const QString first = Print();
  const QString second = Print();
  QCOMPARE(PdfLines(second), PdfLines(first));
  QCOMPARE(PdfFonts(second), PdfFonts(first));
  const std::vector<PdfWord> a = PdfWords(first), b = PdfWords(second);
  QCOMPARE(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    QCOMPARE(b[i].box, a[i].box);
  }
}

void PrintTest::outputEndsTheJobWhenWritingFails() {
  const QString file = window_->Path("interrompu.pdf");
  try {
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, file);
    TextOutput output(printer);
    output.WriteLine("Avant la panne");
    throw std::runtime_error("panne");
  } catch (const std::runtime_error&) {
  }
  // The lines written so far make a whole document.
  QCOMPARE(PdfLines(file), QStringList{"Avant la panne"});
  QCOMPARE(PdfInfo(file, "Pages"), QString("1"));
}

void PrintTest::jobThatCannotStart() {
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(printer, window_->Path("pas/de/dossier/liste.pdf"));
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, App().Olun->PrintFilmList(printer));
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(!QFile::exists(window_->Path("pas")));
}

void PrintTest::posterPrintItemHandsOverToThePosterWindow() {
  window_->shown.clear();
  QSignalSpy posterPrint(App().Img->PopMnu_Print, &QAction::triggered);
  App().Olun->PopMnu_Print->trigger();
  QCOMPARE(posterPrint.count(), 1);
  // No card shows a poster here: nothing to print, nothing to say.
  QVERIFY(window_->shown.empty());
}

void PrintTest::posterPage_data() {
  QTest::addColumn<QSize>("poster");
  QTest::newRow("taller than wide") << QSize(300, 450);
  QTest::newRow("much wider than tall") << QSize(1200, 200);
  QTest::newRow("a few pixels, scaled up") << QSize(40, 30);
}

void PrintTest::posterPage() {
  QFETCH(QSize, poster);
  QImage picture(poster, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  const QString title = "L'Étoile du Nord";
  const QString file = window_->Path(QString("affiche%1.pdf").arg(++prints_));
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(printer, file);
  printer.setDocName("[Ombrelune] " + title);
  PrintPoster(printer, picture, title);

  QCOMPARE(PdfInfo(file, "Pages"), QString("1"));
  QCOMPARE(PdfInfo(file, "Title"), "[Ombrelune] " + title);
  const PosterPage page = ReadPosterPage(file, window_->Path("affiche"), [](const QColor& c) {
    return c.blue() > 180 && c.red() < 80 && c.green() < 80;
  });
  // One picture, embedded at its full size, with the same scale both ways.
  QCOMPARE(page.images, 1);
  QCOMPARE(page.imageSize, poster);
  QVERIFY2(qAbs(page.ppiX - page.ppiY) <= 1, qPrintable(QString::number(page.ppiX)));

  // On the page: proportions kept, centred across the printable area, as
  // large as the area under the title lets it be.
  const QRectF area = printer.pageLayout().paintRectPoints();
  QVERIFY(!page.box.isEmpty());
  const double ratio = double(poster.width()) / poster.height();
  QVERIFY2(qAbs(double(page.box.width()) / page.box.height() - ratio) <= ratio * 0.03,
           qPrintable(QString("%1 x %2").arg(page.box.width()).arg(page.box.height())));
  QVERIFY(qAbs(page.box.center().x() - area.center().x()) <= 2);
  QVERIFY(page.box.left() >= area.left() - 1 && page.box.right() <= area.right() + 1);
  QVERIFY(page.box.bottom() <= area.bottom() + 1);
  QVERIFY(qAbs(page.box.width() - area.width()) <= 3 ||
          qAbs(page.box.bottom() - area.bottom()) <= 3);

  // The title above it, in the bold header font.
  const std::vector<PdfWord> words = PdfWords(file);
  const PdfWord* nord = FindWord(words, "Nord");
  QVERIFY(nord != nullptr);
  QVERIFY(nord->box.bottom() <= page.box.top());
  QVERIFY(PdfFonts(file).contains("LiberationSans-Bold"));
}

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
