// bench_generate DIR N: writes a catalogue of N generated cards into DIR, to
// try the program or the benchmarks on by hand. OMBRELUNE_BENCH_POSTER and
// OMBRELUNE_BENCH_POSTER_EVERY choose its posters as for the benchmarks.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/generate_catalogue.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR N\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  if (dir.empty() || dir.back() != '/') {
    dir += '/';
  }
  char* end = nullptr;
  const long n = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || n < 0 || n > 10'000'000) {
    std::fprintf(stderr, "%s: N must be a number of cards from 0 to 10000000\n", argv[0]);
    return 2;
  }
  try {
    BenchData::CatalogueOptions options;
    options.cards = static_cast<int>(n);
    options = BenchData::PostersFromEnvironment(options);
    BenchData::GenerateCatalogue(dir, options);
    std::printf("%ld cards in %s, %s\n", n, dir.c_str(), BenchData::PostersText(options).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
