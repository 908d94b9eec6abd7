#pragma once

// PNG files put together chunk by chunk, each with its CRC, for the tests of
// the thumbnail cache: any header, text or damage that a cached "thumbnail"
// written by another program (or an attacker) may hold. Needs zlib.

#include <zlib.h>

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace test {

inline void PutPngBig32(QByteArray& out, std::uint32_t value) {
  out.append(static_cast<char>(value >> 24));
  out.append(static_cast<char>(value >> 16));
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value));
}

// Length, type, data and the CRC of type and data.
inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray chunk;
  PutPngBig32(chunk, static_cast<std::uint32_t>(data.size()));
  const QByteArray body = type + data;
  chunk += body;
  PutPngBig32(chunk,
              static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.constData()),
                                               static_cast<uInt>(body.size()))));
  return chunk;
}

inline QByteArray PngHeader(std::uint32_t width, std::uint32_t height, int depth = 8,
                            int colourType = 2) {
  QByteArray data;
  PutPngBig32(data, width);
  PutPngBig32(data, height);
  data.append(static_cast<char>(depth));
  data.append(static_cast<char>(colourType));
  data.append(QByteArray(3, '\0'));  // deflate, adaptive filtering, no interlace
  return PngChunk("IHDR", data);
}

inline QByteArray Deflated(const QByteArray& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()),
                9) != Z_OK) {
    qFatal("zlib cannot deflate");
  }
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

inline QByteArray PngText(const QByteArray& key, const QByteArray& value) {
  return PngChunk("tEXt", key + '\0' + value);
}
inline QByteArray PngZText(const QByteArray& key, const QByteArray& value) {
  return PngChunk("zTXt", key + '\0' + '\0' + Deflated(value));
}
// No language, no translated keyword.
inline QByteArray PngIText(const QByteArray& key, const QByteArray& value, bool compressed) {
  return PngChunk("iTXt", key + '\0' + (compressed ? '\1' : '\0') + '\0' + '\0' + '\0' +
                              (compressed ? Deflated(value) : value));
}

// IDAT of a black RGB picture, every row unfiltered: `height` rows of 1 +
// 3 x `width` zero bytes, deflated a row at a time (a 5600 x 5600 one takes
// about 90 KB, and never its 94 MB of rows at once).
inline QByteArray PngBlackPixels(std::uint32_t width, std::uint32_t height) {
  const QByteArray row(1 + 3 * static_cast<qsizetype>(width), '\0');
  z_stream zip{};
  if (deflateInit(&zip, 9) != Z_OK) {
    qFatal("zlib cannot deflate");
  }
  QByteArray out;
  char buffer[16384];
  for (std::uint32_t y = 0; y < height; ++y) {
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
    zip.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      zip.next_out = reinterpret_cast<Bytef*>(buffer);
      zip.avail_out = sizeof buffer;
      deflate(&zip, flush);
      out.append(buffer, static_cast<qsizetype>(sizeof buffer - zip.avail_out));
    } while (zip.avail_out == 0);
  }
  deflateEnd(&zip);
  return PngChunk("IDAT", out);
}

inline QByteArray PngEnd() { return PngChunk("IEND", {}); }

// The signature, then `chunks` as they are.
inline QByteArray Png(const QList<QByteArray>& chunks) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  for (const QByteArray& chunk : chunks) {
    png += chunk;
  }
  return png;
}

}  // namespace test
