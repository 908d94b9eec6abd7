#pragma once

// Just enough of the zip format to read a Tellico file: the central
// directory, then chosen entries stored or deflated (zlib). Hostile
// archives are expected: names leaving their folder are refused, and no
// entry is inflated past 100 MB, nor a whole archive past 2 GB, whatever
// its headers claim: the limits are checked while inflating.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zip {

class Error : public std::runtime_error {  // a French text naming the entry
 public:
  using std::runtime_error::runtime_error;
};

struct Limits {
  std::uint64_t entry = 100ull << 20;
  std::uint64_t total = 2ull << 30;
};

class Reader {
 public:
  // Reads the central directory; throws Error for a file that is no zip or
  // whose entries announce more than the total limit.
  explicit Reader(const std::string& path, Limits limits = Limits());
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The names that can be read, and why the others were refused.
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<std::string>& Refused() const { return refused_; }
  bool Has(const std::string& name) const;

  // Inflates the entry `name` into the file `to` (created or truncated).
  // Throws Error past a limit, for a damaged entry or an unknown name; the
  // file is then removed.
  void Extract(const std::string& name, const std::string& to);

 private:
  struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t local = 0;  // offset of the local header
  };
  const Entry* Find(const std::string& name) const;
  std::FILE* file_ = nullptr;
  Limits limits_;
  std::uint64_t inflated_ = 0;  // bytes given out so far, all entries
  std::vector<Entry> entries_;
  std::vector<std::string> names_;
  std::vector<std::string> refused_;
};

// Whether an entry name stays inside the archive's folder: not absolute, no
// ".." part, no backslash or drive letter.
bool SafeName(const std::string& name);

}  // namespace Zip
