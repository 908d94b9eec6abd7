#pragma once

// Outside text made storable in a card: every character Windows-1252 lacks
// becomes its closest storable letter (ł -> l, ő -> o, ş -> s, and what
// Unicode's decompositions give: Ａ -> A, the Kelvin sign -> K), and what has
// no storable form is reported, never written as "?". Every path that
// brings outside text in goes through this one rule.

#include <string>
#include <string_view>
#include <vector>

namespace Ansi {

struct Replacement {
  char32_t from = 0;
  char32_t to = 0;  // 0: a combining mark dropped from the letter before it
  bool operator==(const Replacement&) const = default;
};

struct Storable {
  std::string bytes;                  // Windows-1252, complete only when ok()
  std::vector<Replacement> replaced;  // in text order, each character once per place
  std::vector<char32_t> unstorable;   // characters with no storable form
  bool validUtf8 = true;
  bool ok() const { return validUtf8 && unstorable.empty(); }
};

// The storable form of a single character: itself when the code page holds
// it, else its closest letter (from the table, else from its compatibility
// decomposition when that is one storable character, or one storable
// letter or digit with marks), else 0.
char32_t StorableLetter(char32_t codePoint);

Storable ToStorable(std::u32string_view text);
// Malformed UTF-8 gives validUtf8 = false.
Storable ToStorable(std::string_view utf8);

// ToStorable where the characters with no storable form are dropped from
// the text instead of spoiling all of it: a bracket pair (or guillemets,
// curly quotes) left with nothing inside goes too, and so does the space
// the gap would double. `unstorable` lists what was dropped, and `bytes`
// holds the rest, empty only when nothing storable remains (ok() still
// says whether the text came whole).
Storable ToStorableDropping(std::u32string_view text);

// "U+0142 ł" for a message.
std::string Describe(char32_t codePoint);

}  // namespace Ansi
