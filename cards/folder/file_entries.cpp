/*
 * A lookup tries the map of changes first, then the sorted loaded names, where position is the
 * entry, so a change hides the load without altering it.
 */
#include "cards/folder/file_entries.h"

#include <utility>

namespace Titles {

void FileEntries::Reset(const FilmDir::NameList* loaded, std::size_t count) {
  loaded_ = loaded;
  count_ = loaded == nullptr ? 0 : count;
  // A burst of outside changes may have grown it: its buckets go too.
  decltype(changed_)().swap(changed_);
}

std::size_t FileEntries::Loaded(std::string_view file) const {
  std::size_t low = 0;
  std::size_t high = count_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (FilmDir::ListingLess((*loaded_)[middle], file)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // ListingLess breaks case ties by bytes, so an exact match can only be at low.
  return low < count_ && (*loaded_)[low] == file ? low : count_;
}

std::int64_t FileEntries::Find(std::string_view file) const {
  if (const auto found = changed_.find(file); found != changed_.end()) {
    // kGone is -1, so an erased loaded file reads as absent.
    return found->second;
  }
  const std::size_t at = Loaded(file);
  return at < count_ ? static_cast<std::int64_t>(at) : -1;
}

void FileEntries::Set(const std::string& file, Id id) { changed_[file] = id; }

void FileEntries::Erase(const std::string& file) {
  if (Loaded(file) < count_) {
    // Without this marker, Find would fall back to the file's loaded place.
    changed_[file] = kGone;
  } else {
    changed_.erase(file);
  }
}

void FileEntries::ForEach(const std::function<void(std::string_view, Id)>& each) const {
  for (std::size_t i = 0; i < count_; ++i) {
    const std::string_view file = (*loaded_)[i];
    // Remapped files wait for the second loop, so none is reported twice.
    if (changed_.empty() || !changed_.contains(file)) {
      each(file, static_cast<Id>(i));
    }
  }
  for (const auto& [file, id] : changed_) {
    if (id != kGone) {
      each(file, static_cast<Id>(id));
    }
  }
}

}  // namespace Titles
