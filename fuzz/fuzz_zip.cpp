// The zip reader of Tellico files. Two kinds of input, by the first byte:
// - hostile bytes taken as an archive: whatever the reader gives out must be
//   what the central directory announces (name, size, CRC), inside the
//   limits, and a refused entry leaves no file behind;
// - a list of entries written as a zip with zlib (stored or deflated, with
//   data descriptors, a comment, ZIP64): every entry of a safe name comes back
//   byte for byte, and an archive holding one name twice, or an entry whose
//   local name is not its central one, is refused whole.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exchange/zip_reader.h"
#include "fuzz/oracle.h"
#include "fuzz/outside.h"
#include "fuzz/zip_format.h"

namespace {

constexpr std::uint64_t kEntryLimit = 1 << 20;
constexpr std::uint64_t kTotalLimit = 3 << 20;

std::unique_ptr<Zip::Reader> Open(const std::string& path) {
  Zip::Limits limits;
  limits.entry = kEntryLimit;
  limits.total = kTotalLimit;
  try {
    return std::make_unique<Zip::Reader>(path, limits);
  } catch (const Zip::Error& e) {
    Check(e.what()[0] != '\0', "a refusal without a message");
    return nullptr;
  }
}

// Extracts `name`; the bytes, or nothing when the reader refused it.
std::optional<std::string> Extract(Zip::Reader& reader, const std::string& name) {
  const std::string to = Outside::Folder() + "/entry";
  try {
    reader.Extract(name, to);
  } catch (const Zip::Error& e) {
    Check(e.what()[0] != '\0', "a refusal without a message");
    Check(!std::filesystem::exists(to), "a refused entry left its file");
    return std::nullopt;
  }
  std::string bytes = Outside::ReadFile(to);
  std::filesystem::remove(to);
  return bytes;
}

void Hostile(std::string_view archive) {
  const std::string path = Outside::Folder() + "/hostile.zip";
  Outside::WriteFile(path, archive);
  auto reader = Open(path);
  if (!reader) {
    return;
  }
  const auto announced = ZipFormat::CentralDirectory(archive);
  std::uint64_t total = 0;
  for (const std::string& name : reader->Names()) {
    Check(Zip::SafeName(name), "a name leaving the archive is given out");
    Check(reader->Has(name), "a name given out is not there");
    if (announced) {
      Check(std::any_of(
                announced->begin(), announced->end(),
                [&](const ZipFormat::Announced& a) { return ZipFormat::ReadAs(a.name, name); }),
            "a name given out is not in the central directory");
    }
    const auto bytes = Extract(*reader, name);
    if (!bytes) {
      continue;
    }
    total += bytes->size();
    Check(bytes->size() <= kEntryLimit, "an entry inflated past its limit");
    Check(total <= kTotalLimit, "the archive inflated past its limit");
    if (announced) {
      const std::uint32_t crc = ZipFormat::Crc(*bytes);
      Check(std::any_of(announced->begin(), announced->end(),
                        [&](const ZipFormat::Announced& a) {
                          return ZipFormat::ReadAs(a.name, name) && a.crc == crc;
                        }),
            "an entry's CRC is not the central directory's");
      Check(std::any_of(announced->begin(), announced->end(),
                        [&](const ZipFormat::Announced& a) {
                          return ZipFormat::ReadAs(a.name, name) && a.crc == crc &&
                                 a.size == bytes->size();
                        }),
            "sizes", "an entry's size is not the central directory's");
    }
  }
  Check(!Extract(*reader, "\x01 not an entry"), "an unknown name was extracted");
}

void RoundTrip(Outside::Bytes in) {
  const std::uint8_t flags = in.Byte();
  ZipFormat::Options options;
  options.descriptor = flags & 1;
  options.zip64 = flags & 2;
  if (flags & 4) {
    // A comment holding an end record's signature is ambiguous to every reader.
    options.comment = in.Short();
    std::replace(options.comment.begin(), options.comment.end(), 'P', 'p');
  }
  std::vector<ZipFormat::Entry> entries;
  while (!in.empty() && entries.size() < 64) {
    ZipFormat::Entry e;
    const std::uint8_t kind = in.Byte();
    e.name = in.Take(kind & 0x3F);
    e.deflate = kind & 0x40;
    if ((kind & 0x80) && (in.Byte() & 7) == 0) {
      e.localName = e.name + "x";  // the local header names another file
    }
    e.data = in.Take(in.U16());
    entries.push_back(std::move(e));
  }
  // The names the reader may give each entry; two entries one of whose
  // readings agree may be taken for one name given twice.
  std::vector<std::vector<std::string>> readings;
  for (const auto& e : entries) {
    readings.push_back(ZipFormat::Readings(e.name));
  }
  const auto meet = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::any_of(a.begin(), a.end(),
                       [&](const std::string& r) { return std::count(b.begin(), b.end(), r); });
  };
  std::vector<bool> maybeTwice(entries.size()), surelyTwice(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (i != j && meet(readings[i], readings[j])) {
        maybeTwice[i] = true;
        surelyTwice[i] = surelyTwice[i] || entries[i].name == entries[j].name ||
                         (readings[i].size() == 1 && readings[j].size() == 1);
      }
    }
  }
  const bool twice = std::count(maybeTwice.begin(), maybeTwice.end(), true) > 0;
  const bool surely = std::count(surelyTwice.begin(), surelyTwice.end(), true) > 0;
  const bool localDiffers = std::any_of(entries.begin(), entries.end(),
                                        [](const auto& e) { return !e.localName.empty(); });
  const char* tag = options.zip64 ? "zip64" : "roundtrip";

  const std::string path = Outside::Folder() + "/written.zip";
  Outside::WriteFile(path, ZipFormat::Write(entries, options));
  auto reader = Open(path);
  // An ambiguous archive is refused whole: which of two entries, or of a
  // local and a central name, is the true one cannot be told.
  Check(!reader || !surely, "duplicates", "an archive holding one name twice is read");
  Check(!reader || !localDiffers, "localname",
        "an archive whose local and central names differ is read");
  if (!reader) {
    Check(twice || localDiffers, tag, "a well-formed archive was refused");
    return;
  }
  const std::set<std::string> names(reader->Names().begin(), reader->Names().end());
  Check(names.size() == reader->Names().size(), "duplicates", "a name is given out twice");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    std::string listed;
    bool safe = true;
    for (const std::string& reading : readings[i]) {
      if (!Zip::SafeName(reading)) {
        safe = false;
        Check(names.count(reading) == 0, "a name leaving the archive is given out");
      } else if (names.count(reading) != 0) {
        listed = reading;
      }
    }
    if (!safe || maybeTwice[i]) {
      continue;
    }
    Check(!listed.empty(), tag, "an entry of a safe name is not given out");
    if (listed.empty()) {
      continue;
    }
    const auto bytes = Extract(*reader, listed);
    Check(bytes.has_value(), tag, "an entry of a well-formed archive was refused");
    Check(!bytes || *bytes == e.data, tag, "an entry does not read back as written");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) {
    return 0;
  }
  if (bytes[0] & 1) {
    RoundTrip(Outside::Bytes(bytes.substr(1)));
  } else {
    Hostile(bytes.substr(1));
  }
  return 0;
}
