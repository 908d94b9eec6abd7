#pragma once

// A whole collection brought into the catalogue: a first pass over the
// source shows what would happen (films to add, titles already there,
// replaced characters, rows refused), then a second pass writes each card
// through the catalogue. Both passes run in slices (Scan/Write until a
// deadline), so that a window stays answering and a cancel is heard between
// two cards; every card written is whole, and no temporary file outlives
// the import.

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cards/file/card.h"
#include "catalogue/catalogue.h"
#include "exchange/sources.h"

namespace Exchange {

// What to do with a film whose title the catalogue already has.
enum class Conflict { Skip, AddAnother, Replace };

// A film made into card lines by the storable rule (Ansi::ToStorable).
struct Prepared {
  Card::Lines lines;
  std::vector<std::string> replaced;  // "ł → l", once per character
  std::string refusal;                // why it cannot be stored, "" when it can
};
Prepared Prepare(const Film& film);

// A list kept short for the screen, with the full count.
struct Listed {
  static constexpr std::size_t kShown = 1000;
  std::vector<std::string> items;
  int count = 0;
  void Add(std::string item);
};

struct Preview {
  int toAdd = 0;    // films whose title is new
  Listed existing;  // titles already in the catalogue (or earlier in the file)
  Listed replaced;  // "ligne 3 : ł → l"
  Listed problems;  // rows skipped and cards refused, with why
};

struct Report {
  int added = 0;
  int replaced = 0;
  int skipped = 0;  // titles already there
  int refused = 0;  // rows unreadable, cards unstorable, names or writes refused
  bool cancelled = false;
  Listed messages;  // every refusal and poster problem, with where and why
};

class Importer {
 public:
  using Clock = std::chrono::steady_clock;
  Importer(Catalogue& catalogue, std::unique_ptr<Source> source);
  ~Importer();
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  // The reading pass; true once the whole source was read.
  bool Scan(Clock::time_point until);
  const Preview& GetPreview() const { return preview_; }

  // The writing pass: Start once, then Write until it gives true.
  void Start(Conflict conflict);
  bool Write(Clock::time_point until);
  // Ends the writing pass where it is: the cards written stay, whole.
  void Cancel();
  const Report& GetReport() const { return report_; }

  // How far the current pass went, 0 to 1.
  double Progress() const { return source_->Progress(); }

 private:
  void Finish();
  void WriteOne(const Film& film);
  // A free card name for `stem` (UTF-8): stem.film, stem_2.film, ...
  std::string FreeCardName(const std::string& stem);
  // The poster to copy for `film` ("" for none), converted to JPEG when it is not one.
  std::string PosterFor(const Film& film);
  void Refuse(const std::string& why);

  Catalogue& catalogue_;
  std::unique_ptr<Source> source_;
  Preview preview_;
  Report report_;
  Conflict conflict_ = Conflict::Skip;
  bool scanning_ = false;
  bool writing_ = false;
  std::unordered_set<std::string> titles_;  // Windows-1252, catalogue's and added
  std::unordered_set<std::string> names_;   // every name of the folder, ASCII capitals
  std::unique_ptr<QTemporaryDir> temp_;     // posters converted to JPEG
  int converted_ = 0;
};

// The card file stem a title gives: ASCII letters made small, spaces and
// the characters file systems refuse made "_" (as the add dialog does).
std::string StemFromTitle(const std::string& utf8Title);

}  // namespace Exchange
