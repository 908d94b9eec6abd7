#pragma once

// The paths of the files that go with a card: its poster is the card's
// name less its extension, plus ".jpg", beside it.

#include <string>

#include "cards/folder/film_dir.h"

namespace CardPaths {

// The poster of `card` (a path) as its folder spells it, or "" when there is
// none: a catalogue copied from Windows may hold Alien.JPG beside
// Alien.FILM. `how` as in FilmDir::Spelling: Pattern for the poster shown
// (? and * in the card's name match as wildcards), File for the poster
// erased with its card (exactly that name).
std::string PosterOf(const std::string& card, FilmDir::Find how);

// Where a poster copied for `card` goes: the poster already there, whatever
// its letter case, else the card's name with ".jpg".
std::string PosterToWrite(const std::string& card);

}  // namespace CardPaths
