#include "cards/card_save.h"

#include <cstdio>

#include "cards/film_dir.h"
#include "cards/film_files.h"
#include "cards/op_film.h"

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
    const std::string base = added.card.substr(0, added.card.size() - 5);  // less ".film"
    target = FilmDir::Spelling(base + ".jpg", FilmDir::Find::File);
    if (target.empty()) {
      target = base + ".jpg";
    }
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
  const std::string poster =
      FilmDir::Spelling(filmPath + Op_Film::RemoveExtension(file) + ".jpg", FilmDir::Find::File);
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
