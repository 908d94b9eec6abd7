#pragma once

// Titles of a film directory as the last load saw them, with the card file
// of each title (the first in listing order), so that a card is found
// without scanning the whole folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/folder/film_dir.h"

namespace Titles {

class TitleIndex {
 public:
  // Lists filmPath, reads line 1 of each card and appends the titles to
  // `titles` in listing order (several threads read; the result is the one
  // of reading the cards one after the other), and makes the index that of
  // this folder: Card(i) is the file of the i-th title appended. On a read
  // failure the titles of the cards before the failing one stay in `titles`
  // (and in the index), and the InOutError of that card propagates.
  void Load(const std::string& filmPath, std::vector<std::string>& titles);

  // The card file (without folder) of the i-th title of the last load.
  std::string_view Card(std::size_t i) const { return files_[i]; }
  // Every card file known, the last load's first, in listing order, then
  // those added since (in the order they came). Stays this object's.
  const FilmDir::NameList& Cards() const { return files_; }

  void Clear();
  // Remembers `file` for `title`, keeping whichever of the known card and
  // `file` comes first in listing order.
  void Add(const std::string& title, const std::string& file);
  // Add() for many titles at once, in one merge rather than one insertion
  // each (an import of many cards).
  void AddMany(const std::vector<std::pair<std::string, std::string>>& titleAndFile);
  // Forgets the card of `title`; the next lookup of it scans the folder.
  void Remove(const std::string& title);

  // The file name of the first card (listing order) whose line 1 equals
  // `title` byte for byte, or "" when none. Looks the index up first and
  // verifies by re-reading line 1; falls back to the scan when the card is
  // gone or changed. Titles over 4096 bytes are not indexed: they are
  // found by the scan, which compares each line 1 as it reads it.
  std::string FindFilmByTitle(const std::string& filmPath, const std::string& title) const;

 private:
  // The place of `hash` in hashes_.
  std::size_t Find(std::uint64_t hash) const;

  // The card names, each once. The titles themselves stay with the caller:
  // a lookup only needs their hashes, as it re-reads the card anyway.
  FilmDir::NameList files_;
  // Title hashes, sorted, with the card of each in files_ at the same
  // place: of titles sharing a hash, the card first in listing order (a
  // shared hash costs a scan, never a wrong card).
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> cards_;
};

}  // namespace Titles
