#include "catalogue/catalogue.h"

#include <utility>

#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "cards/folder/card_paths.h"
#include "cards/folder/film_dir.h"
#include "catalogue/catalogue_search.h"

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

}  // namespace

Catalogue::Catalogue(QObject* parent)
    : QObject(parent), search_(std::make_unique<CatalogueSearch>(*this)) {}

Catalogue::~Catalogue() = default;

void Catalogue::SetFilmPath(std::string filmPath) { filmPath_ = std::move(filmPath); }

void Catalogue::ChangeFolder(std::string filmPath) {
  filmPath_ = std::move(filmPath);
  search_->FolderChanged();
  emit FolderChanged();
  Load();
}

void Catalogue::Load() {
  filmCount_ = 0;
  titles_.clear();
  alive_.clear();
  emit Reset();

  std::vector<std::string> titles;
  try {
    titleIndex_.Load(filmPath_, titles);
  } catch (const Op_Film::InOutError&) {
    // The titles read so far stay listed, and the count includes the card
    // that failed.
    filmCount_ = static_cast<int>(titles.size()) + 1;
    titles_ = std::move(titles);
    alive_.assign(titles_.size(), true);
    emit Reset();
    throw;
  }
  filmCount_ = static_cast<int>(titles.size());
  titles_ = std::move(titles);
  alive_.assign(titles_.size(), true);
  emit Reset();
  // The load's buffers are free now; give their pages back to the system.
  ReleaseFreeMemory();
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
  if (!batch_) {
    emit EntryAdded(id);
  }
  return id;
}

void Catalogue::RemoveEntry(EntryId id) {
  if (!batch_) {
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
    if (const std::int64_t old = FirstEntryOf(added.saved.replacedTitle); old >= 0) {
      RemoveEntry(static_cast<EntryId>(old));
      added.replacedListed = true;
    }
    titleIndex_.Remove(added.saved.replacedTitle);
  }
  added.entry = NewEntry(title);
  titleIndex_.Add(title, file);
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
  const int err = Card::SyncFolder(filmPath_);
  emit Reset();
  return err;
}

Catalogue::EntryId Catalogue::AddNewCard(const Card::Lines& lines, const std::string& card,
                                         const std::string& poster) {
  CardSave::AddNewCard(lines, card, poster, !batch_);
  // The title as the card holds it, without reading it back.
  const std::string title = Card::ParseLines(lines[0])[0];
  const std::string file = FilmFiles::BaseName(card);
  const EntryId id = NewEntry(title);
  if (batch_) {
    batchTitles_.emplace_back(title, file);
  } else {
    titleIndex_.Add(title, file);
  }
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
  if (Alive(entry)) {
    titleIndex_.Remove(titles_[entry]);
    RemoveEntry(entry);
  }
  const EntryId id = NewEntry(title);
  titleIndex_.Add(title, file);
  search_->CardWritten(file);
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
      search_->CardRemoved(FilmFiles::BaseName(erased.card));
    }
    if (erased.posterError != 0) {
      throw Op_Film::InOutError(erased.posterError);
    }
  }
  titleIndex_.Remove(title);
  RemoveEntry(entry);
  filmCount_ -= 1;
}
