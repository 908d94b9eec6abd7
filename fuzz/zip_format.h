#pragma once

// The zip format written and read again without the product's reader: a
// writer over zlib for round trips, and a minimal parse of the central
// directory (ZIP64 included) to check what the reader gives out.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/outside.h"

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

// Code page 437, the zip format's own for names not flagged UTF-8, as zip
// readers draw it: the control bytes as the IBM PC's glyphs, NUL a space.
constexpr char16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The names a zip reader may give for the raw name of an entry: a name of
// UTF-8 without control bytes (ASCII included) as it is; any other either as
// it is or read in code page 437, readers differing on which to guess.
inline std::vector<std::string> Readings(const std::string& raw) {
  const bool controls = std::any_of(raw.begin(), raw.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (!controls && Outside::ValidUtf8(raw)) {
    return {raw};
  }
  std::string cp437;
  for (const char c : raw) {
    const char16_t u = kCp437[static_cast<unsigned char>(c)];
    if (u < 0x80) {
      cp437 += static_cast<char>(u);
    } else if (u < 0x800) {
      cp437 += static_cast<char>(0xC0 | (u >> 6));
      cp437 += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      cp437 += static_cast<char>(0xE0 | (u >> 12));
      cp437 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      cp437 += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return {raw, cp437};
}

// Whether a name given out is one of the readings of `raw`.
inline bool ReadAs(const std::string& raw, const std::string& given) {
  const auto readings = Readings(raw);
  return std::find(readings.begin(), readings.end(), given) != readings.end();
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
