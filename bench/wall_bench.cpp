// The poster wall at 100,000 cards: the first screen of thumbnails with a
// warm and a cold cache, thumbnails made against the floor of libjpeg's
// scaled decode of the same posters on the same threads, the frames of a
// scroll through the whole wall, and the memory that scroll leaves.
//
// Goals: first screen warm < 300 ms; making < 1.3 x floor; no frame over
// 16 ms; memory < 150 MB over the list alone. The making counts what the
// wall waits for (the PNG is written after, off that path), and is also
// measured written on the spot, stored raw as before thumbnails were
// compressed, and packed as the first compressed ones were.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/film_list_box.h"
#include "bench/generate_catalogue.h"
#include "cards/file/op_film.h"
#include "catalogue/catalogue.h"
#include "platform/jpeg.h"
#include "wall/png_writer.h"
#include "wall/thumbnail_cache.h"
#include "wall/thumbnail_loader.h"
#include "wall/wall_window.h"

namespace {

constexpr int kCards = 100'000;

// One catalogue and one thumbnail cache for the whole run, removed at exit.
class Setup {
 public:
  Setup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ombrelune-wall-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary folder");
    }
    base_ = pattern;
    films_ = base_ + "/films/";
    BenchData::CatalogueOptions options = BenchData::PostersFromEnvironment({});
    options.cards = kCards;
    BenchData::GenerateCatalogue(films_, options);
    for (const auto& entry : std::filesystem::directory_iterator(films_)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && (name.substr(name.size() - 4) == ".jpg")) {
        posters_.push_back(entry.path().string());
      }
    }
    std::sort(posters_.begin(), posters_.end());
    catalogue_.SetFilmPath(films_);
    list_ = std::make_unique<FilmListBox>(catalogue_);
    catalogue_.Load();
  }
  ~Setup() {
    list_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }

  std::string CacheRoot() const { return base_ + "/cache/thumbnails"; }
  void EmptyCache() const {
    std::error_code ignored;
    std::filesystem::remove_all(base_ + "/cache", ignored);
  }
  Thumbnails::Cache Cache() const { return Thumbnails::Cache(CacheRoot(), "ombrelune-bench"); }
  const std::vector<std::string>& Posters() const { return posters_; }
  Catalogue& Films() { return catalogue_; }
  FilmListBox& List() { return *list_; }

  std::unique_ptr<TFrm_Wall> NewWall() {
    FilmListBox* list = list_.get();
    auto wall = std::make_unique<TFrm_Wall>(
        catalogue_, list->model(), [list](int row) { return list->Entry(row); }, Cache());
    wall->resize(1000, 720);
    return wall;
  }

 private:
  std::string base_;
  std::string films_;
  std::vector<std::string> posters_;
  Catalogue catalogue_;
  std::unique_ptr<FilmListBox> list_;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// Waits for the tiles on screen; false after 60 s.
bool WaitForScreen(const TFrm_Wall& wall) {
  QElapsedTimer waited;
  waited.start();
  while (wall.WaitingOnScreen() > 0) {
    if (waited.elapsed() > 60'000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Opening the wall until its first screen of thumbnails shows (cold: the
// thumbnails are written after, while the wall is destroyed untimed).
void FirstScreen(benchmark::State& state, bool warm) {
  Setup& setup = Shared();
  if (warm) {
    setup.EmptyCache();
    auto wall = setup.NewWall();
    wall->show();
    WaitForScreen(*wall);
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      setup.EmptyCache();
      state.ResumeTiming();
    }
    auto wall = setup.NewWall();
    wall->show();
    if (!WaitForScreen(*wall)) {
      state.SkipWithError("the first screen never came");
      return;
    }
    state.PauseTiming();
    wall.reset();
    state.ResumeTiming();
  }
}

void BM_WallFirstScreenWarm(benchmark::State& state) { FirstScreen(state, true); }
BENCHMARK(BM_WallFirstScreenWarm)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WallFirstScreenCold(benchmark::State& state) { FirstScreen(state, false); }
BENCHMARK(BM_WallFirstScreenCold)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// `work` for each of `count` posters on `threads` threads; seconds of wall
// time. `cpu`, when given, gets the threads' processor seconds added: on a
// machine shared with other work, the steadier of the two.
template <typename Work>
double OnThreads(int threads, std::size_t count, Work work, double* cpu = nullptr) {
  std::atomic<std::size_t> next{0};
  std::atomic<long long> cpuNs{0};
  QElapsedTimer timer;
  timer.start();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      const double start = ThreadSeconds();
      for (std::size_t i = next++; i < count; i = next++) {
        work(i);
      }
      cpuNs += static_cast<long long>((ThreadSeconds() - start) * 1e9);
    });
  }
  for (std::thread& thread : pool) {
    thread.join();
  }
  if (cpu != nullptr) {
    *cpu += static_cast<double>(cpuNs.load()) / 1e9;
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Bytes of the files under `folder`, and how many.
std::pair<long long, long long> FolderBytes(const std::string& folder) {
  long long bytes = 0;
  long long files = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    if (entry.is_regular_file(ignored)) {
      bytes += static_cast<long long>(entry.file_size(ignored));
      ++files;
    }
  }
  return {bytes, files};
}

// Thumbnails made (cache emptied first) against the floor: the poster read
// and decoded by libjpeg at the smallest covering scale, on the same threads,
// in the same run.
//
// `ratio` is what the wall makes its user wait for: each thumbnail looked up
// in the cache, decoded and fitted, ready to show; its PNG is encoded and
// written after, as the wall's workers do when no tile waits. `written_ms`
// is that writing, on the same threads, and `total_ratio` the making and
// writing together. The same making written on the spot, as the wall did
// before: `stored_ratio` with the pixels stored raw (before thumbnails were
// compressed), `runlength_ratio` with Paeth rows and zlib's run-length
// deflate (the first compressed ones), `sync_ratio` with today's packing.
// The five alternate in each repetition; `_cpu_` ones count processor time
// alone, steadier on a busy machine. `KB_each`, `stored_KB_each` and
// `runlength_KB_each`: the bytes each thumbnail takes.
void BM_ThumbnailMakingVsFloor(benchmark::State& state) {
  Setup& setup = Shared();
  const int threads = static_cast<int>(state.range(0));
  const std::vector<std::string>& posters = setup.Posters();
  const std::size_t count = std::min<std::size_t>(posters.size(), 4000);
  const Thumbnails::Cache cache = setup.Cache();
  const Thumbnails::Cache stored(setup.CacheRoot(), "ombrelune-bench", PngPacking::Stored);
  const Thumbnails::Cache runLength(setup.CacheRoot(), "ombrelune-bench", PngPacking::RunLength);
  struct Way {
    double seconds = 0;
    double cpu = 0;
    std::pair<long long, long long> written;
  };
  Way floor;
  Way shown;
  Way writing;
  Way storing;
  Way runLengthSync;
  Way sync;
  const auto make = [&](const Thumbnails::Cache& with, Way& way) {
    setup.EmptyCache();
    const double once = OnThreads(
        threads, count,
        [&](std::size_t i) {
          benchmark::DoNotOptimize(with.Get(posters[i], Thumbnails::Size::Normal));
        },
        &way.cpu);
    way.seconds += once;
    way.written = FolderBytes(setup.CacheRoot());
  };
  std::vector<Thumbnails::Cache::Unwritten> unwritten(count);
  for (auto _ : state) {
    floor.seconds += OnThreads(
        threads, count,
        [&](std::size_t i) {
          const std::string bytes = Op_Film::ReadWholeFile(posters[i]);
          const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
          benchmark::DoNotOptimize(JpegThumbnail(data, QSize(85, 128)));
        },
        &floor.cpu);
    make(stored, storing);
    setup.EmptyCache();
    const double once = OnThreads(
        threads, count,
        [&](std::size_t i) {
          benchmark::DoNotOptimize(cache.Get(posters[i], Thumbnails::Size::Normal, &unwritten[i]));
        },
        &shown.cpu);
    shown.seconds += once;
    writing.seconds += OnThreads(
        threads, count, [&](std::size_t i) { cache.Store(unwritten[i]); }, &writing.cpu);
    writing.written = FolderBytes(setup.CacheRoot());
    make(runLength, runLengthSync);
    make(cache, sync);
    state.SetIterationTime(once);
  }
  const double n = static_cast<double>(state.iterations());
  const auto kbEach = [](const Way& way) {
    return static_cast<double>(way.written.first) / 1024 /
           static_cast<double>(std::max(1LL, way.written.second));
  };
  state.counters["floor_ms"] = floor.seconds / n * 1000;
  state.counters["shown_ms"] = shown.seconds / n * 1000;
  state.counters["written_ms"] = writing.seconds / n * 1000;
  state.counters["ratio"] = shown.seconds / floor.seconds;
  state.counters["cpu_ratio"] = shown.cpu / floor.cpu;
  state.counters["total_ratio"] = (shown.seconds + writing.seconds) / floor.seconds;
  state.counters["total_cpu_ratio"] = (shown.cpu + writing.cpu) / floor.cpu;
  state.counters["sync_ratio"] = sync.seconds / floor.seconds;
  state.counters["sync_cpu_ratio"] = sync.cpu / floor.cpu;
  state.counters["stored_ratio"] = storing.seconds / floor.seconds;
  state.counters["stored_cpu_ratio"] = storing.cpu / floor.cpu;
  state.counters["runlength_ratio"] = runLengthSync.seconds / floor.seconds;
  state.counters["runlength_cpu_ratio"] = runLengthSync.cpu / floor.cpu;
  state.counters["KB_each"] = kbEach(writing);
  state.counters["sync_KB_each"] = kbEach(sync);
  state.counters["stored_KB_each"] = kbEach(storing);
  state.counters["runlength_KB_each"] = kbEach(runLengthSync);
  state.counters["posters"] = static_cast<double>(count);
  state.SetLabel(BenchData::PostersText(BenchData::PostersFromEnvironment({})));
}
BENCHMARK(BM_ThumbnailMakingVsFloor)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Where a thumbnail's time goes, one thread: the decode alone, the PNG
// encode alone (also stored, with zlib's run-length deflate and at zlib's
// level 6), and the whole making, written on the spot.
void BM_ThumbnailSteps(benchmark::State& state) {
  Setup& setup = Shared();
  const std::vector<std::string>& posters = setup.Posters();
  const std::size_t count = std::min<std::size_t>(posters.size(), 1000);
  const Thumbnails::Cache cache = setup.Cache();
  double decode = 0;
  double encode = 0;
  double encodeStored = 0;
  double encodeLevel6 = 0;
  double encodeRunLength = 0;
  double making = 0;
  for (auto _ : state) {
    std::vector<QImage> thumbs(count);
    decode += OnThreads(1, count, [&](std::size_t i) {
      const std::string bytes = Op_Film::ReadWholeFile(posters[i]);
      thumbs[i] = JpegFitted(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                             QSize(128, 128));
    });
    encode += OnThreads(1, count, [&](std::size_t i) {
      benchmark::DoNotOptimize(EncodeThumbnailPng(thumbs[i], {{"Thumb::URI", "file:///x"}}));
    });
    // The stored pixels of before, the first compressed ones, and the
    // thumbnailers' level.
    for (const auto& [packing, into] :
         {std::pair<PngPacking, double*>{PngPacking::Stored, &encodeStored},
          {PngPacking::RunLength, &encodeRunLength},
          {PngPacking::Level6, &encodeLevel6}}) {
      *into += OnThreads(1, count, [&, packing = packing](std::size_t i) {
        benchmark::DoNotOptimize(
            EncodeThumbnailPng(thumbs[i], {{"Thumb::URI", "file:///x"}}, packing));
      });
    }
    setup.EmptyCache();
    making += OnThreads(1, count, [&](std::size_t i) {
      benchmark::DoNotOptimize(cache.Get(posters[i], Thumbnails::Size::Normal));
    });
    state.SetIterationTime(making);
  }
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(count);
  state.counters["decode_us"] = decode / n * 1e6;
  state.counters["encode_us"] = encode / n * 1e6;
  state.counters["encode_stored_us"] = encodeStored / n * 1e6;
  state.counters["encode_level6_us"] = encodeLevel6 / n * 1e6;
  state.counters["encode_runlength_us"] = encodeRunLength / n * 1e6;
  state.counters["making_us"] = making / n * 1e6;
}
BENCHMARK(BM_ThumbnailSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Frames of a scroll through the whole wall, warm cache: each Page Down (or
// wheel step) handled and painted. Memory: the wall's over the list alone.
void Scroll(benchmark::State& state, bool wheel) {
  Setup& setup = Shared();
  // Every thumbnail in the cache first.
  const Thumbnails::Cache cache = setup.Cache();
  OnThreads(2, setup.Posters().size(), [&](std::size_t i) {
    benchmark::DoNotOptimize(cache.Get(setup.Posters()[i], Thumbnails::Size::Normal));
  });
  const long before = ResidentKiB();
  for (auto _ : state) {
    auto wall = setup.NewWall();
    wall->show();
    WaitForScreen(*wall);
    WallView* view = wall->Lst_Wall;
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QScrollBar* bar = view->verticalScrollBar();
    double worst = 0;
    double worstCpu = 0;
    long frames = 0;
    long late = 0;
    long lateCpu = 0;
    QElapsedTimer frame;
    while (bar->value() < bar->maximum()) {
      frame.start();
      const double cpuStart = ThreadSeconds();
      if (wheel) {
        QWheelEvent event(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
      } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
      }
      QCoreApplication::processEvents();
      view->viewport()->repaint();
      const double ms = static_cast<double>(frame.nsecsElapsed()) / 1e6;
      // The interface thread's own processor time: what the frame cost,
      // whatever else the machine was running meanwhile.
      const double cpuMs = (ThreadSeconds() - cpuStart) * 1000;
      worst = std::max(worst, ms);
      worstCpu = std::max(worstCpu, cpuMs);
      ++frames;
      late += ms > 16.0 ? 1 : 0;
      lateCpu += cpuMs > 16.0 ? 1 : 0;
    }
    WaitForScreen(*wall);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames_over_16ms"] = static_cast<double>(late);
    state.counters["worst_frame_cpu_ms"] = worstCpu;
    state.counters["frames_over_16ms_cpu"] = static_cast<double>(lateCpu);
    state.counters["memory_over_list_MB"] = static_cast<double>(ResidentKiB() - before) / 1024;
  }
}

void BM_WallScrollPageDown(benchmark::State& state) { Scroll(state, false); }
BENCHMARK(BM_WallScrollPageDown)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WallScrollWheel(benchmark::State& state) { Scroll(state, true); }
BENCHMARK(BM_WallScrollWheel)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
