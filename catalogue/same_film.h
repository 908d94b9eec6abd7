#pragma once

// Whether a card about to be added is probably a film the catalogue has:
// the same title key (letter case, accents, punctuation and leading article
// aside) and the same year.

#include <string>
#include <unordered_map>
#include <vector>

#include "cards/file/card.h"
#include "cards/search/title_key.h"

class Catalogue;

struct SameFilm {
  std::string file;   // the card file, no folder; "" when none
  std::string title;  // its title, Windows-1252
};

// A card of the catalogue with the title key and the year of `lines`, other
// than the cards at the paths `except` (the card replaced, the card
// imported); none when the year is empty. Asks the search index when it
// was read, or else reads the few cards whose title has that key. Never writes.
SameFilm FindSameFilm(Catalogue& catalogue, const Card::Lines& lines,
                      const std::vector<std::string>& except);

// The cards a catalogue held before an import, each the match of at most
// one film of that import (FilmSearch::IsSameFilm), taken in the order the
// films come: a film and its remake, or two films of one title in one file,
// are each added, and a collection imported again finds each of its films.
// Reads only the cards whose title key an imported film has.
class PriorFilms {
 public:
  explicit PriorFilms(const Catalogue& catalogue);
  // The card file (no folder) of the first card not matched yet, in listing
  // order, that is the same film as `lines`; "" when none. That card is then
  // taken.
  std::string Match(const Card::Lines& lines);

 private:
  struct Prior {
    std::string file;
    FilmSearch::FilmKey key;
    bool read = false;
    bool taken = false;
  };
  std::string folder_;
  std::unordered_map<std::string, std::vector<Prior>> byTitle_;  // by FilmKey::title
};
