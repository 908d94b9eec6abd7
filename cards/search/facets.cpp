#include "cards/search/facets.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>

#include "cards/file/card.h"
#include "cards/folder/film_dir.h"
#include "cards/search/title_key.h"

namespace FilmSearch {

namespace {

// The key into `out`, whose memory is reused: the folding, blanks made single.
void KeyInto(std::string& out, std::string& folded, std::string_view ansi) {
  FoldInto(folded, ansi);
  out.clear();
  EachWord(folded, [&out](std::string_view word) {
    if (!out.empty()) {
      out += ' ';
    }
    out.append(word);
    return true;
  });
}

// Values by the token list of their folded words, in the order of those
// words. A value is spelt as most of its cards spell it; between as many,
// as the first card in listing order.
class Grouping {
 public:
  explicit Grouping(const Index& index) : index_(index) {}

  void Add(std::string_view tokens, std::string_view ansi, std::uint32_t id) {
    auto [place, added] = where_.try_emplace(tokens, values_.size());
    if (added) {
      values_.emplace_back();
      spellings_.emplace_back();
      keys_.push_back(tokens);
    }
    const std::size_t value = place->second;
    std::vector<std::uint32_t>& ids = values_[value].ids;
    if (ids.empty() || ids.back() != id) {
      ids.push_back(id);
    }
    const std::string_view text = Trim(ansi);
    const std::string_view file = index_.Show(id).file;
    for (Spelling& spelling : spellings_[value]) {
      if (spelling.text == text) {
        ++spelling.count;
        if (FilmDir::ListingLess(file, spelling.file)) {
          spelling.file = file;
        }
        return;
      }
    }
    spellings_[value].push_back({text, 1, file});
  }

  void Reserve(std::size_t values) {
    where_.reserve(values);
    values_.reserve(values);
    spellings_.reserve(values);
    keys_.reserve(values);
  }

  std::vector<FacetValue> Take() {
    std::vector<std::string> words(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
      words[i] = index_.TokensText(keys_[i]);
    }
    std::vector<std::size_t> order(values_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&words](std::size_t a, std::size_t b) { return words[a] < words[b]; });
    std::vector<FacetValue> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) {
      const Spelling* best = &spellings_[i].front();
      for (const Spelling& spelling : spellings_[i]) {
        if (spelling.count > best->count ||
            (spelling.count == best->count && FilmDir::ListingLess(spelling.file, best->file))) {
          best = &spelling;
        }
      }
      values_[i].label = std::string(best->text);
      sorted.push_back(std::move(values_[i]));
    }
    return sorted;
  }

 private:
  struct Spelling {
    std::string_view text;  // in the index's arena, or the caller's
    std::size_t count = 0;
    std::string_view file;  // of its card first in listing order
  };
  const Index& index_;
  // Token lists are views into the index's arena, read under its lock.
  std::unordered_map<std::string_view, std::size_t> where_;
  std::vector<FacetValue> values_;
  std::vector<std::vector<Spelling>> spellings_;
  std::vector<std::string_view> keys_;
};

// Calls visit(name) for each actor of a card line, as Card::SplitActors
// splits it, without copying.
template <class Visit>
void EachActor(std::string_view line, Visit visit) {
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ';') {
      visit(line.substr(start, i - start));
      start = i + 1;
      // The character after a ";" joins the next name untested.
      i += 2;
    } else {
      ++i;
    }
  }
  visit(start < line.size() ? line.substr(start, 256) : std::string_view());
}

// A year of one to four digits; -1 otherwise.
int YearOf(std::string_view year) {
  if (year.empty() || year.size() > 4) {
    return -1;
  }
  int value = 0;
  for (const char c : year) {
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

std::vector<FacetValue> Years(const Index& index) {
  std::map<int, std::map<int, FacetValue>> decades;
  Grouping others(index);  // no value, or not a number
  for (std::uint32_t id = 0; id < index.IdEnd(); ++id) {
    if (!index.Alive(id)) {
      continue;
    }
    const std::string_view text = Trim(index.Show(id).year);
    const int year = YearOf(text);
    if (year < 0) {
      others.Add(index.LineTokens(id, kYearLine), text, id);
      continue;
    }
    FacetValue& value = decades[year / 10 * 10][year];
    if (value.ids.empty()) {
      value.label = std::to_string(year);
    }
    value.ids.push_back(id);
  }
  std::vector<FacetValue> values = others.Take();
  // The cards without a year first, then the decades, then the other texts.
  const auto firstText = std::find_if(values.begin(), values.end(),
                                      [](const FacetValue& v) { return !v.label.empty(); });
  std::vector<FacetValue> byDecade;
  for (auto& [decade, years] : decades) {
    FacetValue group;
    group.label = std::to_string(decade);
    group.decade = decade;
    for (auto& [year, value] : years) {
      group.ids.insert(group.ids.end(), value.ids.begin(), value.ids.end());
      group.children.push_back(std::move(value));
    }
    std::sort(group.ids.begin(), group.ids.end());
    byDecade.push_back(std::move(group));
  }
  values.insert(firstText, std::make_move_iterator(byDecade.begin()),
                std::make_move_iterator(byDecade.end()));
  return values;
}

// Merges the sets of equal cards (union-find by index id).
class Sets {
 public:
  explicit Sets(std::size_t size) : parent_(size) {
    std::iota(parent_.begin(), parent_.end(), std::uint32_t{0});
  }
  std::uint32_t Root(std::uint32_t id) {
    while (parent_[id] != id) {
      parent_[id] = parent_[parent_[id]];
      id = parent_[id];
    }
    return id;
  }
  void Join(std::uint32_t a, std::uint32_t b) {
    a = Root(a);
    b = Root(b);
    if (a != b) {
      parent_[std::max(a, b)] = std::min(a, b);
    }
  }

 private:
  std::vector<std::uint32_t> parent_;
};

}  // namespace

std::string ValueKey(std::string_view ansi) {
  std::string key, folded;
  KeyInto(key, folded, ansi);
  return key;
}

std::vector<FacetValue> Facets(const Index& index, Facet facet) {
  if (facet == Facet::Annee) {
    return Years(index);
  }
  Grouping grouping(index);
  // About as many values as cards for the actors, far fewer for the others.
  grouping.Reserve(facet == Facet::Acteur ? index.Size() : index.Size() / 8);
  std::vector<std::string_view> lists;
  for (std::uint32_t id = 0; id < index.IdEnd(); ++id) {
    if (!index.Alive(id)) {
      continue;
    }
    switch (facet) {
      case Facet::Realisateur:
        grouping.Add(index.LineTokens(id, 1), index.Show(id).director, id);
        break;
      case Facet::Type:
        grouping.Add(index.LineTokens(id, 4), index.DetailsOf(id).type, id);
        break;
      case Facet::Nationalite:
        grouping.Add(index.LineTokens(id, 3), index.DetailsOf(id).nationality, id);
        break;
      case Facet::Acteur: {
        // One token list per name, token 0 (one zero byte, which no other
        // token's code holds) between two.
        const std::string_view tokens = index.LineTokens(id, kActorLine);
        lists.clear();
        std::size_t start = 0;
        for (std::size_t at = tokens.find('\0'); at != std::string_view::npos;
             at = tokens.find('\0', start)) {
          lists.push_back(tokens.substr(start, at - start));
          start = at + 1;
        }
        lists.push_back(tokens.substr(start));
        std::size_t n = 0;
        EachActor(index.DetailsOf(id).actors, [&](std::string_view name) {
          // The names as the folded line was split; a name beyond them
          // (a split that folding changed) is left out.
          if (n < lists.size()) {
            grouping.Add(lists[n], name, id);
          }
          ++n;
        });
        break;
      }
      case Facet::Annee:
        break;
    }
  }
  return grouping.Take();
}

std::vector<std::vector<std::uint32_t>> Duplicates(const Index& index) {
  Sets sets(index.IdEnd());
  std::vector<std::string> titleKeys(index.IdEnd());
  std::unordered_map<std::string, std::uint32_t> firstOf;
  std::string key;
  std::vector<std::uint32_t> grouped;
  for (std::uint32_t id = 0; id < index.IdEnd(); ++id) {
    if (!index.Alive(id)) {
      continue;
    }
    const Shown shown = index.Show(id);
    titleKeys[id] = TitleKey(shown.title);
    if (titleKeys[id].empty()) {
      continue;
    }
    grouped.push_back(id);
    // Two keys, told apart by a byte no folded text holds.
    key = titleKeys[id];
    key += '\1';
    key.append(Trim(shown.year));
    if (auto [place, added] = firstOf.try_emplace(key, id); !added) {
      sets.Join(place->second, id);
    }
    // The director's folded words as the index keeps them.
    const std::string_view director = index.LineTokens(id, 1);
    if (!director.empty()) {
      key = titleKeys[id];
      key += '\2';
      key.append(director);
      if (auto [place, added] = firstOf.try_emplace(key, id); !added) {
        sets.Join(place->second, id);
      }
    }
  }
  std::unordered_map<std::uint32_t, std::size_t> groupOf;
  std::vector<std::vector<std::uint32_t>> groups;
  for (const std::uint32_t id : grouped) {
    const std::uint32_t root = sets.Root(id);
    auto [place, added] = groupOf.try_emplace(root, groups.size());
    if (added) {
      groups.emplace_back();
    }
    groups[place->second].push_back(id);
  }
  std::erase_if(groups, [](const std::vector<std::uint32_t>& group) { return group.size() < 2; });
  for (auto& group : groups) {
    std::sort(group.begin(), group.end(), [&index](std::uint32_t a, std::uint32_t b) {
      return FilmDir::ListingLess(index.Show(a).file, index.Show(b).file);
    });
  }
  std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    const std::string& ka = titleKeys[a.front()];
    const std::string& kb = titleKeys[b.front()];
    if (ka != kb) {
      return ka < kb;
    }
    return FilmDir::ListingLess(index.Show(a.front()).file, index.Show(b.front()).file);
  });
  return groups;
}

std::vector<std::uint32_t> SameFilm(const Index& index, std::string_view ansiTitle,
                                    std::string_view year) {
  std::vector<std::uint32_t> ids;
  const std::string wanted = TitleKey(ansiTitle);
  if (wanted.empty()) {
    return ids;
  }
  const std::string_view wantedYear = Trim(year);
  for (std::uint32_t id = 0; id < index.IdEnd(); ++id) {
    if (index.Alive(id)) {
      const Shown shown = index.Show(id);
      if (Trim(shown.year) == wantedYear && TitleKey(shown.title) == wanted) {
        ids.push_back(id);
      }
    }
  }
  return ids;
}

int Minutes(std::string_view duration) {
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < duration.size() && (duration[i] == ' ' || duration[i] == '\t')) {
      ++i;
    }
  };
  const auto number = [&]() -> int {
    int value = -1;
    while (i < duration.size() && duration[i] >= '0' && duration[i] <= '9' && value < 100000) {
      value = std::max(value, 0) * 10 + (duration[i] - '0');
      ++i;
    }
    return value;
  };
  blanks();
  const int first = number();
  if (first < 0) {
    return -1;
  }
  blanks();
  if (i < duration.size() && (duration[i] == 'h' || duration[i] == 'H')) {
    ++i;
    blanks();
    const int rest = number();
    return first * 60 + std::max(rest, 0);
  }
  return first;
}

std::vector<FacetValue> MostFrequent(std::vector<FacetValue> values, std::size_t top) {
  std::erase_if(values, [](const FacetValue& v) { return v.label.empty(); });
  // Stable: equal counts stay in the order of their spelling.
  std::stable_sort(values.begin(), values.end(), [](const FacetValue& a, const FacetValue& b) {
    return a.ids.size() > b.ids.size();
  });
  if (values.size() > top) {
    values.resize(top);
  }
  return values;
}

Figures Statistics(const Index& index, std::size_t top) {
  Figures figures;
  figures.films = index.Size();
  figures.decades = Facets(index, Facet::Annee);
  figures.types = Facets(index, Facet::Type);
  figures.nationalities = Facets(index, Facet::Nationalite);
  figures.directors = MostFrequent(Facets(index, Facet::Realisateur), top);
  figures.actors = MostFrequent(Facets(index, Facet::Acteur), top);
  for (std::uint32_t id = 0; id < index.IdEnd(); ++id) {
    if (index.Alive(id)) {
      const int minutes = Minutes(index.DetailsOf(id).duration);
      if (minutes >= 0) {
        figures.minutes += minutes;
        ++figures.withMinutes;
      }
    }
  }
  return figures;
}

}  // namespace FilmSearch
