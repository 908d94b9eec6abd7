#include "cards/title_index.h"

#include <fcntl.h>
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

#include "cards/file_io.h"
#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace Titles {

namespace {

// Line 1 of the card at exactly `path` (no case fallback: the listing spelt
// it). Usually one 4 KiB read; longer first lines read on.
bool ReadTitle(const std::string& path, std::string& title, int& err) {
  title.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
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
  // the threads mostly wait for the disk, so a few more than the cores help
  // a cold start.
  constexpr std::size_t kBatch = 64;
  constexpr unsigned kMaxThreads = 8;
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

  slots_.reserve(good);
  for (std::size_t i = 0; i < good; ++i) {
    slots_.emplace_back(TitleHash(read[i]), static_cast<std::uint32_t>(i));
  }
  // By hash, then card: the first slot of a hash holds its first card.
  std::sort(slots_.begin(), slots_.end());
  slots_.erase(std::unique(slots_.begin(), slots_.end(),
                           [](const Slot& a, const Slot& b) { return a.first == b.first; }),
               slots_.end());
  slots_.shrink_to_fit();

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
  slots_ = {};
}

const TitleIndex::Slot* TitleIndex::Lookup(std::uint64_t hash) const {
  const auto it =
      std::lower_bound(slots_.begin(), slots_.end(), hash,
                       [](const Slot& slot, std::uint64_t h) { return slot.first < h; });
  return it != slots_.end() && it->first == hash ? &*it : nullptr;
}

void TitleIndex::Add(const std::string& title, const std::string& file) {
  const std::uint64_t hash = TitleHash(title);
  const auto it =
      std::lower_bound(slots_.begin(), slots_.end(), hash,
                       [](const Slot& slot, std::uint64_t h) { return slot.first < h; });
  if (it != slots_.end() && it->first == hash) {
    if (FilmDir::ListingLess(file, files_[it->second])) {
      files_.push_back(file);
      it->second = static_cast<std::uint32_t>(files_.size() - 1);
    }
    return;
  }
  files_.push_back(file);
  slots_.insert(it, Slot{hash, static_cast<std::uint32_t>(files_.size() - 1)});
}

void TitleIndex::Remove(const std::string& title) {
  if (const Slot* slot = Lookup(TitleHash(title))) {
    slots_.erase(slots_.begin() + (slot - slots_.data()));
  }
}

std::string TitleIndex::FindFilmByTitle(const std::string& filmPath,
                                        const std::string& title) const {
  if (const Slot* slot = Lookup(TitleHash(title))) {
    const std::string file(files_[slot->second]);
    std::string line;
    int err = 0;
    if (ReadTitle(filmPath + file, line, err) && line == title) {
      return file;
    }
    // Gone, unreadable or retitled: the scan gives the answer (or the error).
  }
  return Scan(filmPath, title);
}

}  // namespace Titles
