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

// What tells one film from another among cards about to be added: the
// title key (or, for a title that has none, such as "" or "...", the
// folded title), the year without the spaces around it (else the one its
// title ends with, "Alien (1979)") and the folded director.
struct FilmKey {
  std::string title;
  std::string year;
  std::string director;
};
FilmKey MakeFilmKey(std::string_view ansiTitle, std::string_view year,
                    std::string_view ansiDirector);

// The same film: equal title keys and equal years, or, where either card
// has no year, equal title keys and equal directors.
bool IsSameFilm(const FilmKey& a, const FilmKey& b);

}  // namespace FilmSearch
