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

std::size_t ThumbnailLoader::Unwritten() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return unwritten_.size();
}

ThumbnailLoader::Outcome ThumbnailLoader::Load(const Thumbnails::Cache& cache,
                                               Thumbnails::Size size, const std::string& card,
                                               QImage& image, Thumbnails::Cache::Unwritten* later) {
  const std::string poster = card.empty() ? std::string() : Catalogue::PosterOfCard(card);
  if (poster.empty()) {
    return Outcome::NoPoster;
  }
  Thumbnails::Cache::Result result = cache.Get(poster, size, later);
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
    Thumbnails::Cache::Unwritten write;
    bool make = false;
    std::uint64_t round = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return stopping_ || !waiting_.empty() || !unwritten_.empty(); });
      // A request first while the tiles wait for it; writes when idle, or
      // when too many are left; on stopping, the writes left and no more.
      make = !stopping_ && !waiting_.empty() &&
             (unwritten_.empty() || unwritten_.size() + making_ < kMaxUnwritten);
      if (make) {
        ++making_;
        request = std::move(waiting_.front());
        waiting_.pop_front();
        busy_.insert(request.key);
        round = round_;
      } else if (!unwritten_.empty()) {
        write = std::move(unwritten_.front());
        unwritten_.pop_front();
      } else if (stopping_) {
        return;
      }
    }
    if (!make) {
      try {
        cache_.Store(write);
      } catch (...) {
        // Nothing may leave a worker thread; the thumbnail is made again.
      }
      continue;
    }
    QImage image;
    Outcome outcome = Outcome::Failed;
    try {
      outcome = Load(cache_, size_, request.card, image, &write);
    } catch (...) {
      // Nothing may leave a worker thread; the tile says it failed.
      image = QImage();
      write = {};
    }
    // Shown first, written after.
    Post({round, request.key, request.row, outcome, std::move(image)});
    {
      const std::lock_guard<std::mutex> hold(lock_);
      --making_;
      if (!write.image.isNull()) {
        unwritten_.push_back(std::move(write));
      }
    }
    wake_.notify_one();
  }
}

void ThumbnailLoader::Post(Answer answer) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    answers_.push_back(std::move(answer));
  }
  // One queued call per answer, without arguments: Qt carries no capture
  // from the worker to this thread.
  QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void ThumbnailLoader::Deliver() {
  Answer answer;
  bool current = false;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (answers_.empty()) {
      return;
    }
    answer = std::move(answers_.front());
    answers_.pop_front();
    busy_.erase(answer.key);
    current = answer.round == round_;
  }
  if (!current) {
    emit Dropped();
    return;
  }
  emit Loaded(answer.key, answer.row, answer.outcome, answer.image);
}
