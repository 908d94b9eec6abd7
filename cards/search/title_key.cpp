#include "cards/search/title_key.h"

#include <array>
#include <vector>

#include "cards/search/fold.h"

namespace FilmSearch {

namespace {

// French and English; "l'" is cut as "l" once the apostrophe is a space.
constexpr std::array<std::string_view, 10> kArticles = {"le",  "la",  "les", "l", "un",
                                                        "une", "des", "the", "a", "an"};

bool Separator(unsigned char c) {
  if (c < 0x80) {
    return !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9');
  }
  // The folding leaves no accented letter: what stays above ASCII is
  // punctuation (« », dashes, ...), but for ª, µ and º.
  return c != 0xAA && c != 0xB5 && c != 0xBA;
}

}  // namespace

std::string TitleKey(std::string_view ansiTitle) {
  std::string folded = Fold(ansiTitle);
  for (char& c : folded) {
    if (Separator(static_cast<unsigned char>(c))) {
      c = ' ';
    }
  }
  std::vector<std::string_view> words;
  EachWord(folded, [&words](std::string_view word) {
    words.push_back(word);
    return true;
  });
  std::size_t first = 0;
  if (words.size() > 1) {
    for (const std::string_view article : kArticles) {
      if (words[0] == article) {
        first = 1;
        break;
      }
    }
  }
  std::string key;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (!key.empty()) {
      key += ' ';
    }
    key.append(words[i]);
  }
  return key;
}

namespace {

// Folded words joined by single spaces.
std::string FoldedWords(std::string_view ansi) {
  std::string words;
  EachWord(Fold(ansi), [&words](std::string_view word) {
    words += words.empty() ? "" : " ";
    words.append(word);
    return true;
  });
  return words;
}

}  // namespace

FilmKey MakeFilmKey(std::string_view ansiTitle, std::string_view year,
                    std::string_view ansiDirector) {
  FilmKey key{TitleKey(ansiTitle), std::string(Trim(year)), FoldedWords(ansiDirector)};
  if (key.title.empty()) {
    // Kept apart from every real key, which never starts with a control.
    key.title = "\x01" + FoldedWords(ansiTitle);
  }
  return key;
}

bool IsSameFilm(const FilmKey& a, const FilmKey& b) {
  if (a.title != b.title) {
    return false;
  }
  if (a.year.empty() || b.year.empty()) {
    return a.director == b.director;
  }
  return a.year == b.year;
}

}  // namespace FilmSearch
