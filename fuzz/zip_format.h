#pragma once

// The zip format written and read again without the product's reader: a
// writer over zlib for round trips, and a minimal parse of the central
// directory (ZIP64 included) to check what the reader gives out.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZipFormat {

struct Entry {
  std::string name;
  std::string data;
  bool deflate = false;
  std::string localName;  // the local header's name when it differs, else ""
};

struct Options {
  bool descriptor = false;  // sizes and CRC after the data (flag bit 3)
  bool zip64 = false;       // sizes and offsets in ZIP64 extra fields and end records
  std::string comment;
};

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

inline std::string Deflate(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::uint32_t Crc(std::string_view data) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                          reinterpret_cast<const Bytef*>(data.data()),
                                          static_cast<uInt>(data.size())));
}

inline std::string Write(const std::vector<Entry>& entries, const Options& options) {
  std::string zip, central;
  for (const Entry& e : entries) {
    const std::string stored = e.deflate ? Deflate(e.data) : e.data;
    const std::uint32_t crc = Crc(e.data);
    const std::uint64_t offset = zip.size();
    const std::string& local = e.localName.empty() ? e.name : e.localName;
    const std::uint16_t flags = options.descriptor ? 8 : 0;
    const std::uint16_t method = e.deflate ? 8 : 0;
    std::string localExtra, centralExtra;
    if (options.zip64) {
      Put16(localExtra, 1);
      Put16(localExtra, 16);
      Put64(localExtra, options.descriptor ? 0 : e.data.size());
      Put64(localExtra, options.descriptor ? 0 : stored.size());
      Put16(centralExtra, 1);
      Put16(centralExtra, 24);
      Put64(centralExtra, e.data.size());
      Put64(centralExtra, stored.size());
      Put64(centralExtra, offset);
    }
    Put32(zip, 0x04034b50);
    Put16(zip, options.zip64 ? 45 : 20);
    Put16(zip, flags);
    Put16(zip, method);
    Put32(zip, 0x5A210000);  // a DOS date and time
    Put32(zip, options.descriptor ? 0 : crc);
    Put32(zip, options.zip64 ? 0xFFFFFFFFu : options.descriptor ? 0 : stored.size());
    Put32(zip, options.zip64 ? 0xFFFFFFFFu : options.descriptor ? 0 : e.data.size());
    Put16(zip, static_cast<std::uint32_t>(local.size()));
    Put16(zip, static_cast<std::uint32_t>(localExtra.size()));
    zip += local + localExtra + stored;
    if (options.descriptor) {
      Put32(zip, 0x08074b50);
      Put32(zip, crc);
      if (options.zip64) {
        Put64(zip, stored.size());
        Put64(zip, e.data.size());
      } else {
        Put32(zip, static_cast<std::uint32_t>(stored.size()));
        Put32(zip, static_cast<std::uint32_t>(e.data.size()));
      }
    }
    Put32(central, 0x02014b50);
    Put16(central, 0x031E);  // made on Unix
    Put16(central, options.zip64 ? 45 : 20);
    Put16(central, flags);
    Put16(central, method);
    Put32(central, 0x5A210000);
    Put32(central, crc);
    Put32(central, options.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(stored.size()));
    Put32(central, options.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.data.size()));
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, static_cast<std::uint32_t>(centralExtra.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0100644u << 16);
    Put32(central, options.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset));
    central += e.name + centralExtra;
  }
  const std::uint64_t centralAt = zip.size();
  zip += central;
  if (options.zip64) {
    const std::uint64_t recordAt = zip.size();
    Put32(zip, 0x06064b50);
    Put64(zip, 44);
    Put16(zip, 45);
    Put16(zip, 45);
    Put32(zip, 0);
    Put32(zip, 0);
    Put64(zip, entries.size());
    Put64(zip, entries.size());
    Put64(zip, central.size());
    Put64(zip, centralAt);
    Put32(zip, 0x07064b50);
    Put32(zip, 0);
    Put64(zip, recordAt);
    Put32(zip, 1);
  }
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, options.zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  Put16(zip, options.zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  Put32(zip, options.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(central.size()));
  Put32(zip, options.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(centralAt));
  Put16(zip, static_cast<std::uint32_t>(options.comment.size()));
  zip += options.comment;
  return zip;
}

// One entry of the central directory as it announces itself.
struct Announced {
  std::string name;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

inline std::uint64_t Get(std::string_view b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  }
  return v;
}

// The central directory of `zip`, or nothing when it cannot be found whole.
inline std::optional<std::vector<Announced>> CentralDirectory(std::string_view zip) {
  if (zip.size() < 22) {
    return std::nullopt;
  }
  std::size_t end = zip.size() - 22;
  const std::size_t lowest = zip.size() > 65557 ? zip.size() - 65557 : 0;
  while (Get(zip, end, 4) != 0x06054b50) {
    if (end == lowest) {
      return std::nullopt;
    }
    --end;
  }
  std::uint64_t count = Get(zip, end + 10, 2);
  std::uint64_t size = Get(zip, end + 12, 4);
  std::uint64_t offset = Get(zip, end + 16, 4);
  if ((count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) && end >= 20 &&
      Get(zip, end - 20, 4) == 0x07064b50) {
    const std::uint64_t record = Get(zip, end - 20 + 8, 8);
    if (record > zip.size() || zip.size() - record < 56 || Get(zip, record, 4) != 0x06064b50) {
      return std::nullopt;
    }
    count = Get(zip, record + 32, 8);
    size = Get(zip, record + 40, 8);
    offset = Get(zip, record + 48, 8);
  }
  if (offset > zip.size() || size > zip.size() - offset) {
    return std::nullopt;
  }
  std::vector<Announced> entries;
  std::size_t p = offset;
  const std::size_t limit = offset + size;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (p + 46 > limit || Get(zip, p, 4) != 0x02014b50) {
      return std::nullopt;
    }
    Announced a;
    a.crc = static_cast<std::uint32_t>(Get(zip, p + 16, 4));
    a.size = Get(zip, p + 24, 4);
    const std::size_t nameLength = Get(zip, p + 28, 2);
    const std::size_t extraLength = Get(zip, p + 30, 2);
    const std::size_t commentLength = Get(zip, p + 32, 2);
    if (p + 46 + nameLength + extraLength + commentLength > limit) {
      return std::nullopt;
    }
    a.name.assign(zip.substr(p + 46, nameLength));
    // The ZIP64 field holds, in order, only the values its header left at ~0.
    for (std::size_t x = p + 46 + nameLength; x + 4 <= p + 46 + nameLength + extraLength;) {
      const std::size_t id = Get(zip, x, 2);
      const std::size_t length = Get(zip, x + 2, 2);
      if (x + 4 + length > p + 46 + nameLength + extraLength) {
        break;
      }
      if (id == 1 && a.size == 0xFFFFFFFF && length >= 8) {
        a.size = Get(zip, x + 4, 8);
      }
      x += 4 + length;
    }
    entries.push_back(std::move(a));
    p += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

}  // namespace ZipFormat
