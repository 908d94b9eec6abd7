#pragma once

// Titles of a film directory as the last load saw them, with the card file
// of each title (the first in listing order), so that a card is found
// without scanning the whole folder.

#include <string>
#include <unordered_map>
#include <vector>

namespace Titles {

struct Entry {
  std::string title;  // line 1, Windows-1252
  std::string file;   // card file name without folder
};

class TitleIndex {
 public:
  // Lists filmPath, reads line 1 of each card in listing order, appends to
  // `out` and makes the index that of this folder. On a read failure the
  // entries read so far stay in `out` (and in the index) and InOutError
  // propagates.
  void Load(const std::string& filmPath, std::vector<Entry>& out);

  void Clear();
  // Remembers `file` for `title`, keeping whichever of the known card and
  // `file` comes first in listing order.
  void Add(const std::string& title, const std::string& file);
  // Forgets the card of `title`; the next lookup of it scans the folder.
  void Remove(const std::string& title);

  // The file name of the first card (listing order) whose line 1 equals
  // `title` byte for byte, or "" when none. Looks the index up first and
  // verifies by re-reading line 1; falls back to the scan when the card is
  // gone or changed. Titles over 4096 bytes are not indexed: they are
  // found by the scan, which compares each line 1 as it reads it.
  std::string FindFilmByTitle(const std::string& filmPath, const std::string& title) const;

 private:
  std::unordered_map<std::string, std::string> first_;
};

}  // namespace Titles
