#pragma once

// What the catalogue's views show of the search index: the values of a
// field with their cards (to browse by), the groups of cards that are
// probably one film, and the figures of the whole catalogue.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards/search/index.h"

namespace FilmSearch {

// The fields one can browse by.
enum class Facet { Realisateur, Annee, Type, Nationalite, Acteur };

// One value of a field: the cards that hold it, its spellings taken as one
// (letter case, accents and blanks aside).
struct FacetValue {
  std::string label;                 // as most of its cards spell it; "" for no value
  std::vector<std::uint32_t> ids;    // index ids, ascending, each once
  int decade = -1;                   // a decade of years (1970), whose years are `children`
  std::vector<FacetValue> children;  // the years of a decade, ascending
};

// The values of `facet` over the live cards of `index`, in the order of their
// folded spelling (years by decade, then the years that are not numbers); the
// cards without a value come first under "". A card naming an actor twice
// counts once.
std::vector<FacetValue> Facets(const Index& index, Facet facet);

// The same line folded, its blanks made single spaces, as the values are compared.
std::string ValueKey(std::string_view ansi);

// Groups of cards that are probably the same film: the same title key
// (TitleKey) and the same year (FilmYear: "Alien (1979)" without a year
// line is of 1979), or the same title key and the same director.
// Each group lists its cards in listing order of their files; groups come in
// the order of their title keys.
std::vector<std::vector<std::uint32_t>> Duplicates(const Index& index);

// The live cards with the title key of `ansiTitle` and that year.
std::vector<std::uint32_t> SameFilm(const Index& index, std::string_view ansiTitle,
                                    std::string_view year);

// A running time in minutes: "98 min", "98", "1h38", "1 h 38"; -1 when the
// line does not start with one.
int Minutes(std::string_view duration);

struct Figures {
  std::size_t films = 0;
  std::vector<FacetValue> decades;  // Facets(Annee)
  std::vector<FacetValue> types, nationalities;
  // The most frequent, most cards first (then by their spelling).
  std::vector<FacetValue> directors, actors;
  std::int64_t minutes = 0;     // all the running times read
  std::size_t withMinutes = 0;  // the cards that had one
};
Figures Statistics(const Index& index, std::size_t top = 20);

// The values most cards hold, at most `top`, "" left out.
std::vector<FacetValue> MostFrequent(std::vector<FacetValue> values, std::size_t top);

}  // namespace FilmSearch
