#include "cards/title_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cards/file_io.h"
#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace Titles {

namespace {

// Longer titles are left to the scan, which compares as it reads: the
// index keeps no second copy of a title of megabytes.
constexpr size_t kLongestIndexed = 4096;

// Opens the card at exactly `path` (no case fallback: the listing spelt
// it); -1 with `err` set when it cannot be read as a card.
int OpenCard(const std::string& path, struct stat& st, int& err) {
  // Non-blocking: a FIFO that appeared since the listing must not hang the load.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = errno == ENXIO ? EACCES : errno;  // a socket
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    err = errno;
    close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return -1;
  }
  return fd;
}

// Line 1 of the card at exactly `path`. Usually one 4 KiB read; longer
// first lines read on.
bool ReadTitle(const std::string& path, std::string& title, int& err) {
  title.clear();
  struct stat st {};
  const int fd = OpenCard(path, st, err);
  if (fd < 0) {
    return false;
  }
  char small[4096];
  std::vector<char> large;
  char* buffer = small;
  size_t size = sizeof small;
  for (;;) {
    const ssize_t got = read(fd, buffer, size);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      err = errno;
      close(fd);
      return false;
    }
    if (got == 0) {
      break;
    }
    size_t end = 0;
    while (end < static_cast<size_t>(got) && buffer[end] != '\r' && buffer[end] != 26) {
      ++end;
    }
    if (end == static_cast<size_t>(got) && title.empty()) {
      // A long title: one allocation instead of a copy at every doubling,
      // and large reads.
      title.reserve(static_cast<size_t>(st.st_size));
      large.resize(1 << 20);
    }
    title.append(buffer, end);
    if (!large.empty()) {
      buffer = large.data();
      size = large.size();
    }
    if (end < static_cast<size_t>(got)) {
      break;
    }
  }
  close(fd);
  return true;
}

// Whether line 1 of the card at exactly `path` is `title`, compared as it is
// read: a title of megabytes is neither copied nor read past a difference.
bool TitleIs(const std::string& path, const std::string& title, bool& same, int& err) {
  struct stat st {};
  const int fd = OpenCard(path, st, err);
  if (fd < 0) {
    return false;
  }
  char buffer[65536];
  size_t matched = 0;
  same = false;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      err = errno;
      close(fd);
      return false;
    }
    size_t end = 0;
    while (end < static_cast<size_t>(got) && buffer[end] != '\r' && buffer[end] != 26) {
      ++end;
    }
    if (end > title.size() - matched || std::memcmp(buffer, title.data() + matched, end) != 0) {
      break;  // longer, or different
    }
    matched += end;
    if (got == 0 || end < static_cast<size_t>(got)) {
      same = matched == title.size();
      break;
    }
  }
  close(fd);
  return true;
}

std::string Scan(const std::string& filmPath, const std::string& title) {
  std::string path = filmPath;
  for (const auto& name : FilmDir::ListCards(filmPath)) {
    path.resize(filmPath.size());
    path += name;
    int err = 0;
    bool same = false;
    if (!TitleIs(path, title, same, err)) {
      CardIo::Fail(err);
    }
    if (same) {
      return name;
    }
  }
  return {};
}

}  // namespace

void TitleIndex::Load(const std::string& filmPath, std::vector<Entry>& out) {
  first_.clear();
  auto names = FilmDir::ListCards(filmPath);
  out.reserve(out.size() + names.size());
  first_.reserve(names.size());
  std::string path = filmPath;
  for (auto& name : names) {
    path.resize(filmPath.size());
    path += name;
    Entry entry;
    int err = 0;
    if (!ReadTitle(path, entry.title, err)) {
      CardIo::Fail(err);
    }
    // Listing order: the first card of a title wins.
    if (entry.title.size() <= kLongestIndexed) {
      first_.try_emplace(entry.title, name);
    }
    entry.file = std::move(name);
    out.push_back(std::move(entry));
  }
}

void TitleIndex::Clear() { first_.clear(); }

void TitleIndex::Add(const std::string& title, const std::string& file) {
  if (title.size() > kLongestIndexed) {
    return;
  }
  auto [it, added] = first_.try_emplace(title, file);
  if (!added && FilmDir::ListingLess(file, it->second)) {
    it->second = file;
  }
}

void TitleIndex::Remove(const std::string& title) { first_.erase(title); }

std::string TitleIndex::FindFilmByTitle(const std::string& filmPath,
                                        const std::string& title) const {
  if (const auto it = first_.find(title); it != first_.end()) {
    int err = 0;
    bool same = false;
    if (TitleIs(filmPath + it->second, title, same, err) && same) {
      return it->second;
    }
    // Gone, unreadable or retitled: the scan gives the answer (or the error).
  }
  return Scan(filmPath, title);
}

}  // namespace Titles
