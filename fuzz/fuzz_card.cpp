// The card reader: the whole-file parse, the streaming line reader and the
// file routines must agree on every input; the actor split must give back
// the names it was given; parsed lines must survive being written again.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cards/file/card.h"
#include "cards/file/card_lines.h"
#include "cards/file/file_io.h"
#include "cards/file/op_film.h"
#include "cards/search/card_reading.h"
#include "fuzz/oracle.h"

namespace {

// The bytes as a file in memory, reachable by a path, so that the same
// routines as for a card on disk read it.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(memfd_create("card", MFD_CLOEXEC)) {
    Check(fd_ >= 0, "memfd_create");
    Check(CardIo::WriteAll(fd_, bytes) == 0, "write");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

void CheckLines(std::string_view bytes) {
  const Card::Lines whole = Card::ParseLines(bytes);
  for (const auto& line : whole) {
    Check(line.find('\r') == std::string::npos, "a parsed line holds CR");
    Check(line.find('\x1a') == std::string::npos, "a parsed line holds byte 26");
  }

  MemoryFile file(bytes);
  for (int n = 0; n <= Card::LineCount; ++n) {
    const std::string line = Op_Film::ReadFilmLine(file.path(), static_cast<std::uint8_t>(n));
    const std::string expected = n >= 1 ? whole[n - 1] : std::string();
    Check(line == expected, "streaming read disagrees with the whole-file parse");
  }
  Check(Card::ReadCard(file.path()) == whole, "ReadCard disagrees with ParseLines");
  // What the window shows: each line cut, never another line's bytes.
  const size_t cut = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 40;
  Card::Lines shown = whole;
  for (auto& line : shown) {
    line.resize(std::min(line.size(), cut));
  }
  Check(Card::ReadCard(file.path(), cut) == shown, "a cut read disagrees with ParseLines");

  // Every reader shares one line splitter: fed in small pieces, as a file
  // is read in buffers, it must split as on the whole text.
  const size_t piece = bytes.size() < 2 ? 1 : 1 + static_cast<unsigned char>(bytes[1]) % 7;
  Card::Lines pieced;
  CardLines::Splitter splitter(Card::LineCount - 1);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    if (!splitter.Feed(bytes.substr(at, piece), CardLines::KeepLines(pieced))) {
      break;
    }
  }
  Check(pieced == whole, "a text read in pieces disagrees with ParseLines");
  // The search's own reading keeps the beginning of each line.
  Card::Lines indexed;
  FilmSearch::Stamp stamp;
  Check(FilmSearch::ReadCardFile(file.path(), indexed, stamp), "the search cannot read the card");
  Card::Lines kept = whole;
  for (auto& line : kept) {
    line.resize(std::min(line.size(), FilmSearch::MaxIndexedBytes));
  }
  Check(indexed == kept, "the search's reading disagrees with ParseLines");

  // Written back as a writer writes it, the card reads the same.
  std::string text;
  for (const auto& line : whole) {
    text += line;
    text += "\r\n";
  }
  Check(Card::ParseLines(text) == whole, "written lines do not read back");
}

void CheckActors(std::string_view bytes) {
  const std::string line(bytes);
  const auto names = Card::SplitActors(line);
  Check(!names.empty(), "no actor entry");
  Check(names.back().size() <= 256, "last name longer than 256");

  // Names that the card format can carry: no ";", none empty but the first
  // and the last, the last at most 256 bytes.
  std::vector<std::string> wanted;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\n') {
      std::string name = line.substr(start, i - start);
      std::erase(name, ';');
      wanted.push_back(std::move(name));
      start = i + 1;
    }
  }
  for (size_t i = 1; i + 1 < wanted.size(); ++i) {
    if (wanted[i].empty()) {
      wanted[i] = "x";
    }
  }
  if (wanted.back().size() > 256) {
    wanted.back().resize(256);
  }
  Check(Card::SplitActors(Card::JoinActors(wanted)) == wanted, "split after join");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckLines(bytes);
  CheckActors(bytes);
  return 0;
}
