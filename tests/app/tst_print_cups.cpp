// Printing on a real print queue: a private CUPS scheduler started by this
// test, first without any queue, then with a queue that prints into a file
// through the generic PDF driver.

#include <sys/prctl.h>
#include <unistd.h>

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <memory>

#include "app/olun.h"
#include "app/program.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "tests/support/catalogue_window.h"
#include "tests/support/message_boxes.h"
#include "tests/support/modal.h"
#include "tests/support/pdf_tools.h"

namespace {

const QString kQueue = QStringLiteral("Ombrelune_Test");
const QString kNoPrinter = QStringLiteral("Il n'y a pas d'imprimante installée");

// A CUPS scheduler of our own, reached through its socket; it ends with
// this process whatever happens to it.
class PrivateCups {
 public:
  PrivateCups() {
    dir_.setAutoRemove(true);
    // Never the machine's own scheduler, not even to look: without a folder
    // the socket named cannot exist.
    const QString root = dir_.isValid() ? dir_.path() : QStringLiteral("/nonexistent");
    socket_ = root + "/cups.sock";
    // Set before anything asks for printers: the client library reads it once.
    qputenv("CUPS_SERVER", QFile::encodeName(socket_));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(root));  // no client.conf there
    qputenv("HOME", QFile::encodeName(root));             // no ~/.cups/lpoptions
    // The client library also lists the printers that the network announces
    // through the system's Avahi; without a system bus it finds none, so the
    // queues seen are the private scheduler's alone.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/olun-no-bus");
    if (!dir_.isValid()) {
      failure_ = "no temporary folder";
    }
  }

  ~PrivateCups() { Stop(); }

  void Start() {
    if (!failure_.isEmpty()) {
      return;
    }
    process_.setProgram(QStringLiteral(OMBRELUNE_CUPS_DIR "/private-cupsd.sh"));
    // The script removes the folder when it is stopped, also when this
    // process dies before it could.
    process_.setArguments({"--remove", dir_.path()});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
    if (!process_.waitForStarted(10000)) {
      failure_ = "private-cupsd.sh did not start: " + process_.errorString();
      return;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      if (process_.state() == QProcess::NotRunning || process_.waitForFinished(100)) {
        failure_ = "cupsd stopped: " + QString::fromLocal8Bit(process_.readAll()) + Log();
        return;
      }
      if (QFileInfo::exists(socket_) && Lp({"lpstat", "-r"}).contains("is running")) {
        running_ = true;
        return;
      }
    }
    failure_ = "cupsd did not answer on its socket in 20 s" + Log();
  }

  void Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
    running_ = false;
  }

  bool Running() const { return running_; }
  QString Failure() const { return failure_; }
  QString Dir() const { return dir_.path(); }
  QString Output() const { return dir_.filePath("out/job.pdf"); }

  // The queue's address on the socket, as IPP tools want it.
  QString QueueUri() const {
    return "ipp://" + QString::fromLatin1(QUrl::toPercentEncoding(socket_)) + "/printers/" + kQueue;
  }

  // The scheduler's errors, warnings and job lines, last ones first to go.
  QString Log() const {
    QFile log(dir_.filePath("log/error_log"));
    if (!log.open(QIODevice::ReadOnly)) {
      return QString();
    }
    QStringList kept;
    for (const QString& line : QString::fromLocal8Bit(log.readAll()).split('\n')) {
      if (line.startsWith("E ") || line.startsWith("W ") || line.contains("[Job ")) {
        kept << line.left(300);
      }
    }
    return "\n" + kept.mid(std::max<qsizetype>(0, kept.size() - 80)).join('\n');
  }

  // Output of a CUPS client command; its exit code in `code`.
  static QString Lp(const QStringList& command, int* code = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    const bool finished = process.waitForFinished(15000);
    if (code != nullptr) {
      *code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return QString::fromLocal8Bit(process.readAll());
  }

 private:
  QTemporaryDir dir_{QDir::tempPath() + "/olun-cups-XXXXXX"};
  QString socket_;
  QProcess process_;
  bool running_ = false;
  QString failure_;
};

PrivateCups* Cups = nullptr;

int JobCount() {
  const QString jobs = PrivateCups::Lp({"lpstat", "-W", "all", "-o", kQueue});
  return int(jobs.split('\n', Qt::SkipEmptyParts).size());
}

}  // namespace

class PrintQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();

  void withoutQueueBothButtonsRefuse_data();
  void withoutQueueBothButtonsRefuse();
  void printsOnTheQueue();
  void cancelledPrintDialogPrintsNothing();
  void setupDialogOpens();
  void refusedPrintIsReported_data();
  void refusedPrintIsReported();
  void posterPrintsOnTheQueue();

 private:
  void AddQueue();

  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<Program> program_;
  QString films_;
  std::unique_ptr<MessageBoxRecorder> boxes_;
  bool queueAdded_ = false;
};

void PrintQueueTest::initTestCase() {
  // Inside the scheduler's folder, which goes even if this test is killed.
  temp_ = Cups->Dir().isEmpty()
              ? std::make_unique<QTemporaryDir>()
              : std::make_unique<QTemporaryDir>(Cups->Dir() + "/catalogue-XXXXXX");
  QVERIFY(temp_->isValid());
  UseConfigHome(temp_->filePath("config"));
  films_ = temp_->filePath("films") + "/";
  MakeFolder(films_);
  WriteFilm(films_ + "z.film", "Zorro");
  WriteFilm(films_ + "a.film", "Alien");
  // Alien, the first card shown, has a poster: a blue one, taller than wide.
  QImage poster(300, 450, QImage::Format_RGB32);
  poster.fill(QColor(0, 0, 255));
  QVERIFY(poster.save(films_ + "a.jpg", "JPG", 95));
  WriteFilm(films_ + "m.film", "Metropolis");
  StoreValue("FilmPath", films_);
  boxes_ = std::make_unique<MessageBoxRecorder>();
  program_ = std::make_unique<Program>();
  test::UseProgram(*program_);
  App().Olun->show();
  QVERIFY(QTest::qWaitForWindowExposed(App().Olun));
}

void PrintQueueTest::cleanupTestCase() {
  program_.reset();
  App() = {};
  boxes_.reset();
}

void PrintQueueTest::init() { boxes_->shown.clear(); }

// Skips the test when the scheduler could not start; adds the queue once.
#define REQUIRE_QUEUE()                                                                 \
  do {                                                                                  \
    if (!Cups->Running()) {                                                             \
      QSKIP(qPrintable("the private CUPS scheduler cannot start: " + Cups->Failure())); \
    }                                                                                   \
    AddQueue();                                                                         \
    if (QTest::currentTestFailed()) {                                                   \
      return;                                                                           \
    }                                                                                   \
  } while (false)

void PrintQueueTest::AddQueue() {
  if (queueAdded_) {
    return;
  }
  int code = 0;
  const QString ppd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
  QVERIFY2(QFile::exists(ppd), "the generic PDF driver is missing (package cups-filters)");
  const QString added = PrivateCups::Lp(
      {"lpadmin", "-p", kQueue, "-E", "-v", "file://" + Cups->Output(), "-P", ppd}, &code);
  QVERIFY2(code == 0, qPrintable(added + Cups->Log()));
  PrivateCups::Lp({"lpadmin", "-d", kQueue}, &code);
  QCOMPARE(code, 0);
  queueAdded_ = true;
  QVERIFY(PrintersInstalled());
}

void PrintQueueTest::withoutQueueBothButtonsRefuse_data() {
  QTest::addColumn<QString>("button");
  QTest::newRow("Imprimer") << "Btn_Print";
  QTest::newRow("Configuration") << "Btn_PrintConf";
}

void PrintQueueTest::withoutQueueBothButtonsRefuse() {
  QFETCH(QString, button);
  QVERIFY(!queueAdded_);
  QVERIFY(!PrintersInstalled());
  ModalWatch watch;
  QTest::mouseClick(App().Olun->findChild<QPushButton*>(button), Qt::LeftButton);
  QCOMPARE(boxes_->shown.size(), size_t(1));
  QCOMPARE(boxes_->shown[0].kind, Msg::Kind::Error);
  QCOMPARE(boxes_->shown[0].text, kNoPrinter);
  QCOMPARE(watch.Seen(), QStringList());
}

void PrintQueueTest::printsOnTheQueue() {
  REQUIRE_QUEUE();
  QFile::remove(Cups->Output());
  // Whatever comes up is answered at once and checked afterwards, so that
  // nothing can stay open.
  bool pageRange = true, selection = true;
  QStringList rangeShown;
  QString printerName;
  ModalWatch answer([&](QWidget* modal) {
    if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
      // Qt's dialog shows some of these whatever its options say.
      for (const char* name : {"printRange", "pagesRadioButton", "pagesLineEdit", "from", "to",
                               "printSelection", "printCurrentPage"}) {
        const QWidget* control = dialog->findChild<QWidget*>(name);
        if (control != nullptr && control->isVisible()) {
          rangeShown << name;
        }
      }
      selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
      printerName = dialog->printer()->printerName();
      dialog->accept();
    }
  });
  QTest::mouseClick(App().Olun->Btn_Print, Qt::LeftButton);
  answer.Stop();
  QCOMPARE(answer.Seen(), QStringList({"PrintDlg"}));
  QVERIFY(!pageRange);
  QVERIFY(!selection);
  QCOMPARE(rangeShown, QStringList());
  QCOMPARE(printerName, kQueue);
  QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : qPrintable(boxes_->shown[0].text));
  QVERIFY(QApplication::overrideCursor() == nullptr);

  // The queue lists the job under its name...
  const QStringList check = {"ipptool",
                             "-t",
                             "-d",
                             "user=" + qEnvironmentVariable("USER", "root"),
                             "-d",
                             "title=[Ombrelune]",
                             Cups->QueueUri(),
                             OMBRELUNE_CUPS_DIR "/job-name.test"};
  int code = -1;
  QString report;
  QElapsedTimer clock;
  clock.start();
  while (code != 0 && clock.elapsed() < 40000) {
    report = PrivateCups::Lp(check, &code);
    if (code != 0) {
      QTest::qWait(200);
    }
  }
  if (code != 0) {
    // Long reports are cut in a failure message: they go out line by line.
    const QString why = report + PrivateCups::Lp({"lpstat", "-W", "all", "-l", "-o"}) + Cups->Log();
    for (const QString& line : why.split('\n')) {
      qInfo().noquote() << line;
    }
  }
  QVERIFY2(code == 0, "no job under that name (see above)");
  // ...and what it printed holds the header and the titles in list order.
  const auto written = [] {  // a whole PDF, not one still being written
    int status = -1;
    PrivateCups::Lp({"pdfinfo", Cups->Output()}, &status);
    return status == 0;
  };
  QTRY_VERIFY_WITH_TIMEOUT(written(), 30000);
  QCOMPARE(PdfLines(Cups->Output()),
           QStringList({"Ombrelune - " + films_, "Alien", "Metropolis", "Zorro"}));
}

void PrintQueueTest::cancelledPrintDialogPrintsNothing() {
  REQUIRE_QUEUE();
  const int before = JobCount();
  ModalWatch watch;  // rejects the print dialog
  QTest::mouseClick(App().Olun->Btn_Print, Qt::LeftButton);
  QCOMPARE(watch.Seen(), QStringList({"PrintDlg"}));
  QVERIFY(boxes_->shown.empty());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QTest::qWait(500);
  QCOMPARE(JobCount(), before);
}

void PrintQueueTest::setupDialogOpens() {
  REQUIRE_QUEUE();
  const int before = JobCount();
  ModalWatch watch;
  QTest::mouseClick(App().Olun->Btn_PrintConf, Qt::LeftButton);
  QCOMPARE(watch.Seen(), QStringList({"PrintConfDlg"}));
  QVERIFY(boxes_->shown.empty());
  QCOMPARE(JobCount(), before);
}

void PrintQueueTest::refusedPrintIsReported_data() {
  QTest::addColumn<QString>("refuse");
  QTest::addColumn<QString>("restore");
  QTest::addColumn<QString>("why");
  QTest::newRow("queue rejecting jobs") << "cupsreject"
                                        << "cupsaccept"
                                        << "refuse les travaux";
  QTest::newRow("stopped queue") << "cupsdisable"
                                 << "cupsenable"
                                 << "est arrêtée";
}

void PrintQueueTest::refusedPrintIsReported() {
  QFETCH(QString, refuse);
  QFETCH(QString, restore);
  QFETCH(QString, why);
  REQUIRE_QUEUE();
  const auto tool = [](const QString& name) {
    return QFile::exists("/usr/sbin/" + name) ? "/usr/sbin/" + name : name;
  };
  int code = -1;
  const QString said = PrivateCups::Lp({tool(refuse), kQueue}, &code);
  QVERIFY2(code == 0, qPrintable(said));
  const int before = JobCount();
  ModalWatch answer([](QWidget* modal) {  // the print dialog is accepted
    if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      dialog->accept();
    }
  });
  QTest::mouseClick(App().Olun->Btn_Print, Qt::LeftButton);
  answer.Stop();
  PrivateCups::Lp({tool(restore), kQueue}, &code);
  QCOMPARE(code, 0);

  // Said in the top-level error box, nothing left waiting in the queue.
  QCOMPARE(boxes_->shown.size(), size_t(1));
  QCOMPARE(boxes_->shown[0].kind, Msg::Kind::TopLevel);
  QVERIFY2(boxes_->shown[0].text.contains(why) && boxes_->shown[0].text.contains(kQueue),
           qPrintable(boxes_->shown[0].text));
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(JobCount(), before);
}

void PrintQueueTest::posterPrintsOnTheQueue() {
  REQUIRE_QUEUE();
  QCOMPARE(App().Olun->SLbl_Titre->text(), QString("Alien"));
  QFile::remove(Cups->Output());
  // The job waits in the queue until its name was seen: a finished job may
  // no longer tell it.
  int held = -1;
  PrivateCups::Lp({"lpadmin", "-p", kQueue, "-o", "job-hold-until-default=indefinite"}, &held);
  QCOMPARE(held, 0);
  struct Release {
    ~Release() {
      PrivateCups::Lp({"lpadmin", "-p", kQueue, "-o", "job-hold-until-default=no-hold"});
    }
  } release;
  ModalWatch answer([](QWidget* modal) {
    if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      dialog->accept();
    }
  });
  // The catalogue window's poster popup, as the user reaches it.
  App().Olun->PopMnu_Print->trigger();
  answer.Stop();
  QCOMPARE(answer.Seen(), QStringList({"PrintDlg"}));
  QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : qPrintable(boxes_->shown[0].text));

  // Several jobs are listed by now: the name is looked for among all of them.
  const QStringList check = {"ipptool",
                             "-tv",
                             "-d",
                             "user=" + qEnvironmentVariable("USER", "root"),
                             "-d",
                             "title=[Ombrelune] Alien",
                             Cups->QueueUri(),
                             OMBRELUNE_CUPS_DIR "/job-name.test"};
  // ipptool writes "[" as "\\[".
  static const QRegularExpression kNamed(
      R"(job-name \(nameWithoutLanguage\) = \\?\[Ombrelune\] Alien\n)");
  QString report;
  QElapsedTimer clock;
  clock.start();
  while (!report.contains(kNamed) && clock.elapsed() < 40000) {
    QTest::qWait(200);
    report = PrivateCups::Lp(check);
  }
  if (!report.contains(kNamed)) {
    const QString why = report + PrivateCups::Lp({"lpstat", "-W", "all", "-l", "-o"}) + Cups->Log();
    for (const QString& line : why.split('\n')) {
      qInfo().noquote() << line;
    }
  }
  QVERIFY2(report.contains(kNamed), "no job under that name (see above)");
  const QString jobId = report.section("job-id (integer) = ", -1).section('\n', 0, 0).trimmed();
  int resumed = -1;
  const QString said =
      PrivateCups::Lp({"lp", "-i", kQueue + "-" + jobId, "-H", "resume"}, &resumed);
  QVERIFY2(resumed == 0, qPrintable(said));
  const auto written = [] {
    int status = -1;
    PrivateCups::Lp({"pdfinfo", Cups->Output()}, &status);
    return status == 0;
  };
  QTRY_VERIFY_WITH_TIMEOUT(written(), 30000);

  // One picture, at the poster's full size and scale, under the title.
  const PosterPage page = ReadPosterPage(
      Cups->Output(), Cups->Dir() + "/affiche",
      [](const QColor& c) { return c.blue() > 160 && c.red() < 90 && c.green() < 90; });
  QCOMPARE(page.images, 1);
  QCOMPARE(page.imageSize, QSize(300, 450));
  QVERIFY(qAbs(page.ppiX - page.ppiY) <= 1);
  QVERIFY(!page.box.isEmpty());
  QVERIFY2(qAbs(double(page.box.width()) / page.box.height() - 300.0 / 450) <= 0.02,
           qPrintable(QString("%1 x %2").arg(page.box.width()).arg(page.box.height())));
  QVERIFY(qAbs(page.box.center().x() - page.page.width() / 2) <= 30);
  QCOMPARE(PdfLines(Cups->Output()).value(0), QString("Alien"));
}

int main(int argc, char** argv) {
  PrivateCups cups;  // before any printer is looked up
  Cups = &cups;
  QApplication app(argc, argv);
  cups.Start();
  PrintQueueTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  const int result = QTest::qExec(&test, argc, argv);
  cups.Stop();
  return result;
}

#include "tst_print_cups.moc"
