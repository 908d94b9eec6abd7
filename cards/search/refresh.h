#pragma once

// The pass that brings the search index up to date with the film
// directory, reading new and changed cards on several threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "cards/search/fold.h"
#include "cards/search/index.h"

namespace FilmSearch {

struct Events {
  // Ids of cards read in this pass that match, as they are found.
  std::function<void(std::vector<std::uint32_t>)> found;
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct Outcome {
  bool cancelled = false;
  // A card known before was changed, removed or became unreadable.
  bool knownChanged = false;
  std::size_t read = 0;        // cards (re)read
  std::size_t unreadable = 0;  // cards that could not be read
};

// Brings `index` up to date with the cards of `filmPath` (listing, then a
// look at each card's stamp; new and changed cards are read on `threads`
// threads), reporting the matches among the cards it reads. Never writes.
// Every change of the index happens under `lock`; a cancel keeps what was
// read. Special files are never opened.
Outcome Refresh(Index& index, std::shared_mutex& lock, const std::string& filmPath,
                const std::vector<std::string>& words, Field field, const std::atomic<bool>& cancel,
                const Events& events, unsigned threads);

}  // namespace FilmSearch
