#include "cards/search/fold.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace FilmSearch {

namespace {

// What each Windows-1252 byte folds to.
const std::array<std::string, 256>& FoldTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int c = 0; c < 256; ++c) {
      t[c] = std::string(1, static_cast<char>(c));
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
      t[c] = std::string(1, static_cast<char>(c + 32));
    }
    // Blanks and the control characters that can sit inside a line.
    for (int c = 0; c < 32; ++c) {
      t[c] = " ";
    }
    t[0xA0] = " ";
    const auto set = [&t](std::initializer_list<int> bytes, const char* to) {
      for (const int b : bytes) {
        t[b] = to;
      }
    };
    set({0x91, 0x92}, "'");
    set({0x83}, "f");
    set({0x8A, 0x9A}, "s");
    set({0x8C, 0x9C}, "oe");
    set({0x8E, 0x9E}, "z");
    set({0x9F, 0xFF, 0xDD, 0xFD}, "y");
    set({0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5}, "a");
    set({0xC6, 0xE6}, "ae");
    set({0xC7, 0xE7}, "c");
    set({0xC8, 0xC9, 0xCA, 0xCB, 0xE8, 0xE9, 0xEA, 0xEB}, "e");
    set({0xCC, 0xCD, 0xCE, 0xCF, 0xEC, 0xED, 0xEE, 0xEF}, "i");
    set({0xD0, 0xF0}, "d");
    set({0xD1, 0xF1}, "n");
    set({0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8}, "o");
    set({0xD9, 0xDA, 0xDB, 0xDC, 0xF9, 0xFA, 0xFB, 0xFC}, "u");
    set({0xDE, 0xFE}, "th");
    set({0xDF}, "ss");
    return t;
  }();
  return table;
}

// Each word in the text, as the user typed it there.
bool AllIn(std::string_view text, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [text](const std::string& w) {
    return text.find(w) != std::string_view::npos;
  });
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

std::string Fold(std::string_view ansi) {
  std::string out;
  FoldInto(out, ansi);
  return out;
}

void FoldInto(std::string& out, std::string_view ansi) {
  const auto& table = FoldTable();
  std::size_t size = 0;
  for (const char c : ansi) {
    size += table[static_cast<unsigned char>(c)].size();
  }
  out.resize(size);
  char* to = out.data();
  for (const char c : ansi) {
    const std::string& folded = table[static_cast<unsigned char>(c)];
    *to++ = folded[0];
    if (folded.size() > 1) {
      *to++ = folded[1];
    }
  }
}

std::vector<std::string> Words(std::string_view ansiQuery) {
  const std::string folded = Fold(ansiQuery);
  std::vector<std::string> words;
  EachWord(folded, [&words](std::string_view word) {
    if (words.size() >= MaxWords) {
      return false;
    }
    // A word typed twice asks nothing more.
    if (std::find(words.begin(), words.end(), word) == words.end()) {
      words.emplace_back(word);
    }
    return true;
  });
  return words;
}

bool Matches(const Card::Lines& folded, const std::vector<std::string>& words, Field field) {
  if (words.empty()) {
    return false;
  }
  const auto inLine = [&folded](int line, const std::string& word) {
    if (line == kYearLine) {
      return Trim(folded[kYearLine]) == word;
    }
    if (line == kActorLine) {
      for (const std::string& name : Card::SplitActors(folded[kActorLine])) {
        if (name.find(word) != std::string::npos) {
          return true;
        }
      }
      return false;
    }
    return folded[line].find(word) != std::string::npos;
  };
  if (field == Field::All) {
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      for (int line = 0; line < Card::LineCount; ++line) {
        if (inLine(line, word)) {
          return true;
        }
      }
      return false;
    });
  }
  const int line = LineOf(field);
  if (line == kActorLine) {
    for (const std::string& name : Card::SplitActors(folded[kActorLine])) {
      if (AllIn(name, words)) {
        return true;
      }
    }
    return false;
  }
  return std::all_of(words.begin(), words.end(),
                     [&](const std::string& word) { return inLine(line, word); });
}

}  // namespace FilmSearch
