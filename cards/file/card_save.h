#pragma once

// The saves that touch a card and its poster together, each one whole or
// not at all. Paths are native; failures throw Op_Film::InOutError.

#include <string>

#include "cards/file/card.h"

namespace CardSave {

struct Added {
  std::string card;           // the card written, as the folder spells it
  bool replaced = false;      // a card of that name was there before
  std::string replacedTitle;  // its title (line 1, Windows-1252)
};

// Writes `lines` as `card`, replacing a card of that name whatever its
// ASCII letter case, and copies `poster` (when it names a file) beside it
// as the card's base name + ".jpg". A poster that cannot be read, or whose
// copy could not be written, stops the save before anything is written; a
// copy that fails half-way takes a new card with it again, so that a failed
// add leaves nothing behind. The card's temporary file goes in tempFolder.
Added AddCard(const Card::Lines& lines, const std::string& card, const std::string& poster,
              const std::string& tempFolder);

// Writes a new card at exactly `card` (Card::WriteNewCard: never over a
// file) and copies `poster` (when not empty) as the card's base name +
// ".jpg", a name that must be free too. A poster that cannot be copied takes
// the new card with it again. The caller rules out names equal but for
// letter case from its own listing, so that many cards are added without a
// listing each.
void AddNewCard(const Card::Lines& lines, const std::string& card, const std::string& poster,
                bool durable);

// A new poster for `card`, copied from the picture `poster` beside the card
// under a temporary name, and put in place by Commit() with one rename: the
// old poster stays whole until then. Dropped when not committed, so that a
// card write failing between the two leaves the poster as it was.
class StagedPoster {
 public:
  StagedPoster(const std::string& poster, const std::string& card);
  ~StagedPoster();
  StagedPoster(const StagedPoster&) = delete;
  StagedPoster& operator=(const StagedPoster&) = delete;
  // Renames the copy over the card's poster (its spelling, else base + ".jpg").
  void Commit();

 private:
  std::string card_;
  std::string temp_;
  bool committed_ = false;
};

struct Erased {
  std::string card;     // the card file erased ("" when there was none)
  int posterError = 0;  // the error code of a poster that stayed, or 0
};

// Erases the card `file` of the film directory and its poster, both as the
// folder spells them. A card that cannot be erased throws and leaves the
// poster; a poster that cannot be erased after its card is reported in the
// result, so that the caller still learns which card went.
Erased EraseCard(const std::string& filmPath, const std::string& file);

}  // namespace CardSave
