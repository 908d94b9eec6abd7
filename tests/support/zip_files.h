#pragma once

// Zip archives as small as the tests need, honest or hostile: headers that
// understate an entry's size, a local name other than the central one, the
// ZIP64 layout (sizes and offsets in extra fields, the ZIP64 end records),
// entries stored rather than deflated. Needs zlib (ZLIB::ZLIB).

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct ZipEntry {
  std::string name;
  std::string data;
  std::uint32_t claimed = 0;  // the size the headers announce; 0: the real one
  std::string localName{};    // the local header's name; "" : the same as the central one
  bool stored = false;        // kept as it is rather than deflated
};

namespace zip_detail {

inline void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void Put64(std::string& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}

inline std::string Deflated(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

}  // namespace zip_detail

// The archive's bytes. With `zip64`, every size and offset goes through the
// ZIP64 extra fields and the end records are ZIP64 ones, as writers do past
// 4 GB or 65,535 entries.
inline std::string MakeZip(const std::vector<ZipEntry>& entries, bool zip64 = false) {
  using namespace zip_detail;
  std::string zip;
  std::string directory;
  const std::uint16_t version = zip64 ? 45 : 20;
  for (const auto& entry : entries) {
    const std::string packed = entry.stored ? entry.data : Deflated(entry.data);
    const std::uint16_t method = entry.stored ? 0 : 8;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size()));
    const std::uint64_t size = entry.claimed != 0 ? entry.claimed : entry.data.size();
    const std::uint64_t offset = zip.size();
    const std::string& localName = entry.localName.empty() ? entry.name : entry.localName;
    std::string localExtra;
    std::string centralExtra;
    if (zip64) {
      Put16(localExtra, 1), Put16(localExtra, 16), Put64(localExtra, size);
      Put64(localExtra, packed.size());
      Put16(centralExtra, 1), Put16(centralExtra, 24), Put64(centralExtra, size);
      Put64(centralExtra, packed.size()), Put64(centralExtra, offset);
    }
    const std::uint32_t mark = 0xFFFFFFFFu;
    Put32(zip, 0x04034b50);
    Put16(zip, version), Put16(zip, 0), Put16(zip, method), Put32(zip, 0), Put32(zip, crc);
    Put32(zip, zip64 ? mark : static_cast<std::uint32_t>(packed.size()));
    Put32(zip, zip64 ? mark : static_cast<std::uint32_t>(size));
    Put16(zip, static_cast<std::uint32_t>(localName.size()));
    Put16(zip, static_cast<std::uint32_t>(localExtra.size()));
    zip += localName + localExtra + packed;
    Put32(directory, 0x02014b50);
    Put16(directory, version), Put16(directory, version), Put16(directory, 0);
    Put16(directory, method), Put32(directory, 0), Put32(directory, crc);
    Put32(directory, zip64 ? mark : static_cast<std::uint32_t>(packed.size()));
    Put32(directory, zip64 ? mark : static_cast<std::uint32_t>(size));
    Put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    Put16(directory, static_cast<std::uint32_t>(centralExtra.size()));
    Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
    Put32(directory, 0), Put32(directory, zip64 ? mark : static_cast<std::uint32_t>(offset));
    directory += entry.name + centralExtra;
  }
  const std::uint64_t start = zip.size();
  zip += directory;
  if (zip64) {
    const std::uint64_t end64 = zip.size();
    Put32(zip, 0x06064b50), Put64(zip, 44), Put16(zip, 45), Put16(zip, 45);
    Put32(zip, 0), Put32(zip, 0), Put64(zip, entries.size()), Put64(zip, entries.size());
    Put64(zip, directory.size()), Put64(zip, start);
    Put32(zip, 0x07064b50), Put32(zip, 0), Put64(zip, end64), Put32(zip, 1);
  }
  const bool big = zip64 || entries.size() > 0xFFFF;
  Put32(zip, 0x06054b50);
  Put16(zip, 0), Put16(zip, 0);
  Put16(zip, big ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  Put16(zip, big ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  Put32(zip, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(directory.size()));
  Put32(zip, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(start));
  Put16(zip, 0);
  return zip;
}

}  // namespace test
