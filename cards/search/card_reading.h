#pragma once

// One card read for the search index, with what tells that it changed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cards/file/card.h"

namespace FilmSearch {

// What is kept of each line of a card: a card line of megabytes is cut
// there, and searched on its beginning only.
constexpr std::size_t MaxIndexedBytes = 4096;

// What tells that a card file changed since it was read.
struct Stamp {
  std::int64_t mtimeNs = 0;
  std::int64_t size = -1;
  std::uint64_t inode = 0;
  bool operator==(const Stamp&) const = default;
};

// cannot be read. Never blocks on a special file. Each line is cut at
// MaxIndexedBytes.
bool ReadCardFile(const std::string& path, Card::Lines& lines, Stamp& stamp);

}  // namespace FilmSearch
