#pragma once

// The key under which two cards are taken for the same film: the title
// folded (letter case, accents), without punctuation or leading article.

#include <string>
#include <string_view>

namespace FilmSearch {

// "L'Armée des ombres", "armee des ombres!" and "The  Armée des Ombres" give
// "armee des ombres". A title that is only an article keeps it.
std::string TitleKey(std::string_view ansiTitle);

}  // namespace FilmSearch
