#include "cards/search/refresh.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "cards/folder/film_dir.h"
#include "cards/search/card_reading.h"

namespace FilmSearch {

Outcome Refresh(Index& index, std::shared_mutex& lock, const std::string& filmPath,
                const std::vector<std::string>& words, Field field, const std::atomic<bool>& cancel,
                const Events& events, unsigned threads) {
  Outcome outcome;
  const std::vector<std::string> names = FilmDir::ListCards(filmPath);
  std::atomic<bool> knownChanged = false;
  {
    std::unique_lock write(lock);
    if (index.folder != filmPath) {
      index.Clear();
      index.folder = filmPath;
    }
    if (index.Size() > 0) {
      const std::unordered_set<std::string_view> listed(names.begin(), names.end());
      for (const std::string& file : index.Files()) {
        if (listed.count(file) == 0) {
          index.Remove(file);
          knownChanged = true;
        }
      }
    }
  }

  constexpr std::size_t kChunk = 64;
  const std::size_t total = names.size();
  std::atomic<std::size_t> next = 0, done = 0, read = 0, unreadable = 0;
  std::mutex reportOrder;  // progress never goes back
  std::size_t reported = 0;

  const auto work = [&] {
    struct Item {
      const std::string* file;
      bool ok;
      bool match;
      Card::Lines lines, folded;
      Stamp stamp;
    };
    // Kept from chunk to chunk, so that their strings' memory is reused.
    std::vector<Item> items(kChunk);
    std::size_t used = 0;
    std::string path;
    while (!cancel.load(std::memory_order_relaxed)) {
      const std::size_t begin = next.fetch_add(kChunk);
      if (begin >= total) {
        break;
      }
      const std::size_t end = std::min(begin + kChunk, total);
      used = 0;
      // One look at the index for the whole chunk, so that readers do not
      // wait on each other card by card.
      std::vector<std::int64_t> knownIds(end - begin, -1);
      std::vector<Stamp> knownStamps(end - begin);
      {
        std::shared_lock look(lock);
        if (index.Size() > 0) {
          for (std::size_t i = begin; i < end; ++i) {
            knownIds[i - begin] = index.Find(names[i]);
            if (knownIds[i - begin] >= 0) {
              knownStamps[i - begin] =
                  index.StampOf(static_cast<std::uint32_t>(knownIds[i - begin]));
            }
          }
        }
      }
      for (std::size_t i = begin; i < end && !cancel.load(std::memory_order_relaxed); ++i) {
        const std::string& file = names[i];
        path.assign(filmPath).append(file);
        const bool known = knownIds[i - begin] >= 0;
        // A card known already is read again only when its stamp moved; an
        // unknown one is read at once, with no look before.
        struct stat st {};
        if (known && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            knownStamps[i - begin] ==
                Stamp{std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                      st.st_size, st.st_ino}) {
          continue;
        }
        Item& item = items[used];
        item.file = &file;
        item.match = false;
        item.ok = ReadCardFile(path, item.lines, item.stamp);
        if (item.ok) {
          for (int line = 0; line < Card::LineCount; ++line) {
            FoldInto(item.folded[line], item.lines[line]);
          }
          item.match = Matches(item.folded, words, field);
          ++read;
        } else {
          ++unreadable;
        }
        if (known) {
          knownChanged = true;
        }
        if (item.ok || known) {
          ++used;
        }
      }
      std::vector<std::uint32_t> matched;
      if (used > 0) {
        std::unique_lock write(lock);
        for (std::size_t i = 0; i < used; ++i) {
          const Item& item = items[i];
          if (!item.ok) {
            index.Remove(*item.file);
            continue;
          }
          const std::uint32_t id = index.Put(*item.file, item.lines, item.folded, item.stamp);
          if (item.match) {
            matched.push_back(id);
          }
        }
      }
      const std::size_t finished = done += end - begin;
      if (!matched.empty() && events.found) {
        events.found(std::move(matched));
      }
      if (events.progress) {
        std::lock_guard order(reportOrder);
        reported = std::max(reported, std::min(finished, total));
        events.progress(reported, total);
      }
    }
  };

  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < std::max(1u, threads); ++t) {
    helpers.emplace_back(work);
  }
  work();
  for (std::thread& helper : helpers) {
    helper.join();
  }
  outcome.cancelled = cancel.load();
  outcome.knownChanged = knownChanged;
  outcome.read = read;
  outcome.unreadable = unreadable;
  if (outcome.read > 0 && !outcome.cancelled) {
    std::unique_lock write(lock);
    index.Compact();
  }
  return outcome;
}

}  // namespace FilmSearch
