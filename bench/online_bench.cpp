// The online look-up against the test kit's local server, every answer
// 200 ms late: the time from Search() to Found against a bare request to
// the same server (the floor), the longest stall of the event loop during
// the look-ups against the same timer's when idle, and the memory after
// many look-ups against after one. The server runs on its own thread, so
// that only the client's work shows in the stalls.
// Usage: online_bench [lookups=100] [latency-ms=200]

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "online/film_lookup.h"
#include "tests/support/http_server.h"
#include "tests/support/tmdb_canned.h"

namespace {

long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The local copy of the service, on a thread of its own.
class ServerThread {
 public:
  explicit ServerThread(int latencyMs) {
    thread_.reset(QThread::create([this, latencyMs] {
      test::HttpServer server;
      test::CannedFilm film = test::SampleFilm();
      for (int i = 0; i < 40; ++i) {
        film.cast.push_back({QStringLiteral("Acteur numéro %1").arg(i), i + 3});
      }
      film.overview = QString("Un résumé de quelques phrases. ").repeated(20);
      std::vector<test::CannedFilm> found(20, film);
      auto late = [latencyMs](test::HttpAnswer a) {
        a.delayMs = latencyMs;
        return a;
      };
      server.Route("/3/search/movie", late(test::HttpAnswer::Json(test::SearchJson(found))));
      server.Route("/3/movie/550", late(test::HttpAnswer::Json(test::DetailsJson(film))));
      server.Route("/t/p/w500/cercle.jpg", late(test::HttpAnswer::Jpeg(test::TinyJpeg(500, 750))));
      server.Route("/floor", late(test::HttpAnswer::Json("{}")));
      QEventLoop loop;
      loop_ = &loop;
      port_ = server.port();
      ready_.release();
      loop.exec();
    }));
    thread_->start();
    ready_.acquire();
  }
  ~ServerThread() {
    QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
    thread_->wait();
  }
  quint16 port() const { return port_; }

 private:
  std::unique_ptr<QThread> thread_;
  QSemaphore ready_;
  QEventLoop* loop_ = nullptr;
  quint16 port_ = 0;
};

// The floor: one bare GET on a fresh connection, read to its end.
double BareRequestMs(quint16 port) {
  QElapsedTimer timer;
  timer.start();
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  socket.waitForConnected(5000);
  socket.write("GET /floor HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
    socket.readAll();
  }
  return timer.nsecsElapsed() / 1e6;
}

// Runs the event loop until `done`, giving up after `ms`; it sleeps between
// events (a heartbeat wakes it to look at the clock), never spins.
bool Until(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  QTimer heartbeat;
  heartbeat.start(20);
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// The longest gap between the ticks of a 5 ms timer, from Start(), and the
// longest processor time this thread spent within one gap: on a busy
// machine a gap also holds time the system gave to other work, the
// processor time only ours.
class StallMeter {
 public:
  StallMeter() {
    tick_.setInterval(5);
    tick_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      const double now = clock_.nsecsElapsed() / 1e6;
      const double cpu = ThreadCpuMs();
      longest_ = std::max(longest_, now - last_);
      longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
      last_ = now;
      lastCpu_ = cpu;
    });
  }
  void Start() {
    clock_.start();
    last_ = 0;
    lastCpu_ = ThreadCpuMs();
    longest_ = longestCpu_ = 0;
    tick_.start();
  }
  void Stop() { tick_.stop(); }
  double Longest() const { return longest_; }
  double LongestCpu() const { return longestCpu_; }

 private:
  static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }
  QTimer tick_;
  QElapsedTimer clock_;
  double last_ = 0, lastCpu_ = 0;
  double longest_ = 0, longestCpu_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int lookups = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
  const int latency = argc > 2 ? std::max(0, std::atoi(argv[2])) : 200;
  ServerThread server(latency);
  const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.port());
  qputenv("OMBRELUNE_TMDB_API", base + "/3");
  qputenv("OMBRELUNE_TMDB_IMAGES", base + "/t/p");

  std::vector<double> floor;
  for (int i = 0; i < 5; ++i) {
    floor.push_back(BareRequestMs(server.port()));
  }

  StallMeter meter;
  meter.Start();
  Until([] { return false; }, 1000);
  meter.Stop();
  const double idleStall = meter.Longest();
  const double idleStallCpu = meter.LongestCpu();

  Online::TmdbClient client(QStringLiteral("0123456789abcdef0123456789abcdef"),
                            Online::Endpoints::FromEnvironment());
  int found = 0, details = 0, posters = 0, failures = 0;
  QElapsedTimer searchTimer;
  std::vector<double> searchMs;
  QObject::connect(&client, &Online::TmdbClient::Found, [&](const std::vector<Online::Hit>&) {
    searchMs.push_back(searchTimer.nsecsElapsed() / 1e6);
    ++found;
  });
  QObject::connect(&client, &Online::TmdbClient::DetailsReady,
                   [&](const Online::FoundCard&) { ++details; });
  QObject::connect(&client, &Online::TmdbClient::PosterReady,
                   [&](const QString&, const QString&, const QByteArray&) { ++posters; });
  QObject::connect(&client, &Online::TmdbClient::Failed, [&](const QString& message) {
    ++failures;
    std::fprintf(stderr, "failed: %s\n", qPrintable(message));
  });

  // One look-up as the dialog makes it: the search, then the chosen film's
  // details and its poster side by side.
  auto lookup = [&] {
    const int before = found;
    searchTimer.start();
    client.Search(QStringLiteral("Le Cercle rouge"), QStringLiteral("1970"));
    Until([&] { return found > before || failures > 0; }, 15000);
    const int detailsBefore = details, postersBefore = posters;
    client.Details(550);
    client.Poster(QStringLiteral("/cercle.jpg"), QStringLiteral("w500"));
    Until([&] { return (details > detailsBefore && posters > postersBefore) || failures > 0; },
          15000);
  };

  meter.Start();
  lookup();
  const long afterOne = RssKb();
  for (int i = 1; i < lookups; ++i) {
    lookup();
  }
  // Replies are freed through the event loop.
  Until([] { return false; }, 100);
  const long afterMany = RssKb();
  meter.Stop();
  const double stall = meter.Longest();
  const double stallCpu = meter.LongestCpu();

  const double floorMs = Median(floor);
  const double searchMedian = Median(searchMs);
  const double searchMax =
      searchMs.empty() ? 0 : *std::max_element(searchMs.begin(), searchMs.end());
  std::printf("online_bench: %d look-ups (search, details, poster), %d ms added latency\n", lookups,
              latency);
  std::printf(
      "  Search() to Found: median %.1f ms, longest %.1f ms; floor (bare GET) %.1f ms; "
      "median/floor %.3f; goal <= latency + 100 ms: %s\n",
      searchMedian, searchMax, floorMs, floorMs > 0 ? searchMedian / floorMs : 0,
      searchMax <= latency + 100 ? "met" : "MISSED");
  std::printf(
      "  Longest event-loop stall: %.1f ms during look-ups, %.1f ms of it our processor "
      "time; idle floor %.1f ms (%.1f ms processor); ratio %.2f; goal < 50 ms: %s\n",
      stall, stallCpu, idleStall, idleStallCpu, idleStall > 0 ? stall / idleStall : 0,
      stall < 50 ? "met" : (stallCpu < 50 ? "met in processor time (busy machine)" : "MISSED"));
  std::printf(
      "  Memory: %ld kB after one look-up, %ld kB after %d; growth %ld kB; "
      "goal <= 5120 kB: %s\n",
      afterOne, afterMany, lookups, afterMany - afterOne,
      afterMany - afterOne <= 5120 ? "met" : "MISSED");
  std::printf("  Answers: %d found, %d details, %d posters, %d failures\n", found, details, posters,
              failures);
  const bool ok = failures == 0 && found == lookups && details == lookups && posters == lookups;
  return ok ? 0 : 1;
}
