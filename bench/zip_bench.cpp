// The zip reader of Tellico files at the sizes collections reach: the
// 65,535 covers a zip without ZIP64 holds, each looked up and inflated into
// a file or into memory (a lookup through the whole directory each time took
// 77 s), against copying as many files of the same sizes; and the
// tellico.xml of 300,000 films (about 250 MB, past the old 100 MB limit),
// inflated against copying it, and read whole as the import's source.
// OMBRELUNE_BENCH_FILMS sets another number of films.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/sources.h"
#include "exchange/zip_reader.h"
#include "tests/support/zip_files.h"

namespace {

std::string NewFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "ombrelune-zip-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  return pattern + "/";
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

constexpr int kCovers = 65535;

struct Covers {
  Covers() : folder(NewFolder()) {
    std::vector<test::ZipEntry> entries;
    for (int i = 0; i < kCovers; ++i) {
      std::string cover = "\xFF\xD8\xFF" + std::string(2000, static_cast<char>(i));
      Write(folder + "cover", cover);  // the floor's source, one file of that size
      entries.push_back({"images/" + std::to_string(i) + ".jpeg", std::move(cover), 0, "", true});
    }
    Write(folder + "covers.tc", test::MakeZip(entries));
  }
  ~Covers() { std::filesystem::remove_all(folder); }
  std::string folder;
};

Covers& TheCovers() {
  static Covers covers;
  return covers;
}

void BM_CoverCopyFloor(benchmark::State& state) {
  Covers& covers = TheCovers();
  for (auto _ : state) {
    for (int i = 0; i < kCovers; ++i) {
      Copy(covers.folder + "cover", covers.folder + "out" + std::to_string(i % 2));
    }
  }
}

void BM_EveryCover(benchmark::State& state) {
  Covers& covers = TheCovers();
  for (auto _ : state) {
    Zip::Reader zip(covers.folder + "covers.tc");
    // The order a Tellico file names them in need not be the archive's.
    for (int i = kCovers - 1; i >= 0; --i) {
      zip.Extract("images/" + std::to_string(i) + ".jpeg",
                  covers.folder + "out" + std::to_string(i % 2));
    }
  }
}

// The same into memory, as the import takes them.
void BM_EveryCoverInMemory(benchmark::State& state) {
  Covers& covers = TheCovers();
  for (auto _ : state) {
    Zip::Reader zip(covers.folder + "covers.tc");
    for (int i = kCovers - 1; i >= 0; --i) {
      benchmark::DoNotOptimize(
          zip.Bytes("images/" + std::to_string(i) + ".jpeg", Exchange::kMaxPosterBytes));
    }
  }
}

// The directory read (every local header checked against it) and each name
// found, without the files written.
void BM_FindEveryCover(benchmark::State& state) {
  Covers& covers = TheCovers();
  for (auto _ : state) {
    Zip::Reader zip(covers.folder + "covers.tc");
    for (int i = kCovers - 1; i >= 0; --i) {
      benchmark::DoNotOptimize(zip.Has("images/" + std::to_string(i) + ".jpeg"));
    }
  }
}

int Films() {
  const char* wanted = std::getenv("OMBRELUNE_BENCH_FILMS");
  return wanted != nullptr ? std::atoi(wanted) : 300'000;
}

struct LargeXml {
  LargeXml() : folder(NewFolder()) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tellico syntaxVersion=\"11\">\n"
        "<collection title=\"Films\" type=\"3\">\n";
    for (int i = 0; i < Films(); ++i) {
      const std::string n = std::to_string(i);
      xml +=
          " <entry id=\"" + n + "\">\n  <title>Film numéro " + n + "</title>\n  <year>" +
          std::to_string(1900 + i % 125) + "</year>\n  <directors><director>Réalisateur " +
          std::to_string(i % 5000) +
          "</director></directors>\n  <genres><genre>Drame</genre>"
          "<genre>Comédie</genre></genres>\n  <casts><cast><column>Acteur " +
          std::to_string(i % 20000) +
          "</column><column>Rôle</column></cast><cast><column>"
          "Actrice " +
          std::to_string(i % 17000) +
          "</column><column>Rôle</column></cast>"
          "</casts>\n  <running-time>" +
          std::to_string(80 + i % 90) +
          "</running-time>\n"
          "  <plot>Un résumé d'une ou deux lignes, assez long pour ressembler à ceux des "
          "collections réelles, pour le film " +
          n + ".</plot>\n  <cover>" + n + ".jpeg</cover>\n  <id>" + n +
          "</id>\n  <cdate calendar=\"gregorian\">\n   <year>2027</year>\n   <month>01</month>\n"
          "   <day>03</day>\n  </cdate>\n  <mdate calendar=\"gregorian\">\n   <year>2027</year>\n"
          "   <month>01</month>\n   <day>03</day>\n  </mdate>\n </entry>\n";
    }
    xml += "</collection>\n</tellico>\n";
    size = xml.size();
    Write(folder + "tellico.xml", xml);
    Write(folder + "large.tc", test::MakeZip({{"tellico.xml", xml}}));
  }
  ~LargeXml() { std::filesystem::remove_all(folder); }
  std::string folder;
  std::size_t size = 0;
};

LargeXml& TheLargeXml() {
  static LargeXml large;
  return large;
}

void BM_LargeXmlCopyFloor(benchmark::State& state) {
  LargeXml& large = TheLargeXml();
  for (auto _ : state) {
    Copy(large.folder + "tellico.xml", large.folder + "copy.xml");
  }
  state.counters["MB"] = static_cast<double>(large.size) / 1e6;
}

void BM_LargeXml(benchmark::State& state) {
  LargeXml& large = TheLargeXml();
  for (auto _ : state) {
    Zip::Reader zip(large.folder + "large.tc");
    zip.Extract("tellico.xml", large.folder + "out.xml");
  }
  state.counters["MB"] = static_cast<double>(large.size) / 1e6;
  state.counters["ratio"] =
      static_cast<double>(large.size) /
      static_cast<double>(std::filesystem::file_size(large.folder + "large.tc"));
}

// The whole source as an import's pass reads it: the archive opened, its
// XML inflated and read through, every film given out.
void BM_LargeTellicoRead(benchmark::State& state) {
  LargeXml& large = TheLargeXml();
  int films = 0;
  for (auto _ : state) {
    const auto source = Exchange::OpenTellico(large.folder + "large.tc");
    Exchange::Film film;
    std::string problem;
    films = 0;
    while (source->Next(film, problem) != Exchange::Source::Read::End) {
      ++films;
    }
  }
  state.counters["films"] = films;
}

BENCHMARK(BM_CoverCopyFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryCover)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryCover)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryCoverInMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeXmlCopyFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeXml)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTellicoRead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
