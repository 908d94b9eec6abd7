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

}  // namespace FilmSearch
