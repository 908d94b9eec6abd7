#include "cards/title_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cards/file_io.h"
#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace Titles {

namespace {

// Line 1 of the card at exactly `path` (no case fallback: the listing spelt
// it). Usually one 4 KiB read; longer first lines read on.
bool ReadTitle(const std::string& path, std::string& title, int& err) {
  title.clear();
  // Non-blocking: a FIFO that appeared since the listing must not hang the load.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = errno == ENXIO ? EACCES : errno;  // a socket
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    err = errno;
    close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return false;
  }
  char buffer[4096];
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
    if (got == 0) {
      break;
    }
    size_t end = 0;
    while (end < static_cast<size_t>(got) && buffer[end] != '\r' && buffer[end] != 26) {
      ++end;
    }
    title.append(buffer, end);
    if (end < static_cast<size_t>(got)) {
      break;
    }
  }
  close(fd);
  return true;
}

std::string Scan(const std::string& filmPath, const std::string& title) {
  std::string path = filmPath;
  std::string line;
  for (const auto& name : FilmDir::ListCards(filmPath)) {
    path.resize(filmPath.size());
    path += name;
    int err = 0;
    if (!ReadTitle(path, line, err)) {
      CardIo::Fail(err);
    }
    if (line == title) {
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
    first_.try_emplace(entry.title, name);
    entry.file = std::move(name);
    out.push_back(std::move(entry));
  }
}

void TitleIndex::Clear() { first_.clear(); }

void TitleIndex::Add(const std::string& title, const std::string& file) {
  auto [it, added] = first_.try_emplace(title, file);
  if (!added && FilmDir::ListingLess(file, it->second)) {
    it->second = file;
  }
}

void TitleIndex::Remove(const std::string& title) { first_.erase(title); }

std::string TitleIndex::FindFilmByTitle(const std::string& filmPath,
                                        const std::string& title) const {
  if (const auto it = first_.find(title); it != first_.end()) {
    std::string line;
    int err = 0;
    if (ReadTitle(filmPath + it->second, line, err) && line == title) {
      return it->second;
    }
    // Gone, unreadable or retitled: the scan gives the answer (or the error).
  }
  return Scan(filmPath, title);
}

}  // namespace Titles
