#pragma once

// Thumbnails made on worker threads, in the order asked: the wall asks for
// the tiles on screen first, then those around them, and asks again as it
// scrolls, dropping what was not started yet. A thumbnail made is handed
// over as soon as it is decoded; its PNG is written to the cache after, when
// nothing waits (or when too many are left to write).

#include <QImage>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "wall/thumbnail_cache.h"

class ThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  using Key = std::uint32_t;

  struct Request {
    Key key = 0;
    int row = 0;       // handed back with the answer
    std::string card;  // the card's path: its poster is looked up on the worker
  };

  enum class Outcome { Thumbnail, NoPoster, Failed };

  // `threads` workers at most, started on the first request. The workers
  // write what is left to write before the loader goes.
  ThumbnailLoader(Thumbnails::Cache cache, Thumbnails::Size size, int threads,
                  QObject* parent = nullptr);
  ~ThumbnailLoader() override;

  // Replaces what waits with `requests`, first to be made first; requests
  // being made already are not repeated.
  void Want(std::vector<Request> requests);
  // Drops what waits, and the answers to everything asked so far.
  void Forget();
  bool Busy(Key key) const;
  Thumbnails::Size Size() const { return size_; }

  // Thumbnails made and not yet written to the cache.
  std::size_t Unwritten() const;

  // What one request gives: the card's poster, or the card's poster's
  // absence, or its failure. Runs on the calling thread. With `later`, a
  // thumbnail made is left there to be written (Thumbnails::Cache::Store).
  static Outcome Load(const Thumbnails::Cache& cache, Thumbnails::Size size,
                      const std::string& card, QImage& image,
                      Thumbnails::Cache::Unwritten* later = nullptr);

  // At most this many thumbnails wait to be written: there, a worker writes
  // one before it makes the next (a large one holds 256 KB).
  static constexpr std::size_t kMaxUnwritten = 64;

 signals:
  // On the loader's thread (queued), for a request of the current round.
  void Loaded(ThumbnailLoader::Key key, int row, ThumbnailLoader::Outcome outcome, QImage image);
  // An answer of an older round was dropped: its tile may be asked again.
  void Dropped();

 private:
  struct Answer {
    std::uint64_t round = 0;
    Key key = 0;
    int row = 0;
    Outcome outcome = Outcome::Failed;
    QImage image;
  };

  void Work();
  // Leaves the answer in `answers_` and wakes the loader's thread, which
  // takes it in Deliver(): nothing a worker made is handed over inside Qt,
  // where ThreadSanitizer cannot see the hand-over.
  void Post(Answer answer);
  // On the loader's thread: the oldest answer left, emitted or dropped.
  Q_INVOKABLE void Deliver();

  const Thumbnails::Cache cache_;
  const Thumbnails::Size size_;
  const int threadCount_;
  std::vector<std::thread> threads_;

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Request> waiting_;
  std::unordered_set<Key> busy_;
  std::deque<Answer> answers_;  // made, not yet delivered
  std::deque<Thumbnails::Cache::Unwritten> unwritten_;
  std::size_t making_ = 0;   // requests being made: each may add to unwritten_
  std::uint64_t round_ = 0;  // raised by Forget(): older answers are dropped
  bool stopping_ = false;
};
