#include "cards/file/card_save.h"

#include <cstdio>

#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "cards/folder/card_paths.h"
#include "cards/folder/film_dir.h"

namespace CardSave {

Added AddCard(const Card::Lines& lines, const std::string& card, const std::string& poster,
              const std::string& tempFolder) {
  Added added;
  added.card = card;
  const std::string existing = FilmDir::Spelling(card, FilmDir::Find::File);
  if (!existing.empty()) {
    added.replaced = true;
    added.replacedTitle = Card::ReadCard(existing)[0];
    added.card = existing;
  }

  // Checked before anything is written: a replaced card must not change
  // when its poster then fails.
  const bool withPoster = FilmFiles::IsFile(poster);
  std::string target;
  if (withPoster) {
    FilmFiles::CheckReadable(poster);
    // Same base name as the card, ".jpg" whatever the picture's extension.
    target = CardPaths::PosterToWrite(added.card);
    // A poster copied onto itself is left as it is.
    if (!FilmFiles::SameFile(poster, target)) {
      FilmFiles::CheckWritable(target);
    }
  }

  Card::WriteCard(lines, added.card, false, tempFolder);

  if (withPoster) {
    try {
      // A short write (full disk) or a vanished picture leaves the card
      // without a poster, as the copy's result says; only an error stops.
      Op_Film::CopyFilmFile(poster, target);
    } catch (...) {
      // A new card goes again, so that a failed add leaves nothing behind.
      if (!added.replaced) {
        std::remove(added.card.c_str());
      }
      throw;
    }
  }
  return added;
}

Erased EraseCard(const std::string& filmPath, const std::string& file) {
  Erased erased;
  const std::string card = FilmDir::Spelling(filmPath + file, FilmDir::Find::File);
  if (!card.empty()) {
    FilmFiles::Erase(card);
    erased.card = card;
  }
  const std::string poster = CardPaths::PosterOf(filmPath + file, FilmDir::Find::File);
  if (!poster.empty()) {
    try {
      FilmFiles::Erase(poster);
    } catch (const Op_Film::InOutError& e) {
      erased.posterError = e.code();
    }
  }
  return erased;
}

}  // namespace CardSave
