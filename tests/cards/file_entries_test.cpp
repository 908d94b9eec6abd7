/*
 * Checks a map from card file names to ids that is built as a sorted list of loaded names, where a
 * name's position is its id, with later changes kept apart from it. Tests sort a list, hand it to
 * Reset with the number of names that count, apply Set and Erase, then read the result back by
 * single lookups and by a full walk. Hand-written cases also check how many changes are held. The
 * last test compares long random runs with an ordinary std::map.
 */
#include "cards/folder/file_entries.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "cards/folder/film_dir.h"

namespace {

using Map = std::map<std::string, Titles::FileEntries::Id>;

FilmDir::NameList Listing(const std::vector<std::string>& names) {
  FilmDir::NameList list;
  for (const std::string& name : names) {
    list.push_back(name);
  }
  // Sorting has to come before Reset, because the ids the tests expect are positions in the sorted
  // list, not in the order given.
  list.SortForListing();
  return list;
}

// Collects the full walk into a map. Since a map would silently hide a repeated name, each
// insertion is checked, which catches a loaded file reported again beside its changed entry.
Map Mapped(const Titles::FileEntries& entries) {
  Map got;
  entries.ForEach([&got](std::string_view file, Titles::FileEntries::Id id) {
    EXPECT_TRUE(got.emplace(std::string(file), id).second) << "twice: " << file;
  });
  return got;
}

// The load: a.film, B.film, b.film, c.FILM at 0 to 3 (names equal but for
// case are two cards).
const std::vector<std::string> kLoaded = {"c.FILM", "b.film", "a.film", "B.film"};

struct Step {
  // An Erase step leaves out the id, which then stays 0 and is not read.
  enum { Set, Erase } what;
  std::string file;
  Titles::FileEntries::Id id = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  Map expected;
  std::size_t changed;  // what is kept apart from the load
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FileEntriesTest : public testing::TestWithParam<Case> {};

TEST_P(FileEntriesTest, ChangesOverTheLoad) {
  // Reset takes the list by pointer, so the list is declared before the entries and outlives them.
  const FilmDir::NameList loaded = Listing(kLoaded);
  Titles::FileEntries entries;
  entries.Reset(&loaded, loaded.size());
  for (const Step& step : GetParam().steps) {
    if (step.what == Step::Set) {
      entries.Set(step.file, step.id);
    } else {
      entries.Erase(step.file);
    }
  }
  EXPECT_EQ(Mapped(entries), GetParam().expected);
  // The probes include names that differ only in case, a name cut short, and names that sort
  // before the first and after the last loaded one, where a search in a sorted list is easiest to
  // get wrong.
  for (const char* file : {"a.film", "A.film", "B.film", "b.film", "b.fil", "c.FILM", "c.film",
                           "z.film", "", "0.film", "zz.film"}) {
    const auto found = GetParam().expected.find(file);
    EXPECT_EQ(entries.Find(file),
              found == GetParam().expected.end() ? -1 : std::int64_t{found->second})
        << file;
  }
  EXPECT_EQ(entries.Changed(), GetParam().changed);
}

const Map kLoadMap = {{"a.film", 0}, {"B.film", 1}, {"b.film", 2}, {"c.FILM", 3}};

// Works on its own copy, so kLoadMap stays intact for the other cases. A negative id removes the
// file.
Map With(Map map, const std::vector<std::pair<std::string, int>>& changes) {
  for (const auto& [file, id] : changes) {
    if (id < 0) {
      map.erase(file);
    } else {
      map[file] = static_cast<Titles::FileEntries::Id>(id);
    }
  }
  return map;
}

// A change counts once per file, and only while it differs from the load. Erasing z.film after
// adding it returns the count to 0, but erasing b.film and setting it to 4 leaves 1, as its loaded
// id was 2. A rename that alters only case counts 2: one name gone, one new.
INSTANTIATE_TEST_SUITE_P(
    Steps, FileEntriesTest,
    testing::Values(
        Case{"Loaded", {}, kLoadMap, 0},
        Case{"NewFile", {{Step::Set, "z.film", 4}}, With(kLoadMap, {{"z.film", 4}}), 1},
        Case{"NewFileThenErased", {{Step::Set, "z.film", 4}, {Step::Erase, "z.film"}}, kLoadMap, 0},
        Case{"LoadedErased", {{Step::Erase, "b.film"}}, With(kLoadMap, {{"b.film", -1}}), 1},
        Case{"LoadedErasedThenBack",
             {{Step::Erase, "b.film"}, {Step::Set, "b.film", 4}},
             With(kLoadMap, {{"b.film", 4}}),
             1},
        Case{"LoadedErasedTwice",
             {{Step::Erase, "a.film"}, {Step::Erase, "a.film"}},
             With(kLoadMap, {{"a.film", -1}}),
             1},
        Case{"LoadedRetitled", {{Step::Set, "c.FILM", 4}}, With(kLoadMap, {{"c.FILM", 4}}), 1},
        // Another program renamed a.film to A.film: the other spelling is
        // another file.
        Case{"RenamedOtherCase",
             {{Step::Erase, "a.film"}, {Step::Set, "A.film", 4}},
             With(kLoadMap, {{"a.film", -1}, {"A.film", 4}}),
             2},
        Case{"UnknownErased", {{Step::Erase, "q.film"}}, kLoadMap, 0},
        Case{"EveryLoadedErased",
             {{Step::Erase, "a.film"},
              {Step::Erase, "B.film"},
              {Step::Erase, "b.film"},
              {Step::Erase, "c.FILM"}},
             {},
             4}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Names appended to the list after the load's (cards added since, as the
// title index keeps them) are not entries of the load; a failed load counts
// only the cards read before the failure.
TEST(FileEntries, OnlyTheLoadedCountIsMapped) {
  FilmDir::NameList loaded = Listing(kLoaded);
  Titles::FileEntries entries;
  entries.Reset(&loaded, 2);
  loaded.push_back("d.film");
  EXPECT_EQ(Mapped(entries), (Map{{"a.film", 0}, {"B.film", 1}}));
  EXPECT_EQ(entries.Find("b.film"), -1);
  EXPECT_EQ(entries.Find("d.film"), -1);
  // c.FILM is in the list but past the two names that count, so erasing it leaves nothing to
  // record.
  entries.Erase("c.FILM");
  EXPECT_EQ(entries.Changed(), 0U);

  // Without a list the count of 5 is ignored and the map is empty.
  entries.Reset(nullptr, 5);
  EXPECT_EQ(Mapped(entries), Map{});
  EXPECT_EQ(entries.Find("a.film"), -1);
}

// A new load forgets every change of the last one.
TEST(FileEntries, ResetForgetsTheChanges) {
  const FilmDir::NameList first = Listing(kLoaded);
  const FilmDir::NameList second = Listing({"x.film", "a.film"});
  Titles::FileEntries entries;
  entries.Reset(&first, first.size());
  entries.Erase("a.film");
  entries.Set("z.film", 9);
  entries.Reset(&second, second.size());
  EXPECT_EQ(entries.Changed(), 0U);
  // a.film is back despite its earlier erasure, with its position in the second list, and z.film
  // is gone.
  EXPECT_EQ(Mapped(entries), (Map{{"a.film", 0}, {"x.film", 1}}));
}

// Any run of changes maps as a plain map of every file would.
TEST(FileEntries, MapsAsAPlainMapThroughRandomChanges) {
  std::vector<std::string> pool;
  for (const char* stem : {"a", "A", "b", "ab", "a b", "\xe9t\xe9", "_x", "Z", "z", "10", "9"}) {
    for (const char* ending : {".film", ".FILM", ".Film"}) {
      pool.push_back(std::string(stem) + ending);
    }
  }
  // A fixed seed, used with plain remainders instead of library distributions, gives the same run
  // everywhere, so a reported round and step can be reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> names;
    for (const std::string& name : pool) {
      // About half the pool is loaded, which leaves the rest to arrive later as new files.
      if (random() % 2 == 0) {
        names.push_back(name);
      }
    }
    const FilmDir::NameList loaded = Listing(names);
    Titles::FileEntries entries;
    entries.Reset(&loaded, loaded.size());
    Map expected;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      expected[std::string(loaded[i])] = static_cast<Titles::FileEntries::Id>(i);
    }
    // New ids start after the loaded positions and are not reused within a round, so a lookup that
    // returns an outdated id cannot match by chance.
    auto next = static_cast<Titles::FileEntries::Id>(loaded.size());
    for (int step = 0; step < 200; ++step) {
      const std::string& file = pool[random() % pool.size()];
      if (random() % 2 == 0) {
        entries.Set(file, next);
        expected[file] = next++;
      } else {
        entries.Erase(file);
        expected.erase(file);
      }
      // All 33 names are looked up after each step, not just the changed one, to catch a change
      // that disturbs its neighbours.
      for (const std::string& probe : pool) {
        const auto found = expected.find(probe);
        ASSERT_EQ(entries.Find(probe), found == expected.end() ? -1 : std::int64_t{found->second})
            << "round " << round << ", step " << step << ": " << probe;
      }
      ASSERT_EQ(Mapped(entries), expected) << "round " << round << ", step " << step;
    }
  }
}

}  // namespace
