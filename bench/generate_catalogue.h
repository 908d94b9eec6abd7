#pragma once

// Realistic catalogues for the benchmarks: Windows-1252 cards with accents and
// CR LF line ends, mixed-case extensions, some posters.

#include <string>
#include <vector>

namespace BenchData {

struct CatalogueOptions {
  int cards = 1000;
  // One card in `posterEvery` gets a poster (0: none), of this size: by
  // default a small one; 500 x 750 is what online lookups store.
  int posterEvery = 8;
  int posterWidth = 200;
  int posterHeight = 300;
  // The first card gets a large scanned poster (1400 x 2100).
  bool largePoster = true;
  unsigned seed = 20240601;
};

// `options` with the posters that OMBRELUNE_BENCH_POSTER ("500x750") and
// OMBRELUNE_BENCH_POSTER_EVERY ask for, when set: the ratios of work per
// poster to work per card depend on them.
CatalogueOptions PostersFromEnvironment(CatalogueOptions options);

// A line saying which posters `options` makes.
std::string PostersText(const CatalogueOptions& options);

// Writes the catalogue into `dir` (a folder ending with "/", created when
// missing) and returns the titles written, in Windows-1252, in card order.
// Throws std::runtime_error when a file cannot be written.
std::vector<std::string> GenerateCatalogue(const std::string& dir, const CatalogueOptions& options);

// A JPEG of a poster-like picture (gradients, shapes and fine texture), so
// that decoding it costs what a real scan costs.
std::string PosterJpeg(int width, int height, unsigned seed, int quality = 88);

// Windows-1252 of a UTF-8 text; throws for a character the code page lacks.
std::string ToCp1252(const std::string& utf8);

}  // namespace BenchData
