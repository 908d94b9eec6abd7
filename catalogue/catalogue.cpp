#include "catalogue/catalogue.h"

#include <sys/stat.h>

#include <QMetaObject>
#include <algorithm>
#include <set>
#include <utility>

#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "cards/folder/card_paths.h"
#include "cards/folder/film_dir.h"
#include "cards/text/ansi.h"
#include "catalogue/catalogue_search.h"
#include "catalogue/folder_watch.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Freed memory stays with the allocator, in the main arena and the reading
// threads' ones; a load of 100,000 cards would keep megabytes resident.
void ReleaseFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Whether a name in the film directory is a card's, as the listing sees it.
bool IsCardName(const std::string& name) {
  return name.size() > 5 && Ansi::UpperAscii(name.substr(name.size() - 5)) == ".FILM";
}

// What tells this program's own write of a card from a later one.
FilmSearch::Stamp StampOf(const std::string& path) {
  FilmSearch::Stamp stamp;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    stamp.mtimeNs = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.size = st.st_size;
    stamp.inode = st.st_ino;
  }
  return stamp;
}

}  // namespace

Catalogue::Catalogue(QObject* parent)
    : QObject(parent),
      search_(std::make_unique<CatalogueSearch>(*this)),
      watch_(new FolderWatch(this)) {
  // Nothing may leave a handler into Qt's event loop: a change that cannot
  // be followed is told, and the list stays as it was.
  connect(watch_, &FolderWatch::Changed, this,
          [this](const std::vector<std::string>& names, bool lost) {
            try {
              ReadOutside(names, lost);
            } catch (const std::exception& e) {
              emit FollowFailed(QString::fromUtf8(e.what()));
            }
          });
}

Catalogue::~Catalogue() { StopOutsideReading(); }

void Catalogue::SetFilmPath(std::string filmPath) { filmPath_ = std::move(filmPath); }

void Catalogue::ChangeFolder(std::string filmPath) {
  filmPath_ = std::move(filmPath);
  search_->FolderChanged();
  emit FolderChanged();
  Load();
}

void Catalogue::Load() {
  StopOutsideReading();
  ++listing_;
  filmCount_ = 0;
  titles_.clear();
  alive_.clear();
  entryOfFile_.Reset(nullptr, 0);
  ownWrites_.clear();
  ownChanged_.clear();
  emit Reset();
  // Changes made while the folder is read are seen after it.
  Follow();

  std::vector<std::string> titles;
  try {
    titleIndex_.Load(filmPath_, titles);
  } catch (const Op_Film::InOutError&) {
    // The titles read so far stay listed, and the count includes the card
    // that failed.
    filmCount_ = static_cast<int>(titles.size()) + 1;
    titles_ = std::move(titles);
    alive_.assign(titles_.size(), true);
    MapFiles();
    emit Reset();
    throw;
  }
  filmCount_ = static_cast<int>(titles.size());
  titles_ = std::move(titles);
  alive_.assign(titles_.size(), true);
  MapFiles();
  emit Reset();
  // The load's buffers are free now; give their pages back to the system.
  ReleaseFreeMemory();
}

std::int64_t Catalogue::EntryOfFile(const std::string& file) const {
  const std::int64_t found = entryOfFile_.Find(file);
  return found >= 0 && Alive(static_cast<EntryId>(found)) ? found : -1;
}

void Catalogue::MapFiles() {
  // Entry i of the load is the title index's i-th card.
  entryOfFile_.Reset(&titleIndex_.Cards(), titles_.size());
}

bool Catalogue::Following() const { return watch_->Watching(); }

void Catalogue::Follow() { watch_->Watch(filmPath_); }

void Catalogue::StopOutsideReading() {
  if (outside_.joinable()) {
    outside_.join();
  }
  outsideBusy_ = false;
  waiting_ = false;
  waitingNames_.clear();
}

void Catalogue::ReadOutside(const std::vector<std::string>& names, bool lost) {
  if (outsideBusy_) {
    // One reading at a time: the next one takes every name seen meanwhile.
    waitingNames_.insert(waitingNames_.end(), names.begin(), names.end());
    waitingLost_ = waitingLost_ || lost;
    waiting_ = true;
    return;
  }
  if (outside_.joinable()) {
    outside_.join();
  }
  std::vector<std::string> wanted;
  for (const std::string& name : names) {
    if (IsCardName(name)) {
      wanted.push_back(name);
    }
  }
  if (lost) {
    // Every card known may have changed, and any other may have come.
    entryOfFile_.ForEach([&wanted](std::string_view file, EntryId) { wanted.emplace_back(file); });
  }
  if (wanted.empty() && !lost) {
    return;
  }
  outsideBusy_ = true;
  const std::uint64_t listing = listing_;
  outsideSince_ = ownSeq_;
  outside_ = std::thread([this, listing, folder = filmPath_, wanted = std::move(wanted), lost] {
    std::vector<std::string> names = wanted;
    if (lost) {
      try {
        const std::vector<std::string> listed = FilmDir::ListCards(folder);
        names.insert(names.end(), listed.begin(), listed.end());
      } catch (...) {
        // An unreadable folder: what is known stays as it is.
      }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<FileState> states;
    states.reserve(names.size());
    for (std::string& name : names) {
      FileState state;
      state.file = std::move(name);
      state.stamp = StampOf(folder + state.file);
      try {
        // Only a regular file is a card, as the listing has it. The read
        // would find another spelling of the name (b.film renamed B.film):
        // only this very name counts, the other has its own event.
        state.title = Op_Film::ReadFilmLine(folder + state.file, 1);
        state.present = state.stamp.size >= 0;
      } catch (...) {
        state.present = false;
      }
      states.push_back(std::move(state));
    }
    {
      const std::lock_guard hold(outsideLock_);
      outsideStates_ = std::move(states);
      outsideListing_ = listing;
    }
    // An argument-free queued call: the states cross threads under our own
    // lock, not inside Qt's queue, which ThreadSanitizer cannot follow.
    QMetaObject::invokeMethod(this, "DeliverOutside", Qt::QueuedConnection);
  });
}

void Catalogue::DeliverOutside() {
  std::vector<FileState> states;
  std::uint64_t listing = 0;
  {
    const std::lock_guard hold(outsideLock_);
    states.swap(outsideStates_);
    listing = outsideListing_;
  }
  if (outside_.joinable()) {
    outside_.join();
  }
  outsideBusy_ = false;
  try {
    if (listing == listing_) {
      ApplyOutside(states, outsideSince_);
    }
    if (waiting_) {
      waiting_ = false;
      std::vector<std::string> next;
      next.swap(waitingNames_);
      const bool lost = waitingLost_;
      waitingLost_ = false;
      ReadOutside(next, lost);
    }
  } catch (const std::exception& e) {
    emit FollowFailed(QString::fromUtf8(e.what()));
  }
}

void Catalogue::ApplyOutside(const std::vector<FileState>& states, std::uint64_t since) {
  // Past a few hundred rows, one sort costs less than placing each row.
  constexpr std::size_t kMostPlaced = 256;
  bulk_ = states.size() > kMostPlaced;
  struct EndBulk {
    bool& bulk;
    ~EndBulk() { bulk = false; }
  } endBulk{bulk_};
  std::vector<std::string> changed;
  for (const FileState& state : states) {
    // This program changed the card after the reading began: what it knows
    // is newer, and a later outside change brings its own event.
    if (const auto own = ownChanged_.find(state.file);
        own != ownChanged_.end() && own->second > since) {
      continue;
    }
    std::int64_t found = entryOfFile_.Find(state.file);
    if (found >= 0 && !Alive(static_cast<EntryId>(found))) {
      entryOfFile_.Erase(state.file);
      found = -1;
    }
    if (found < 0) {
      if (!state.present) {
        continue;
      }
      const EntryId id = NewEntry(state.title);
      titleIndex_.Add(state.title, state.file);
      entryOfFile_.Set(state.file, id);
      ++filmCount_;
      changed.push_back(state.file);
      continue;
    }
    const auto known = static_cast<EntryId>(found);
    if (!state.present) {
      titleIndex_.Remove(titles_[known]);
      RemoveEntry(known);
      entryOfFile_.Erase(state.file);
      --filmCount_;
    } else if (const auto own = ownWrites_.find(state.file);
               own != ownWrites_.end() && own->second == state.stamp) {
      // What this program wrote itself, already in the list.
      ownWrites_.erase(own);
      continue;
    } else if (titles_[known] != state.title) {
      titleIndex_.Remove(titles_[known]);
      RemoveEntry(known);
      entryOfFile_.Set(state.file, NewEntry(state.title));
      titleIndex_.Add(state.title, state.file);
    }
    changed.push_back(state.file);
  }
  std::erase_if(ownChanged_, [since](const auto& change) { return change.second <= since; });
  if (bulk_) {
    bulk_ = false;
    emit Resorted();
  }
  if (!changed.empty()) {
    emit OutsideChanges(changed);
  }
}

std::vector<Catalogue::EntryId> Catalogue::Entries() const {
  std::vector<EntryId> ids;
  ids.reserve(titles_.size());
  for (EntryId id = 0; id < titles_.size(); ++id) {
    if (alive_[id]) {
      ids.push_back(id);
    }
  }
  return ids;
}

std::string Catalogue::FindFilmByTitle(const std::string& title) const {
  return titleIndex_.FindFilmByTitle(filmPath_, title);
}

std::string Catalogue::PosterOfCard(const std::string& card) {
  // A catalogue copied from Windows may hold Alien.JPG beside Alien.FILM.
  return CardPaths::PosterOf(card, FilmDir::Find::Pattern);
}

Catalogue::EntryId Catalogue::NewEntry(const std::string& title) {
  const auto id = static_cast<EntryId>(titles_.size());
  titles_.push_back(title);
  alive_.push_back(true);
  if (!bulk_ && !batch_) {
    emit EntryAdded(id);
  }
  return id;
}

void Catalogue::RemoveEntry(EntryId id) {
  if (!bulk_ && !batch_) {
    emit EntryRemoving(id);
  }
  alive_[id] = false;
  std::string().swap(titles_[id]);
}

std::int64_t Catalogue::FirstEntryOf(const std::string& title) const {
  for (EntryId id = 0; id < titles_.size(); ++id) {
    if (alive_[id] && titles_[id] == title) {
      return id;
    }
  }
  return -1;
}

Catalogue::Added Catalogue::AddCard(const Card::Lines& lines, const std::string& card,
                                    const std::string& poster) {
  Added added;
  added.saved = CardSave::AddCard(lines, card, poster, filmPath_);
  // The title as the card now holds it.
  const std::string title = Op_Film::ReadFilmLine(added.saved.card, 1);
  const std::string file = FilmFiles::BaseName(added.saved.card);

  // A replaced card file takes its old entry with it, so that the list
  // keeps one entry per card file.
  if (added.saved.replaced) {
    // The replaced card's own entry; one of its title when the card came
    // behind the program's back and has none yet.
    std::int64_t old = EntryOfFile(file);
    if (old < 0) {
      old = FirstEntryOf(added.saved.replacedTitle);
    }
    if (old >= 0) {
      RemoveEntry(static_cast<EntryId>(old));
      added.replacedListed = true;
    }
    titleIndex_.Remove(added.saved.replacedTitle);
  }
  added.entry = NewEntry(title);
  titleIndex_.Add(title, file);
  entryOfFile_.Set(file, added.entry);
  ownWrites_[file] = StampOf(added.saved.card);
  ownChanged_[file] = ++ownSeq_;
  if (!added.replacedListed) {
    ++filmCount_;
  }
  search_->CardWritten(file);
  return added;
}

void Catalogue::BeginBatch() {
  batch_ = true;
  batchTitles_.clear();
}

int Catalogue::EndBatch() {
  if (!batch_) {
    return 0;
  }
  batch_ = false;
  titleIndex_.AddMany(batchTitles_);
  batchTitles_.clear();
  batchTitles_.shrink_to_fit();
  // Each card was flushed before it took its name; the names are now.
  const int err = Card::SyncNames(filmPath_);
  emit Reset();
  return err;
}

Catalogue::EntryId Catalogue::AddNewCard(const Card::Lines& lines, const std::string& card,
                                         const std::string& poster) {
  CardSave::AddNewCard(lines, card, poster, !batch_);
  // The title as the card holds it, without reading it back.
  return AddPlacedCard(Card::ParseLines(lines[0])[0], FilmFiles::BaseName(card));
}

Catalogue::EntryId Catalogue::AddPlacedCard(const std::string& title, const std::string& file) {
  const EntryId id = NewEntry(title);
  if (batch_) {
    batchTitles_.emplace_back(title, file);
  } else {
    titleIndex_.Add(title, file);
  }
  entryOfFile_.Set(file, id);
  ownWrites_[file] = StampOf(CardPath(file));
  ownChanged_[file] = ++ownSeq_;
  ++filmCount_;
  search_->CardWritten(file);
  return id;
}

Catalogue::EntryId Catalogue::EditCard(EntryId entry, const std::string& file,
                                       const Card::Lines& lines) {
  const std::string card = CardPath(file);
  // A card deleted behind the program's back is not created again.
  Card::WriteCard(lines, card, true, filmPath_);

  const std::string title = Op_Film::ReadFilmLine(card, 1);
  // Of equal titles, the entry of the card written goes, so that each card
  // keeps one entry.
  if (const std::int64_t own = EntryOfFile(file); own >= 0) {
    entry = static_cast<EntryId>(own);
  }
  if (Alive(entry)) {
    titleIndex_.Remove(titles_[entry]);
    RemoveEntry(entry);
  }
  const EntryId id = NewEntry(title);
  titleIndex_.Add(title, file);
  entryOfFile_.Set(file, id);
  ownWrites_[file] = StampOf(card);
  ownChanged_[file] = ++ownSeq_;
  search_->CardWritten(file);
  return id;
}

Catalogue::EntryId Catalogue::EditCardAndPoster(EntryId entry, const std::string& file,
                                                const Card::Lines& lines,
                                                const std::string& poster) {
  CardSave::StagedPoster staged(poster, CardPath(file));
  const EntryId id = EditCard(entry, file, lines);
  staged.Commit();
  return id;
}

void Catalogue::DeleteCard(EntryId entry) {
  if (!Alive(entry)) {
    return;
  }
  const std::string title = titles_[entry];
  const std::string file = FindFilmByTitle(title);
  if (!file.empty()) {
    const CardSave::Erased erased = CardSave::EraseCard(filmPath_, file);
    if (!erased.card.empty()) {
      const std::string gone = FilmFiles::BaseName(erased.card);
      // Of equal titles, the entry of the card erased goes.
      if (const std::int64_t own = EntryOfFile(gone); own >= 0) {
        entry = static_cast<EntryId>(own);
      }
      entryOfFile_.Erase(gone);
      ownChanged_[gone] = ++ownSeq_;
      search_->CardRemoved(gone);
    }
    if (erased.posterError != 0) {
      throw Op_Film::InOutError(erased.posterError);
    }
  }
  titleIndex_.Remove(title);
  RemoveEntry(entry);
  filmCount_ -= 1;
}
