#pragma once

// Whether a card about to be added is probably a film the catalogue has:
// the same title key (letter case, accents, punctuation and leading article
// aside) and the same year.

#include <string>
#include <vector>

#include "cards/file/card.h"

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
