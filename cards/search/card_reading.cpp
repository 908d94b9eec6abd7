#include "cards/search/card_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "cards/file/card_lines.h"
#include "cards/file/file_io.h"

namespace FilmSearch {

bool ReadCardFile(const std::string& path, Card::Lines& lines, Stamp& stamp) {
  for (std::string& line : lines) {
    line.clear();
  }
  struct stat st {};
  int err = 0;
  const CardIo::Fd fd(CardIo::OpenRegularFile(path, st, err));
  if (fd.get() < 0) {
    return false;
  }
  // Streamed, keeping at most MaxIndexedBytes of each line, so that a huge
  // card costs neither its size in memory nor a copy.
  CardLines::Splitter splitter(Card::LineCount - 1);
  const auto keep = CardLines::KeepLines(lines, MaxIndexedBytes);
  std::int64_t total = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = CardIo::ReadSome(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      return false;
    }
    if (got == 0 || !splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), keep)) {
      break;
    }
    total += got;
    // The size the stamp records is read: a card written meanwhile has a
    // new stamp and is read again at the next search.
    if (total >= st.st_size && got < static_cast<ssize_t>(sizeof buffer)) {
      break;
    }
  }
  stamp.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.size = st.st_size;
  stamp.inode = st.st_ino;
  return true;
}

}  // namespace FilmSearch
