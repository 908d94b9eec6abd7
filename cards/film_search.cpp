#include "cards/film_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "cards/file_io.h"
#include "cards/film_dir.h"

namespace FilmSearch {

namespace {

// What each Windows-1252 byte folds to.
const std::array<std::string, 256>& FoldTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int c = 0; c < 256; ++c) {
      t[c] = std::string(1, static_cast<char>(c));
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
      t[c] = std::string(1, static_cast<char>(c + 32));
    }
    // Blanks and the control characters that can sit inside a line.
    for (int c = 0; c < 32; ++c) {
      t[c] = " ";
    }
    t[0xA0] = " ";
    const auto set = [&t](std::initializer_list<int> bytes, const char* to) {
      for (const int b : bytes) {
        t[b] = to;
      }
    };
    set({0x91, 0x92}, "'");
    set({0x83}, "f");
    set({0x8A, 0x9A}, "s");
    set({0x8C, 0x9C}, "oe");
    set({0x8E, 0x9E}, "z");
    set({0x9F, 0xFF, 0xDD, 0xFD}, "y");
    set({0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5}, "a");
    set({0xC6, 0xE6}, "ae");
    set({0xC7, 0xE7}, "c");
    set({0xC8, 0xC9, 0xCA, 0xCB, 0xE8, 0xE9, 0xEA, 0xEB}, "e");
    set({0xCC, 0xCD, 0xCE, 0xCF, 0xEC, 0xED, 0xEE, 0xEF}, "i");
    set({0xD0, 0xF0}, "d");
    set({0xD1, 0xF1}, "n");
    set({0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8}, "o");
    set({0xD9, 0xDA, 0xDB, 0xDC, 0xF9, 0xFA, 0xFB, 0xFC}, "u");
    set({0xDE, 0xFE}, "th");
    set({0xDF}, "ss");
    return t;
  }();
  return table;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

constexpr int kYearLine = 2;
constexpr int kActorLine = 6;

int LineOf(Field field) { return static_cast<int>(field) - 1; }

void PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

std::uint64_t GetVarint(const unsigned char*& p) {
  std::uint64_t value = 0;
  int shift = 0;
  while (*p & 0x80) {
    value |= std::uint64_t(*p++ & 0x7F) << shift;
    shift += 7;
  }
  value |= std::uint64_t(*p++) << shift;
  return value;
}

void PutString(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out.append(text);
}

std::string_view GetString(const unsigned char*& p) {
  const auto size = static_cast<std::size_t>(GetVarint(p));
  const std::string_view text(reinterpret_cast<const char*>(p), size);
  p += size;
  return text;
}

// Each word in the text, as the user typed it there.
bool AllIn(std::string_view text, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [text](const std::string& w) {
    return text.find(w) != std::string_view::npos;
  });
}

// Calls visit(word) for each run of non-blanks of `text`, in order, until
// visit returns false.
template <class Visit>
void EachWord(std::string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', i);
    if (start == std::string_view::npos) {
      return;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    if (!visit(text.substr(start, end - start))) {
      return;
    }
    i = end;
  }
}

}  // namespace

std::string Fold(std::string_view ansi) {
  std::string out;
  FoldInto(out, ansi);
  return out;
}

void FoldInto(std::string& out, std::string_view ansi) {
  const auto& table = FoldTable();
  std::size_t size = 0;
  for (const char c : ansi) {
    size += table[static_cast<unsigned char>(c)].size();
  }
  out.resize(size);
  char* to = out.data();
  for (const char c : ansi) {
    const std::string& folded = table[static_cast<unsigned char>(c)];
    *to++ = folded[0];
    if (folded.size() > 1) {
      *to++ = folded[1];
    }
  }
}

std::vector<std::string> Words(std::string_view ansiQuery) {
  const std::string folded = Fold(ansiQuery);
  std::vector<std::string> words;
  EachWord(folded, [&words](std::string_view word) {
    if (words.size() >= MaxWords) {
      return false;
    }
    // A word typed twice asks nothing more.
    if (std::find(words.begin(), words.end(), word) == words.end()) {
      words.emplace_back(word);
    }
    return true;
  });
  return words;
}

bool Matches(const Card::Lines& folded, const std::vector<std::string>& words, Field field) {
  if (words.empty()) {
    return false;
  }
  const auto inLine = [&folded](int line, const std::string& word) {
    if (line == kYearLine) {
      return Trim(folded[kYearLine]) == word;
    }
    if (line == kActorLine) {
      for (const std::string& name : Card::SplitActors(folded[kActorLine])) {
        if (name.find(word) != std::string::npos) {
          return true;
        }
      }
      return false;
    }
    return folded[line].find(word) != std::string::npos;
  };
  if (field == Field::All) {
    return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      for (int line = 0; line < Card::LineCount; ++line) {
        if (inLine(line, word)) {
          return true;
        }
      }
      return false;
    });
  }
  const int line = LineOf(field);
  if (line == kActorLine) {
    for (const std::string& name : Card::SplitActors(folded[kActorLine])) {
      if (AllIn(name, words)) {
        return true;
      }
    }
    return false;
  }
  return std::all_of(words.begin(), words.end(),
                     [&](const std::string& word) { return inLine(line, word); });
}

// ---- Index ----

std::uint32_t Index::Hash(std::string_view text) {
  // FNV-1a: short keys, and no library call in the hot loop.
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

template <class Text>
std::int64_t Index::IdTable::Find(std::string_view key, std::uint32_t hash,
                                  const Text& text) const {
  if (slots_.empty()) {
    return -1;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id1 == 0) {
      return -1;
    }
    if (slot.id1 != Tomb && slot.hash == hash && text(slot.id1 - 1) == key) {
      return slot.id1 - 1;
    }
  }
}

void Index::IdTable::Insert(std::uint32_t id, std::uint32_t hash) {
  if ((used_ + 1) * 2 > slots_.size()) {
    Grow();
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].id1 != 0) {
    i = (i + 1) & mask;
  }
  slots_[i] = {id + 1, hash};
  ++used_;
}

void Index::IdTable::Erase(std::uint32_t id, std::uint32_t hash) {
  if (slots_.empty()) {
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].id1 != 0; i = (i + 1) & mask) {
    if (slots_[i].id1 == id + 1) {
      slots_[i].id1 = Tomb;
      return;
    }
  }
}

void Index::IdTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  std::size_t live = 0;
  for (const Slot& slot : old) {
    live += slot.id1 != 0 && slot.id1 != Tomb;
  }
  slots_.assign(std::max<std::size_t>(16, std::bit_ceil((live + 1) * 4)), Slot{});
  used_ = 0;
  for (const Slot& slot : old) {
    if (slot.id1 != 0 && slot.id1 != Tomb) {
      Insert(slot.id1 - 1, slot.hash);
    }
  }
}

void Index::IdTable::Clear() {
  std::vector<Slot>().swap(slots_);
  used_ = 0;
}

Index::Index() { Clear(); }

std::string_view Index::KeyOf(bool dictionary, std::uint32_t id) const {
  if (dictionary) {
    const std::uint32_t start = tokenStart_[id];
    const std::size_t end =
        id + 1 < tokenStart_.size() ? tokenStart_[id + 1] - 1 : dictionary_.size() - 1;
    return std::string_view(dictionary_).substr(start, end - start);
  }
  const auto* p = reinterpret_cast<const unsigned char*>(arena_.data()) + cards_[id].offset;
  return GetString(p);
}

void Index::Clear() {
  files_.Clear();
  tokens_.Clear();
  // Swapped with empty ones, so that the memory really goes.
  std::string().swap(arena_);
  std::vector<Entry>().swap(cards_);
  std::string().swap(dictionary_);
  std::vector<std::uint32_t>().swap(tokenStart_);
  std::vector<std::uint32_t>().swap(order_);
  alive_ = 0;
  ordered_ = true;
  std::unordered_set<std::uint32_t>().swap(yearTokens_);
  ++version_;
  previous_ = Previous{};
  folder.clear();
  // Token 0, empty, separates two actors.
  dictionary_.push_back('\0');
  tokenStart_.push_back(0);
}

std::uint32_t Index::TokenId(std::string_view token) {
  const std::uint32_t hash = Hash(token);
  const auto text = [this](std::uint32_t id) { return KeyOf(true, id); };
  if (const std::int64_t known = tokens_.Find(token, hash, text); known >= 0) {
    return static_cast<std::uint32_t>(known);
  }
  const auto id = static_cast<std::uint32_t>(tokenStart_.size());
  tokenStart_.push_back(static_cast<std::uint32_t>(dictionary_.size()));
  dictionary_.append(token);
  dictionary_.push_back('\0');
  tokens_.Insert(id, hash);
  return id;
}

void Index::AppendTokens(std::string_view folded, bool whole) {
  std::string& list = scratch_;
  list.clear();
  if (whole) {
    const std::string_view text = Trim(folded);
    if (!text.empty()) {
      const std::uint32_t token = TokenId(text);
      yearTokens_.insert(token);
      PutVarint(list, token);
    }
  } else {
    EachWord(folded, [&](std::string_view word) {
      PutVarint(list, TokenId(word));
      return true;
    });
  }
  PutString(arena_, list);
}

std::uint32_t Index::Put(std::string_view file, const Card::Lines& lines, const Card::Lines& folded,
                         const Stamp& stamp) {
  Remove(file);
  const auto id = static_cast<std::uint32_t>(cards_.size());
  Entry entry;
  entry.offset = static_cast<std::uint32_t>(arena_.size());
  entry.stamp = stamp;
  entry.alive = true;
  PutString(arena_, file);
  PutString(arena_, lines[0]);
  PutString(arena_, lines[kYearLine]);
  PutString(arena_, lines[1]);
  entry.fields = static_cast<std::uint32_t>(arena_.size()) - entry.offset;
  for (int line = 0; line < Card::LineCount; ++line) {
    if (line == kActorLine) {
      std::string& list = scratch_;
      list.clear();
      const std::vector<std::string> names = Card::SplitActors(folded[kActorLine]);
      for (std::size_t n = 0; n < names.size(); ++n) {
        if (n > 0) {
          PutVarint(list, 0);
        }
        EachWord(names[n], [&](std::string_view word) {
          PutVarint(list, TokenId(word));
          return true;
        });
      }
      PutString(arena_, list);
    } else {
      AppendTokens(folded[line], line == kYearLine);
    }
  }
  cards_.push_back(entry);
  files_.Insert(id, Hash(file));
  ++alive_;
  ordered_ = false;
  ++version_;
  return id;
}

void Index::Remove(std::string_view file) {
  const std::int64_t id = Find(file);
  if (id < 0) {
    return;
  }
  cards_[id].alive = false;
  files_.Erase(static_cast<std::uint32_t>(id), Hash(file));
  --alive_;
  ordered_ = false;
  ++version_;
}

std::int64_t Index::Find(std::string_view file) const {
  return files_.Find(file, Hash(file), [this](std::uint32_t id) { return KeyOf(false, id); });
}

const Stamp& Index::StampOf(std::uint32_t id) const { return cards_[id].stamp; }

bool Index::Alive(std::uint32_t id) const { return id < cards_.size() && cards_[id].alive; }

Shown Index::Show(std::uint32_t id) const {
  const auto* p = reinterpret_cast<const unsigned char*>(arena_.data()) + cards_[id].offset;
  Shown shown;
  shown.file = GetString(p);
  shown.title = GetString(p);
  shown.year = GetString(p);
  shown.director = GetString(p);
  return shown;
}

std::size_t Index::RankAmongEqualTitles(std::uint32_t id) const {
  const Shown shown = Show(id);
  std::size_t rank = 0;
  for (std::uint32_t other = 0; other < cards_.size(); ++other) {
    if (other != id && cards_[other].alive) {
      const Shown candidate = Show(other);
      if (candidate.title == shown.title && FilmDir::ListingLess(candidate.file, shown.file)) {
        ++rank;
      }
    }
  }
  return rank;
}

std::vector<std::string> Index::Files() const {
  std::vector<std::string> files;
  files.reserve(alive_);
  for (std::uint32_t id = 0; id < cards_.size(); ++id) {
    if (cards_[id].alive) {
      files.emplace_back(KeyOf(false, id));
    }
  }
  return files;
}

bool Index::MatchesEntry(const Entry& entry, const std::vector<std::uint64_t>& inWord,
                         const std::vector<WholeWord>& wholeWords, std::uint64_t all,
                         Field field) const {
  const auto* p =
      reinterpret_cast<const unsigned char*>(arena_.data()) + entry.offset + entry.fields;
  const int wanted = LineOf(field);
  std::uint64_t found = 0;
  for (int line = 0; line < Card::LineCount; ++line) {
    const auto size = static_cast<std::size_t>(GetVarint(p));
    const unsigned char* end = p + size;
    if (field != Field::All && line != wanted) {
      p = end;
      continue;
    }
    if (line == kYearLine) {
      // The year equals a word: few words, so a look through them.
      while (p < end) {
        const auto token = GetVarint(p);
        for (const WholeWord& whole : wholeWords) {
          if (whole.token == token) {
            found |= whole.bits;
          }
        }
      }
      if (found == all) {
        return true;
      }
      if (field != Field::All) {
        return false;
      }
      continue;
    }
    const std::vector<std::uint64_t>& masks = inWord;
    if (field == Field::Acteurs) {
      // Name by name: all the words in one actor's name.
      std::uint64_t name = 0;
      while (p < end) {
        const auto token = GetVarint(p);
        if (token == 0) {
          if (name == all) {
            return true;
          }
          name = 0;
        } else {
          name |= masks[token];
        }
      }
      return name == all;
    }
    while (p < end) {
      found |= masks[GetVarint(p)];
    }
    if (found == all) {
      return true;
    }
    if (field != Field::All) {
      return false;
    }
  }
  return false;
}

std::vector<std::uint32_t> Index::Search(const std::vector<std::string>& words, Field field) const {
  std::vector<std::uint32_t> ids;
  if (words.empty() || alive_ == 0) {
    return ids;
  }
  const std::size_t count = std::min(words.size(), MaxWords);
  const std::uint64_t all = count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
  // For each token, the words found in it; and the tokens equal to a word.
  // Kept per thread from keystroke to keystroke: no fresh pages each time.
  // (A reference, so that the helper threads below see this thread's.)
  thread_local std::vector<std::uint64_t> tokenWords;
  std::vector<std::uint64_t>& inWord = tokenWords;
  inWord.assign(tokenStart_.size(), 0);
  std::vector<WholeWord> wholeWords;
  const char* text = dictionary_.data();
  const std::size_t size = dictionary_.size();
  for (std::size_t w = 0; w < count; ++w) {
    const std::string& word = words[w];
    const std::uint64_t bit = std::uint64_t(1) << w;
    std::size_t at = 0;
    while (at < size && !word.empty()) {
      const void* hit = memmem(text + at, size - at, word.data(), word.size());
      if (hit == nullptr) {
        break;
      }
      const auto position = static_cast<std::uint32_t>(static_cast<const char*>(hit) - text);
      const auto token = static_cast<std::size_t>(
          std::upper_bound(tokenStart_.begin(), tokenStart_.end(), position) - tokenStart_.begin() -
          1);
      inWord[token] |= bit;
      at = token + 1 < tokenStart_.size() ? tokenStart_[token + 1] : size;
    }
    const std::int64_t whole =
        tokens_.Find(word, Hash(word), [this](std::uint32_t id) { return KeyOf(true, id); });
    if (whole >= 0) {
      wholeWords.push_back({static_cast<std::uint64_t>(whole), bit});
    }
  }

  if (!ordered_) {
    struct Key {
      std::string title;
      std::string_view raw, file;
      std::uint32_t id;
    };
    std::vector<Key> keys;
    keys.reserve(alive_);
    for (std::uint32_t id = 0; id < cards_.size(); ++id) {
      if (cards_[id].alive) {
        const Shown shown = Show(id);
        keys.push_back({Fold(shown.title), shown.title, shown.file, id});
      }
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if (a.title != b.title) {
        return a.title < b.title;
      }
      if (a.raw != b.raw) {
        return a.raw < b.raw;
      }
      return FilmDir::ListingLess(a.file, b.file);
    });
    order_.clear();
    order_.reserve(keys.size());
    for (const Key& key : keys) {
      order_.push_back(key.id);
    }
    ordered_ = true;
  }
  // Typing a letter more only narrows the previous results (already in
  // title order), so only those are looked at again.
  const bool narrows = Narrows(words, field);
  const std::vector<std::uint32_t>& candidates = narrows ? previous_.ids : order_;
  // Large indexes are scanned in parts on several threads; each part keeps
  // the title order, so the parts are simply put end to end.
  const auto scan = [&](std::size_t from, std::size_t to, std::vector<std::uint32_t>& out) {
    for (std::size_t i = from; i < to; ++i) {
      if (MatchesEntry(cards_[candidates[i]], inWord, wholeWords, all, field)) {
        out.push_back(candidates[i]);
      }
    }
  };
  constexpr std::size_t kPerPart = 25'000;
  const std::size_t parts = std::clamp<std::size_t>(
      candidates.size() / kPerPart, 1, std::max(1u, std::thread::hardware_concurrency()));
  if (parts == 1) {
    scan(0, candidates.size(), ids);
  } else {
    std::vector<std::vector<std::uint32_t>> found(parts);
    std::vector<std::thread> helpers;
    const std::size_t step = (candidates.size() + parts - 1) / parts;
    for (std::size_t p = 1; p < parts; ++p) {
      helpers.emplace_back(
          [&, p] { scan(p * step, std::min(candidates.size(), (p + 1) * step), found[p]); });
    }
    scan(0, std::min(candidates.size(), step), found[0]);
    for (std::thread& helper : helpers) {
      helper.join();
    }
    for (const auto& part : found) {
      ids.insert(ids.end(), part.begin(), part.end());
    }
  }
  previous_.words = words;
  previous_.field = field;
  previous_.version = version_;
  previous_.ids = ids;
  return ids;
}

bool Index::Narrows(const std::vector<std::string>& words, Field field) const {
  if (previous_.version != version_ || previous_.field != field || previous_.words.empty() ||
      words.size() > MaxWords || previous_.words.size() > MaxWords) {
    return false;
  }
  // Each earlier word must be inside a new one. A year is matched whole,
  // so a word grown into a year ("197" into "1979") can find cards the
  // shorter one did not.
  return std::all_of(
      previous_.words.begin(), previous_.words.end(), [&](const std::string& before) {
        return std::any_of(words.begin(), words.end(), [&](const std::string& now) {
          if (now == before) {
            return true;
          }
          if (field == Field::Annee || now.find(before) == std::string::npos) {
            return false;
          }
          if (field != Field::All) {
            return true;
          }
          const std::int64_t token =
              tokens_.Find(now, Hash(now), [this](std::uint32_t id) { return KeyOf(true, id); });
          return token < 0 || yearTokens_.count(static_cast<std::uint32_t>(token)) == 0;
        });
      });
}

std::size_t Index::MemoryBytes() const {
  return arena_.capacity() + cards_.capacity() * sizeof(Entry) + dictionary_.capacity() +
         tokenStart_.capacity() * sizeof(std::uint32_t) +
         order_.capacity() * sizeof(std::uint32_t) + files_.Bytes() + tokens_.Bytes();
}

void Index::Compact() {
  if (arena_.capacity() > arena_.size() + arena_.size() / 4) {
    arena_.shrink_to_fit();
  }
  if (dictionary_.capacity() > dictionary_.size() + dictionary_.size() / 4) {
    dictionary_.shrink_to_fit();
  }
  cards_.shrink_to_fit();
  tokenStart_.shrink_to_fit();
}

// ---- Reading ----

bool ReadCardFile(const std::string& path, Card::Lines& lines, Stamp& stamp) {
  // Non-blocking, so that a FIFO named like a card cannot hang the search.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  for (std::string& line : lines) {
    line.clear();
  }
  // Streamed by the card's line rules (CR or CR LF ends a line, Ctrl+Z the
  // text, eight lines), keeping at most MaxIndexedBytes of each line, so
  // that a huge card costs neither its size in memory nor a copy.
  int current = 0;
  bool afterCr = false;
  bool ended = false;
  std::int64_t total = 0;
  char buffer[65536];
  while (ok && !ended) {
    const ssize_t got = CardIo::ReadSome(fd, buffer, sizeof buffer);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) {
      break;
    }
    total += got;
    const char* p = buffer;
    const char* const end = buffer + got;
    if (afterCr && *p == '\n') {
      ++p;
    }
    afterCr = false;
    while (p < end) {
      const char* stop = p;
      while (stop < end && *stop != '\r' && *stop != 26) {
        ++stop;
      }
      std::string& line = lines[current];
      const std::size_t room = MaxIndexedBytes - std::min(MaxIndexedBytes, line.size());
      line.append(p, std::min(room, static_cast<std::size_t>(stop - p)));
      if (stop == end) {
        break;
      }
      if (*stop == 26 || ++current == Card::LineCount) {
        ended = true;
        break;
      }
      p = stop + 1;
      if (p == end) {
        afterCr = true;
      } else if (*p == '\n') {
        ++p;
      }
    }
    // The size the stamp records is read: a card written meanwhile has a
    // new stamp and is read again at the next search.
    if (total >= st.st_size && got < static_cast<ssize_t>(sizeof buffer)) {
      break;
    }
  }
  close(fd);
  if (!ok) {
    return false;
  }
  stamp.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.size = st.st_size;
  stamp.inode = st.st_ino;
  return true;
}

Outcome Refresh(Index& index, std::shared_mutex& lock, const std::string& filmPath,
                const std::vector<std::string>& words, Field field, const std::atomic<bool>& cancel,
                const Events& events, unsigned threads) {
  Outcome outcome;
  const std::vector<std::string> names = FilmDir::ListCards(filmPath);
  std::atomic<bool> knownChanged = false;
  {
    std::unique_lock write(lock);
    if (index.folder != filmPath) {
      index.Clear();
      index.folder = filmPath;
    }
    if (index.Size() > 0) {
      const std::unordered_set<std::string_view> listed(names.begin(), names.end());
      for (const std::string& file : index.Files()) {
        if (listed.count(file) == 0) {
          index.Remove(file);
          knownChanged = true;
        }
      }
    }
  }

  constexpr std::size_t kChunk = 64;
  const std::size_t total = names.size();
  std::atomic<std::size_t> next = 0, done = 0, read = 0, unreadable = 0;
  std::mutex reportOrder;  // progress never goes back
  std::size_t reported = 0;

  const auto work = [&] {
    struct Item {
      const std::string* file;
      bool ok;
      bool match;
      Card::Lines lines, folded;
      Stamp stamp;
    };
    // Kept from chunk to chunk, so that their strings' memory is reused.
    std::vector<Item> items(kChunk);
    std::size_t used = 0;
    std::string path;
    while (!cancel.load(std::memory_order_relaxed)) {
      const std::size_t begin = next.fetch_add(kChunk);
      if (begin >= total) {
        break;
      }
      const std::size_t end = std::min(begin + kChunk, total);
      used = 0;
      // One look at the index for the whole chunk, so that readers do not
      // wait on each other card by card.
      std::vector<std::int64_t> knownIds(end - begin, -1);
      std::vector<Stamp> knownStamps(end - begin);
      {
        std::shared_lock look(lock);
        if (index.Size() > 0) {
          for (std::size_t i = begin; i < end; ++i) {
            knownIds[i - begin] = index.Find(names[i]);
            if (knownIds[i - begin] >= 0) {
              knownStamps[i - begin] =
                  index.StampOf(static_cast<std::uint32_t>(knownIds[i - begin]));
            }
          }
        }
      }
      for (std::size_t i = begin; i < end && !cancel.load(std::memory_order_relaxed); ++i) {
        const std::string& file = names[i];
        path.assign(filmPath).append(file);
        const bool known = knownIds[i - begin] >= 0;
        // A card known already is read again only when its stamp moved; an
        // unknown one is read at once, with no look before.
        struct stat st {};
        if (known && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            knownStamps[i - begin] ==
                Stamp{std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                      st.st_size, st.st_ino}) {
          continue;
        }
        Item& item = items[used];
        item.file = &file;
        item.match = false;
        item.ok = ReadCardFile(path, item.lines, item.stamp);
        if (item.ok) {
          for (int line = 0; line < Card::LineCount; ++line) {
            FoldInto(item.folded[line], item.lines[line]);
          }
          item.match = Matches(item.folded, words, field);
          ++read;
        } else {
          ++unreadable;
        }
        if (known) {
          knownChanged = true;
        }
        if (item.ok || known) {
          ++used;
        }
      }
      std::vector<std::uint32_t> matched;
      if (used > 0) {
        std::unique_lock write(lock);
        for (std::size_t i = 0; i < used; ++i) {
          const Item& item = items[i];
          if (!item.ok) {
            index.Remove(*item.file);
            continue;
          }
          const std::uint32_t id = index.Put(*item.file, item.lines, item.folded, item.stamp);
          if (item.match) {
            matched.push_back(id);
          }
        }
      }
      const std::size_t finished = done += end - begin;
      if (!matched.empty() && events.found) {
        events.found(std::move(matched));
      }
      if (events.progress) {
        std::lock_guard order(reportOrder);
        reported = std::max(reported, std::min(finished, total));
        events.progress(reported, total);
      }
    }
  };

  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < std::max(1u, threads); ++t) {
    helpers.emplace_back(work);
  }
  work();
  for (std::thread& helper : helpers) {
    helper.join();
  }
  outcome.cancelled = cancel.load();
  outcome.knownChanged = knownChanged;
  outcome.read = read;
  outcome.unreadable = unreadable;
  if (outcome.read > 0 && !outcome.cancelled) {
    std::unique_lock write(lock);
    index.Compact();
  }
  return outcome;
}

}  // namespace FilmSearch
