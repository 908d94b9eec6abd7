#pragma once

// Finding films by any field: the folding that makes "etoile" find "Étoile",
// an in-memory index of what the cards hold, and the pass that brings the
// index up to date with the film directory.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cards/card.h"

namespace FilmSearch {

// Small letters without accents (œ gives "oe", ß "ss"), the typographic
// apostrophes as "'", every blank and control separator as one space.
std::string Fold(std::string_view ansi);
// The same into `out`, whose memory is reused.
void FoldInto(std::string& out, std::string_view ansi);

// What is kept of each line of a card: a card line of megabytes is cut
// there, and searched on its beginning only.
constexpr std::size_t MaxIndexedBytes = 4096;

// The folded words of a query, split on blanks (at most MaxWords are kept).
constexpr std::size_t MaxWords = 64;
std::vector<std::string> Words(std::string_view ansiQuery);

// The choices of the field box, in its order; the others are card lines.
enum class Field { All, Titre, Realisateur, Annee, Nationalite, Type, Duree, Acteurs, Resume };

// Whether a card matches: every word occurs in the field (in any field for
// All), in one actor's name for Acteurs, and equals the year for Annee.
// `folded` holds Fold() of each line.
bool Matches(const Card::Lines& folded, const std::vector<std::string>& words, Field field);

// What tells that a card file changed since it was read.
struct Stamp {
  std::int64_t mtimeNs = 0;
  std::int64_t size = -1;
  std::uint64_t inode = 0;
  bool operator==(const Stamp&) const = default;
};

struct Shown {
  std::string_view file, title, year, director;  // Windows-1252 / file name bytes
};

// The cards read, with stable ids (a re-read card gets a new id). Not
// thread-safe: Refresh() takes the lock it is given around every change.
class Index {
 public:
  Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  // Adds the card `file`, replacing an earlier reading of it.
  std::uint32_t Put(std::string_view file, const Card::Lines& lines, const Card::Lines& folded,
                    const Stamp& stamp);
  void Remove(std::string_view file);
  // Forgets everything and gives the memory back.
  void Clear();

  // Id of the current reading of `file`, or -1.
  std::int64_t Find(std::string_view file) const;
  const Stamp& StampOf(std::uint32_t id) const;
  bool Alive(std::uint32_t id) const;
  Shown Show(std::uint32_t id) const;
  // How many known cards with the same title come before this one in
  // listing order (0 for the first).
  std::size_t RankAmongEqualTitles(std::uint32_t id) const;
  // The file names of the cards known.
  std::vector<std::string> Files() const;
  std::size_t Size() const { return alive_; }

  // Ids of the matching cards, by title (letter case and accents aside),
  // then file name.
  std::vector<std::uint32_t> Search(const std::vector<std::string>& words, Field field) const;

  // Bytes held, for the benchmarks.
  std::size_t MemoryBytes() const;
  // Drops the slack of growth once a reading is over.
  void Compact();

  // The folder the index describes ("" when empty).
  std::string folder;

 private:
  struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t fields = 0;  // where the eight token lists begin
    Stamp stamp;
    bool alive = false;
  };
  // Ids found by their text (a file name or a token): open addressing over
  // flat slots, so that the millions of lookups of a reading stay in cache.
  class IdTable {
   public:
    // -1 when absent; `text(id)` gives the text of an id.
    template <class Text>
    std::int64_t Find(std::string_view key, std::uint32_t hash, const Text& text) const;
    void Insert(std::uint32_t id, std::uint32_t hash);
    void Erase(std::uint32_t id, std::uint32_t hash);
    void Clear();
    std::size_t Bytes() const { return slots_.capacity() * sizeof(Slot); }

   private:
    struct Slot {
      std::uint32_t id1 = 0;  // id + 1; 0 empty, Tomb erased
      std::uint32_t hash = 0;
    };
    static constexpr std::uint32_t Tomb = 0xFFFFFFFF;
    void Grow();
    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // live and erased slots
  };
  static std::uint32_t Hash(std::string_view text);

  std::string_view KeyOf(bool dictionary, std::uint32_t id) const;
  std::uint32_t TokenId(std::string_view token);
  void AppendTokens(std::string_view folded, bool whole);
  struct WholeWord {
    std::uint64_t token, bits;
  };
  bool MatchesEntry(const Entry& entry, const std::vector<std::uint64_t>& inWord,
                    const std::vector<WholeWord>& wholeWords, std::uint64_t all, Field field) const;

  std::string arena_;
  std::vector<Entry> cards_;
  std::size_t alive_ = 0;
  IdTable files_;
  // Tokens separated by NUL bytes; id 0 stands between two actors.
  std::string dictionary_;
  std::vector<std::uint32_t> tokenStart_;
  IdTable tokens_;
  std::string scratch_;  // one field's token list while it is built
  // Tokens ever seen as a whole year line (never forgotten: a few hundred).
  std::unordered_set<std::uint32_t> yearTokens_;
  // Bumped by every change of the cards, so that a search knows whether
  // the previous one's results still describe the index.
  std::uint64_t version_ = 0;
  struct Previous {
    std::vector<std::string> words;
    Field field = Field::All;
    std::uint64_t version = ~std::uint64_t(0);
    std::vector<std::uint32_t> ids;
  };
  mutable Previous previous_;
  bool Narrows(const std::vector<std::string>& words, Field field) const;
  mutable std::vector<std::uint32_t> order_;
  mutable bool ordered_ = true;
};

struct Events {
  // Ids of cards read in this pass that match, as they are found.
  std::function<void(std::vector<std::uint32_t>)> found;
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct Outcome {
  bool cancelled = false;
  // A card known before was changed, removed or became unreadable.
  bool knownChanged = false;
  std::size_t read = 0;        // cards (re)read
  std::size_t unreadable = 0;  // cards that could not be read
};

// Brings `index` up to date with the cards of `filmPath` (listing, then a
// look at each card's stamp; new and changed cards are read on `threads`
// threads), reporting the matches among the cards it reads. Never writes.
// Every change of the index happens under `lock`; a cancel keeps what was
// read. Special files are never opened.
Outcome Refresh(Index& index, std::shared_mutex& lock, const std::string& filmPath,
                const std::vector<std::string>& words, Field field, const std::atomic<bool>& cancel,
                const Events& events, unsigned threads);

// One card read for the index: false when it is not a regular file or
// cannot be read. Never blocks on a special file. Each line is cut at
// MaxIndexedBytes.
bool ReadCardFile(const std::string& path, Card::Lines& lines, Stamp& stamp);

}  // namespace FilmSearch
