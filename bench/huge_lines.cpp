// Start, list, show every card and quit through the real catalogue window,
// once on an ordinary catalogue and once with two more cards, one with a
// 100 MB title and one with a 100 MB summary. Each run is a child process,
// so that its peak memory is its own. Usage: huge_lines [cards] [megabytes]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "cards/file/op_film.h"
#include "platform/guard.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes one card as eight CR LF lines: the title, six fixed fields, then the summary. Title and
// summary go out byte for byte, so callers pass Windows-1252 text, not UTF-8.
void WriteCard(const std::string& path, const std::string& title, const std::string& summary) {
  std::ofstream out(path, std::ios::binary);
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the "a" of "alisateur" is one.
  out << title
      << "\r\nR\xE9"
         "alisateur\r\n1999\r\nFrance\r\nDrame\r\n90 min\r\nA;B;C\r\n"
      << summary << "\r\n";
}

// Holds plain numbers only, so InChild can send it through a pipe as raw bytes. Times are in
// seconds.
struct Figures {
  double start = 0, browse = 0, quit = 0;
  long peakKb = 0;
};

// One whole run in this (child) process; the figures go to the pipe.
Figures Run(int argc, char** argv, const std::string& folder) {
  GuardedApplication app(argc, argv);
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // Must come before the store is opened: setPath only affects QSettings objects created
  // afterwards.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
  SettingsKey::Store().setValue("FilmPath", QString::fromStdString(folder));
  int errors = 0;
  Msg::SetMessageHook([&errors](const Msg::Shown&) {
    ++errors;
    return true;
  });

  Figures f;
  auto t0 = Clock::now();
  auto program = std::make_unique<Program>();
  program->Olun->show();
  // Runs the events that show() posted, so their cost counts as start time.
  QApplication::processEvents();
  f.start = std::chrono::duration<double>(Clock::now() - t0).count();

  t0 = Clock::now();
  // Begins at 1 because the start phase already covers the first card: 200 cards take 199 key
  // presses. Handling events after each press keeps one card's work from merging with the next.
  for (int i = 1; i < program->Olun->Lst_Film->Count(); ++i) {
    QTest::keyClick(program->Olun->Lst_Film, Qt::Key_Down);
    QApplication::processEvents();
  }
  f.browse = std::chrono::duration<double>(Clock::now() - t0).count();

  t0 = Clock::now();
  program->Olun->Btn_Quitter->click();
  QApplication::processEvents();
  // Destroying the window's data is part of the quit time, so it happens before the clock is read.
  program.reset();
  f.quit = std::chrono::duration<double>(Clock::now() - t0).count();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark, in kilobytes on Linux, so reading it after the program is destroyed still
  // gives the peak.
  f.peakKb = usage.ru_maxrss;
  if (errors != 0) {
    std::fprintf(stderr, "huge_lines: %d message boxes\n", errors);
  }
  return f;
}

Figures InChild(int argc, char** argv, const std::string& folder) {
  int fds[2];
  if (pipe(fds) != 0) {
    std::exit(1);
  }
  // The parent creates no QApplication, so each child builds its own from a fresh state.
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Figures f = Run(argc, argv, folder);
    if (write(fds[1], &f, sizeof f) != sizeof f) {
      _exit(1);
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent. Run has already
    // returned, so its temporary settings folder is gone.
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early gives end of file here instead of
  // a read that blocks forever.
  close(fds[1]);
  Figures f;
  if (read(fds[0], &f, sizeof f) != sizeof f) {
    std::fprintf(stderr, "huge_lines: the run failed\n");
    std::exit(1);
  }
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf(
      "%-28s start+list+first card %.3f s, show every card %.3f s, quit %.3f s, "
      "total %.3f s, peak %ld MB\n",
      what, f.start, f.browse, f.quit, f.start + f.browse + f.quit, f.peakKb / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  const int cards = argc > 1 ? std::atoi(argv[1]) : 200;
  const long megabytes = argc > 2 ? std::atol(argv[2]) : 100;
  qputenv("QT_QPA_PLATFORM", "offscreen");

  char pattern[] = "/tmp/olun-huge-XXXXXX";
  const std::string folder = std::string(mkdtemp(pattern)) + "/";
  for (int i = 0; i < cards; ++i) {
    WriteCard(folder + "film" + std::to_string(i) + ".film", "Film " + std::to_string(i),
              "Un r\xE9sum\xE9 ordinaire.");
  }
  const Figures plain = InChild(argc, argv, folder);

  // Widened before the shift: 100 becomes 104,857,600 bytes.
  const std::string huge(static_cast<size_t>(megabytes) << 20, 'x');
  WriteCard(folder + "long_title.film", "Titre " + huge, "Court.");
  WriteCard(folder + "long_summary.film", "Film au long r\xE9sum\xE9", huge);
  const Figures withHuge = InChild(argc, argv, folder);

  Print("ordinary catalogue:", plain);
  Print("with two 100 MB lines:", withHuge);
  const double a = plain.start + plain.browse + plain.quit;
  const double b = withHuge.start + withHuge.browse + withHuge.quit;
  std::printf("difference %.3f s (%.2f times)\n", b - a, b / a);

  std::system(("rm -rf '" + folder + "'").c_str());
  return 0;
}
