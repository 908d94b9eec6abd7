#include "cards/folder/card_paths.h"

#include "cards/file/op_film.h"

namespace CardPaths {

namespace {

std::string PosterName(const std::string& card) { return Op_Film::RemoveExtension(card) + ".jpg"; }

}  // namespace

std::string PosterOf(const std::string& card, FilmDir::Find how) {
  return FilmDir::Spelling(PosterName(card), how);
}

std::string PosterToWrite(const std::string& card) {
  const std::string existing = PosterOf(card, FilmDir::Find::File);
  return existing.empty() ? PosterName(card) : existing;
}

}  // namespace CardPaths
