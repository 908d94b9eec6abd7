#pragma once

// The entry of each card file a catalogue lists. The files of the last load
// are already held, sorted, by its title index: entry i of the load is the
// i-th name there, found by a binary search, so that 100,000 cards cost no
// map of their own. Only the changes since the load (cards added, removed,
// renamed, retitled) are kept apart, in a small map.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cards/folder/film_dir.h"

namespace Titles {

class FileEntries {
 public:
  using Id = std::uint32_t;

  // Forgets every change: the entry of each of the first `count` names of
  // `loaded` (in listing order, see FilmDir::ListingLess) is its place.
  // `loaded` must outlive this object's use of it, and keep those names as
  // they are (names appended after them do not matter).
  void Reset(const FilmDir::NameList* loaded, std::size_t count);

  // The entry mapped to `file`, dead or alive; -1 when none.
  std::int64_t Find(std::string_view file) const;
  void Set(const std::string& file, Id id);
  void Erase(const std::string& file);

  // Calls `each(file, id)` once for every mapped file, in no set order.
  void ForEach(const std::function<void(std::string_view, Id)>& each) const;

  // How many files the changes since the load hold apart.
  std::size_t Changed() const { return changed_.size(); }

 private:
  // The place of `file` among the loaded names; `count_` when not there.
  std::size_t Loaded(std::string_view file) const;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // A loaded file that lost its entry.
  static constexpr std::int64_t kGone = -1;

  const FilmDir::NameList* loaded_ = nullptr;
  std::size_t count_ = 0;
  // Files whose entry is no longer their place in the load: the new entry,
  // or kGone.
  std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> changed_;
};

}  // namespace Titles
