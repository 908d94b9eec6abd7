#pragma once

// The key under which two cards are taken for the same film: the title
// folded (letter case, accents), without punctuation or leading article.

#include <string>
#include <string_view>

namespace FilmSearch {

// "L'Armée des ombres", "armee des ombres!" and "The  Armée des Ombres" give
// "armee des ombres". A title that is only an article keeps it. A year in
// parentheses at its end is no part of it: "Alien (1979)" gives "alien".
std::string TitleKey(std::string_view ansiTitle);

// The year in parentheses a title ends with ("Alien (1979)": "1979", as
// other programs' collections and file names write it); "" when none.
std::string_view TitleYear(std::string_view ansiTitle);

// The year a card gives its film: its year line, or else its title's.
std::string_view FilmYear(std::string_view ansiTitle, std::string_view yearLine);

}  // namespace FilmSearch
