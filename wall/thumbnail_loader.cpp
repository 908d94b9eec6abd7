/*
 * Loads poster thumbnails on worker threads and reports them in the loader's own thread. Want()
 * sets the waiting list, a worker takes one request at a time and loads it without holding the
 * lock, and Deliver() queues the result to the event loop, where a signal is emitted. lock_ guards
 * the waiting list, the busy keys, the round number and the stop flag.
 */
#include "wall/thumbnail_loader.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

#include "catalogue/catalogue.h"

ThumbnailLoader::ThumbnailLoader(Thumbnails::Cache cache, Thumbnails::Size size, int threads,
                                 QObject* parent)
    : QObject(parent), cache_(std::move(cache)), size_(size), threadCount_(std::max(1, threads)) {}

ThumbnailLoader::~ThumbnailLoader() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock, so a worker cannot miss it between testing its condition and going to
    // sleep. Loads already under way are finished, and the joins wait for them.
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_all();
  // Joined before the object goes: no worker posts to a dead loader.
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

// Replaces the whole waiting list: requests not yet started and not repeated here are dropped
// without a signal. Keys still busy are skipped, so a card is not loaded twice at once. Threads
// start with the first request that has to wait.
void ThumbnailLoader::Want(std::vector<Request> requests) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    waiting_.clear();
    for (Request& request : requests) {
      if (busy_.count(request.key) == 0) {
        waiting_.push_back(std::move(request));
      }
    }
    if (threads_.empty() && !waiting_.empty()) {
      for (int i = 0; i < threadCount_; ++i) {
        threads_.emplace_back([this] { Work(); });
      }
    }
  }
  wake_.notify_all();
}

void ThumbnailLoader::Forget() {
  const std::lock_guard<std::mutex> hold(lock_);
  waiting_.clear();
  // Loads under way run on, but their round no longer matches: one taken in round 4 and delivered
  // in round 5 ends as Dropped.
  ++round_;
}

bool ThumbnailLoader::Busy(Key key) const {
  const std::lock_guard<std::mutex> hold(lock_);
  return busy_.count(key) != 0;
}

// `image` is set only when the outcome is Thumbnail.
ThumbnailLoader::Outcome ThumbnailLoader::Load(const Thumbnails::Cache& cache,
                                               Thumbnails::Size size, const std::string& card,
                                               QImage& image) {
  const std::string poster = card.empty() ? std::string() : Catalogue::PosterOfCard(card);
  if (poster.empty()) {
    return Outcome::NoPoster;
  }
  Thumbnails::Cache::Result result = cache.Get(poster, size);
  switch (result.state) {
    case Thumbnails::Cache::Result::State::Thumbnail:
      image = std::move(result.image);
      return Outcome::Thumbnail;
    case Thumbnails::Cache::Result::State::Failed:
      return Outcome::Failed;
    default:
      // Gone or unreadable since the listing: shown as a card without one.
      return Outcome::NoPoster;
  }
}

void ThumbnailLoader::Work() {
  for (;;) {
    Request request;
    std::uint64_t round = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) {
        return;
      }
      request = std::move(waiting_.front());
      waiting_.pop_front();
      // Done under the same lock as the removal from waiting_, so Want() and Busy() never find a
      // taken key in neither place.
      busy_.insert(request.key);
      round = round_;
    }
    QImage image;
    Outcome outcome = Outcome::Failed;
    try {
      outcome = Load(cache_, size_, request.card, image);
    } catch (...) {
      // Nothing may leave a worker thread; the tile says it failed.
      image = QImage();
    }
    Deliver(round, request, outcome, std::move(image));
  }
}

void ThumbnailLoader::Deliver(std::uint64_t round, const Request& request, Outcome outcome,
                              QImage image) {
  // Copied because the lambda runs later, when the worker's request may be gone.
  const Key key = request.key;
  const int row = request.row;
  QMetaObject::invokeMethod(
      this,
      [this, round, key, row, outcome, image = std::move(image)] {
        // The signals are emitted after the lock is released: a slot that calls Want() or Busy()
        // would otherwise block on lock_ in its own thread.
        bool current = false;
        {
          const std::lock_guard<std::mutex> hold(lock_);
          busy_.erase(key);
          current = round == round_;
        }
        if (!current) {
          // The key is free again by now, so a listener can ask anew for a card that Want()
          // skipped while its old load was busy.
          emit Dropped();
          return;
        }
        emit Loaded(key, row, outcome, image);
      },
      Qt::QueuedConnection);
}
