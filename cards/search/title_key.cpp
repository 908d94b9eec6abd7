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

// Where "(1979)" at the end of a title begins, blanks around it and inside
// the parentheses aside; npos when it does not end with one, or is nothing else.
std::size_t YearAt(std::string_view title, std::string_view* year) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t end = title.size();
  while (end > 0 && blank(title[end - 1])) {
    --end;
  }
  if (end == 0 || title[end - 1] != ')') {
    return std::string_view::npos;
  }
  std::size_t at = end - 1;
  while (at > 0 && blank(title[at - 1])) {
    --at;
  }
  const std::size_t digitsEnd = at;
  while (at > 0 && title[at - 1] >= '0' && title[at - 1] <= '9') {
    --at;
  }
  if (digitsEnd - at != 4) {
    return std::string_view::npos;
  }
  const std::size_t digits = at;
  while (at > 0 && blank(title[at - 1])) {
    --at;
  }
  if (at == 0 || title[at - 1] != '(') {
    return std::string_view::npos;
  }
  --at;
  if (title.substr(0, at).find_first_not_of(" \t") == std::string_view::npos) {
    return std::string_view::npos;  // "(1979)" alone is the title
  }
  if (year != nullptr) {
    *year = title.substr(digits, 4);
  }
  return at;
}

}  // namespace

std::string_view TitleYear(std::string_view ansiTitle) {
  std::string_view year;
  YearAt(ansiTitle, &year);
  return year;
}

std::string_view FilmYear(std::string_view ansiTitle, std::string_view yearLine) {
  const std::string_view year = Trim(yearLine);
  return year.empty() ? TitleYear(ansiTitle) : year;
}

std::string TitleKey(std::string_view ansiTitle) {
  if (const std::size_t year = YearAt(ansiTitle, nullptr); year != std::string_view::npos) {
    ansiTitle = ansiTitle.substr(0, year);
  }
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
  FilmKey key{TitleKey(ansiTitle), std::string(FilmYear(ansiTitle, year)),
              FoldedWords(ansiDirector)};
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
