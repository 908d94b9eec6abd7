#include "cards/title_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cards/file_io.h"
#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace Titles {

namespace {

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
    const ssize_t got = CardIo::ReadSome(fd, buffer, size);
    if (got < 0) {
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
    const ssize_t got = CardIo::ReadSome(fd, buffer, sizeof buffer);
    if (got < 0) {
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

std::uint64_t TitleHash(std::string_view title) { return std::hash<std::string_view>{}(title); }

// Reads line 1 of every card of `names` into `titles` (same index) with a
// few threads. Returns how many cards, from the first, were read; when that
// is not all of them, `failure` holds the error of the first card (listing
// order) that could not be read, as reading in order would have met it.
std::size_t ReadTitles(const std::string& filmPath, const FilmDir::NameList& names,
                       std::vector<std::string>& titles, std::exception_ptr& failure) {
  const std::size_t count = names.size();
  titles.resize(count);
  // Cards are small: batches keep the threads' shared counter quiet, and
  // the threads mostly wait for the disk, so many more than the cores help
  // a cold start (100,000 cards on two cores: 32 threads read them in 0.45
  // to 0.5 of one thread's time, 8 threads in 0.55 to 0.6) and cost a warm
  // start nothing.
  constexpr std::size_t kBatch = 64;
  constexpr unsigned kMaxThreads = 32;
  const std::size_t batches = (count + kBatch - 1) / kBatch;
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(kMaxThreads, batches > 1 ? batches : 1));

  std::atomic<std::size_t> nextBatch{0};
  std::atomic<std::size_t> firstFailed{count};
  std::mutex failureLock;
  auto work = [&] {
    std::string path = filmPath;
    for (;;) {
      const std::size_t begin = nextBatch.fetch_add(1, std::memory_order_relaxed) * kBatch;
      // Cards after a failure are not needed.
      if (begin >= count || begin > firstFailed.load(std::memory_order_relaxed)) {
        return;
      }
      const std::size_t end = std::min(count, begin + kBatch);
      for (std::size_t i = begin; i < end; ++i) {
        path.resize(filmPath.size());
        path += names[i];
        std::exception_ptr error;
        try {
          int err = 0;
          if (ReadTitle(path, titles[i], err)) {
            continue;
          }
          CardIo::Fail(err);
        } catch (...) {
          // Taken back to the caller's thread, as the one-by-one read throws.
          error = std::current_exception();
        }
        const std::lock_guard lock(failureLock);
        if (i < firstFailed.load(std::memory_order_relaxed)) {
          firstFailed.store(i, std::memory_order_relaxed);
          failure = error;
        }
        return;
      }
    }
  };
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
      for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(work);
      }
    } catch (const std::system_error&) {
      // No more threads to be had: those started and this one do the work.
    }
    work();
    for (std::thread& thread : pool) {
      thread.join();
    }
  }
  return firstFailed.load();
}

}  // namespace

void TitleIndex::Load(const std::string& filmPath, std::vector<std::string>& titles) {
  Clear();
  files_ = FilmDir::ListCardNames(filmPath);
  std::vector<std::string> read;
  std::exception_ptr failure;
  const std::size_t good = ReadTitles(filmPath, files_, read, failure);
  read.resize(good);

  {
    // By hash, then card: the first of a hash holds its first card.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots;
    slots.reserve(good);
    for (std::size_t i = 0; i < good; ++i) {
      slots.emplace_back(TitleHash(read[i]), static_cast<std::uint32_t>(i));
    }
    std::sort(slots.begin(), slots.end());
    hashes_.reserve(slots.size());
    cards_.reserve(slots.size());
    for (const auto& [hash, card] : slots) {
      if (hashes_.empty() || hashes_.back() != hash) {
        hashes_.push_back(hash);
        cards_.push_back(card);
      }
    }
    hashes_.shrink_to_fit();
    cards_.shrink_to_fit();
  }

  if (titles.empty()) {
    titles = std::move(read);
  } else {
    titles.reserve(titles.size() + read.size());
    std::move(read.begin(), read.end(), std::back_inserter(titles));
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

void TitleIndex::Clear() {
  files_ = {};
  hashes_ = {};
  cards_ = {};
}

std::size_t TitleIndex::Find(std::uint64_t hash) const {
  return static_cast<std::size_t>(std::lower_bound(hashes_.begin(), hashes_.end(), hash) -
                                  hashes_.begin());
}

void TitleIndex::Add(const std::string& title, const std::string& file) {
  const std::uint64_t hash = TitleHash(title);
  const std::size_t at = Find(hash);
  if (at < hashes_.size() && hashes_[at] == hash) {
    if (FilmDir::ListingLess(file, files_[cards_[at]])) {
      files_.push_back(file);
      cards_[at] = static_cast<std::uint32_t>(files_.size() - 1);
    }
    return;
  }
  files_.push_back(file);
  hashes_.insert(hashes_.begin() + static_cast<std::ptrdiff_t>(at), hash);
  cards_.insert(cards_.begin() + static_cast<std::ptrdiff_t>(at),
                static_cast<std::uint32_t>(files_.size() - 1));
}

void TitleIndex::Remove(const std::string& title) {
  const std::uint64_t hash = TitleHash(title);
  const std::size_t at = Find(hash);
  if (at < hashes_.size() && hashes_[at] == hash) {
    hashes_.erase(hashes_.begin() + static_cast<std::ptrdiff_t>(at));
    cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

std::string TitleIndex::FindFilmByTitle(const std::string& filmPath,
                                        const std::string& title) const {
  const std::uint64_t hash = TitleHash(title);
  if (const std::size_t at = Find(hash); at < hashes_.size() && hashes_[at] == hash) {
    const std::string file(files_[cards_[at]]);
    int err = 0;
    bool same = false;
    if (TitleIs(filmPath + file, title, same, err) && same) {
      return file;
    }
    // Gone, unreadable or retitled: the scan gives the answer (or the error).
  }
  return Scan(filmPath, title);
}

}  // namespace Titles
