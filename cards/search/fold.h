#pragma once

// The folding that makes "etoile" find "Étoile", and whether a card's
// folded lines match the words of a query.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cards/file/card.h"

namespace FilmSearch {

// Small letters without accents (œ gives "oe", ß "ss"), the typographic
// apostrophes as "'", every blank and control separator as one space.
std::string Fold(std::string_view ansi);
// The same into `out`, whose memory is reused.
void FoldInto(std::string& out, std::string_view ansi);

// The folded words of a query, split on blanks (at most MaxWords are kept).
constexpr std::size_t MaxWords = 64;
std::vector<std::string> Words(std::string_view ansiQuery);

// The choices of the field box, in its order; the others are card lines.
enum class Field { All, Titre, Realisateur, Annee, Nationalite, Type, Duree, Acteurs, Resume };

// Whether a card matches: every word occurs in the field (in any field for
// All), in one actor's name for Acteurs, and equals the year for Annee.
// `folded` holds Fold() of each line.
bool Matches(const Card::Lines& folded, const std::vector<std::string>& words, Field field);

// The card lines that are not searched word by word: the year is matched
// whole, the actors name by name.
constexpr int kYearLine = 2;
constexpr int kActorLine = 6;
// Searched word by word, but its names (Card::SplitDirectors) counted apart.
constexpr int kDirectorLine = 1;
// The card line of a field (-1 for All).
inline int LineOf(Field field) { return static_cast<int>(field) - 1; }

// The text without the spaces around it.
std::string_view Trim(std::string_view text);

// Calls visit(word) for each run of non-blanks of `text`, in order, until
// visit returns false.
template <class Visit>
void EachWord(std::string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', i);
    if (start == std::string_view::npos) {
      return;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    if (!visit(text.substr(start, end - start))) {
      return;
    }
    i = end;
  }
}

}  // namespace FilmSearch
