// Speed of the catalogue at 1,000 to 100,000 cards: the title load against
// the bare cost of opening every card, a card display, one find keystroke,
// and the poster thumbnail against libjpeg's own scaled decode.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QSize>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/film_list_box.h"
#include "bench/generate_catalogue.h"
#include "cards/file/card.h"
#include "cards/folder/film_dir.h"
#include "cards/folder/title_index.h"
#include "cards/text/ansi.h"
#include "catalogue/catalogue.h"
#include "platform/jpeg.h"

namespace {

// Each catalogue size is generated once per process and removed at exit.
class Catalogues {
 public:
  ~Catalogues() {
    std::error_code ignored;
    for (const auto& [n, dir] : dirs_) {
      std::filesystem::remove_all(dir, ignored);
    }
  }

  const std::string& Dir(int cards) {
    auto it = dirs_.find(cards);
    if (it != dirs_.end()) {
      return it->second;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ombrelune-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary folder");
    }
    const std::string dir = pattern + "/";
    BenchData::CatalogueOptions options;
    options.cards = cards;
    BenchData::GenerateCatalogue(dir, options);
    return dirs_.emplace(cards, dir).first->second;
  }

 private:
  std::map<int, std::string> dirs_;
};

Catalogues& SharedCatalogues() {
  static Catalogues catalogues;
  return catalogues;
}

const std::string& CatalogueDir(benchmark::State& state) {
  return SharedCatalogues().Dir(static_cast<int>(state.range(0)));
}

void CardSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The floor: open every card in listing order and read up to its first CR,
// with nothing else around it.
void BM_LoadFloor(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  const std::vector<std::string> names = FilmDir::ListCards(dir);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& name : names) {
      const int fd = ::open((dir + name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        state.SkipWithError("cannot open a card");
        return;
      }
      char buffer[256];
      for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
          break;
        }
        const void* cr = std::memchr(buffer, '\r', static_cast<std::size_t>(got));
        if (cr != nullptr) {
          bytes += static_cast<const char*>(cr) - buffer;
          break;
        }
        bytes += static_cast<std::size_t>(got);
      }
      ::close(fd);
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_LoadFloor)->Apply(CardSizes);

// The listing alone (search, attribute check and the stable name order).
void BM_ListCards(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FilmDir::ListCards(dir));
  }
}
BENCHMARK(BM_ListCards)->Apply(CardSizes);

// What the refresh does: list, read line 1 of every card, sort the titles
// into the film list's model.
void BM_LoadTitles(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  Catalogue catalogue;
  catalogue.SetFilmPath(dir);
  FilmListBox list(catalogue);
  for (auto _ : state) {
    catalogue.Load();
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadTitles)->Apply(CardSizes);

// The two halves of the load, to see where its time goes: the title index
// alone (listing and line 1 of every card), and the sort into the film list.
void BM_TitleIndexLoad(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  for (auto _ : state) {
    Titles::TitleIndex index;
    std::vector<std::string> titles;
    index.Load(dir, titles);
    benchmark::DoNotOptimize(titles.data());
  }
}
BENCHMARK(BM_TitleIndexLoad)->Apply(CardSizes);

void BM_FillFilmList(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  Catalogue catalogue;
  catalogue.SetFilmPath(dir);
  catalogue.Load();
  FilmListBox list(catalogue);
  for (auto _ : state) {
    list.Resort();
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_FillFilmList)->Apply(CardSizes);

// A card display without its poster: find the card of a title, then read it.
void BM_FindAndReadCard(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  Titles::TitleIndex index;
  std::vector<std::string> titles;
  index.Load(dir, titles);
  // Titles spread over the whole listing, so no one card stays hot.
  std::vector<std::string> wanted;
  for (std::size_t i = 0; i < titles.size(); i += titles.size() / 97 + 1) {
    wanted.push_back(titles[i]);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& title = wanted[next++ % wanted.size()];
    const std::string file = index.FindFilmByTitle(dir, title);
    if (file.empty()) {
      state.SkipWithError("a listed title was not found");
      return;
    }
    Card::Lines lines = Card::ReadCard(dir + file);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_FindAndReadCard)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One keystroke over 100,000 titles in list order: the film list's own
// prefix search, as the find box runs it. The worst case types a beginning
// that no title has, so the whole list is scanned.
void BM_FindKeystroke(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  Catalogue catalogue;
  catalogue.SetFilmPath(dir);
  catalogue.Load();
  FilmListBox list(catalogue);
  // As the find box holds them: the code page's capitals.
  const std::string typed = Ansi::Upper(state.range(1) ? BenchData::ToCp1252("Qzé") : "LE R");
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.FindPrefix(typed));
  }
}
BENCHMARK(BM_FindKeystroke)
    ->ArgsProduct({{100'000}, {0, 1}})
    ->ArgNames({"cards", "no_match"})
    ->Unit(benchmark::kMicrosecond);

const QByteArray& LargePoster() {
  static const QByteArray bytes = [] {
    const std::string jpeg = BenchData::PosterJpeg(1400, 2100, 7);
    return QByteArray(jpeg.data(), static_cast<qsizetype>(jpeg.size()));
  }();
  return bytes;
}

void BM_Thumbnail(benchmark::State& state) {
  const QByteArray& bytes = LargePoster();
  for (auto _ : state) {
    QImage thumb = JpegThumbnail(bytes, QSize(97, 129));
    benchmark::DoNotOptimize(thumb.constBits());
  }
}
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);

// The reference: libjpeg decoding the same file at 1/8, the scale the
// thumbnail needs for 97 x 129, with nothing else.
void BM_LibjpegScaledDecode(benchmark::State& state) {
  const QByteArray& bytes = LargePoster();
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * cinfo.output_components;
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibjpegScaledDecode)->Unit(benchmark::kMillisecond);

}  // namespace

// Another program writes one card, then removes it, in a catalogue of
// 100,000: what each change costs the interface thread (its CPU time from
// the event to the list showing it) and the time until the list shows it.
// The film directory is watched, so the listing is never read again.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_OutsideChange(benchmark::State& state) {
  const std::string& dir = CatalogueDir(state);
  Catalogue catalogue;
  catalogue.SetFilmPath(dir);
  catalogue.Load();
  FilmListBox list(catalogue);
  const std::string card = dir + "zz-outside.film";
  const int count = catalogue.FilmCount();
  double interfaceSeconds = 0;
  double worst = 0;
  std::int64_t changes = 0;
  const auto waitFor = [&](int wanted) {
    const double start = ThreadSeconds();
    // Asleep in the event loop until the list has it: only the work counts.
    QEventLoop loop;
    QObject::connect(&catalogue, &Catalogue::OutsideChanges, &loop, [&] {
      if (catalogue.FilmCount() == wanted) {
        loop.quit();
      }
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (catalogue.FilmCount() != wanted) {
      loop.exec();
    }
    const double spent = ThreadSeconds() - start;
    interfaceSeconds += spent;
    worst = std::max(worst, spent);
    ++changes;
    return catalogue.FilmCount() == wanted;
  };
  for (auto _ : state) {
    {
      std::FILE* out = std::fopen(card.c_str(), "wb");
      std::fputs("Zz outside\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", out);
      std::fclose(out);
    }
    if (!waitFor(count + 1)) {
      state.SkipWithError("the new card never showed");
      break;
    }
    std::remove(card.c_str());
    if (!waitFor(count)) {
      state.SkipWithError("the removed card stayed");
      break;
    }
  }
  state.counters["interface_ms_per_change"] =
      changes == 0 ? 0 : interfaceSeconds * 1000 / static_cast<double>(changes);
  state.counters["worst_interface_ms"] = worst * 1000;
}
BENCHMARK(BM_OutsideChange)
    ->Arg(100'000)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
