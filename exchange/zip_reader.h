#pragma once

// The entries of a zip (a Tellico file) read through libzip. Hostile
// archives are expected: an archive holding one name twice, or whose local
// headers disagree with its central directory, is refused whole; names
// leaving their folder, encrypted entries and methods other than stored and
// deflated are refused alone. Inflating stops at the limits below whatever
// the headers claim: an entry's size, its ratio to the bytes stored, and the
// bytes given out in all (each entry counted once, however often it is read
// again).

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct zip;

namespace Zip {

class Error : public std::runtime_error {  // a French text naming the entry
 public:
  using std::runtime_error::runtime_error;
};

struct Limits {
  std::uint64_t entry = 1ull << 30;
  std::uint64_t total = 2ull << 30;
  // Inflated bytes per stored byte, past the first `free` bytes of an entry:
  // deflate rarely passes 20 on real text and pictures, a bomb reaches 1000.
  std::uint64_t ratio = 200;
  std::uint64_t free = 1ull << 20;
};

class Reader {
 public:
  // Reads the central directory; throws Error for a file that is no zip, an
  // inconsistent or ambiguous one, or one whose entries announce more than
  // the total limit.
  explicit Reader(const std::string& path, Limits limits = Limits());
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The names that can be read, and why the others were refused.
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<std::string>& Refused() const { return refused_; }
  bool Has(const std::string& name) const { return index_.count(name) > 0; }
  // Whether `name` is in the archive but was refused.
  bool Refuses(const std::string& name) const { return refusedNames_.count(name) > 0; }

  // Inflates the entry `name` into the file `to` (created or truncated).
  // Throws Error past a limit, for a damaged entry (one whose bytes do not
  // come to the size announced, even with the right CRC) or an unknown name;
  // the file is then removed.
  void Extract(const std::string& name, const std::string& to);
  // The same into an open descriptor, from its offset on (an unnamed file,
  // which a killed process leaves nowhere).
  void Extract(const std::string& name, int fd);
  // The entry's bytes in memory, no more than `most` + 1 of them: a longer
  // result says the entry is larger than `most`, and the rest is never
  // inflated (nor counted).
  std::string Bytes(const std::string& name, std::uint64_t most);

 private:
  // Inflates into `write` (false when it could not take the bytes), at most
  // `most` bytes.
  void Inflate(const std::string& name, std::uint64_t most,
               const std::function<bool(const char*, std::size_t)>& write);

  struct Entry {
    std::uint64_t index = 0;
    std::uint64_t stored = 0;
    std::uint64_t size = 0;     // as the central directory announces it
    std::uint64_t counted = 0;  // bytes of it already counted in `inflated_`
  };
  zip* archive_ = nullptr;
  Limits limits_;
  std::uint64_t inflated_ = 0;
  std::unordered_map<std::string, Entry> index_;
  std::unordered_set<std::string> refusedNames_;
  std::vector<std::string> names_;
  std::vector<std::string> refused_;
};

// Whether an entry name stays inside the archive's folder: not absolute, no
// ".." part, no backslash or drive letter.
bool SafeName(const std::string& name);

// A name as a message may show it: control characters and bytes that are no
// UTF-8 written as \xHH, so that nothing reaches a terminal raw.
std::string Printable(const std::string& name);

}  // namespace Zip
