/*
 * Encodes a picture as PNG bytes in memory: signature, header, text chunks, one pixel chunk, end
 * chunk. The small chunks are appended by Chunk(), while the pixel chunk is written through raw
 * pointers into space sized beforehand, so the size computed for it must equal what the row loop
 * writes. The Adler-32 sum grows as the rows are copied, and the CRC is taken once the chunk is
 * complete.
 */
#include "wall/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Most significant byte first, as PNG wants, whatever the machine's own order: 258 becomes 00 00
// 01 02.
void PutBig32(QByteArray& out, std::uint32_t value) {
  out.append(static_cast<char>(value >> 24));
  out.append(static_cast<char>(value >> 16));
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value));
}

// Length, type, data, then the CRC of type and data.
void Chunk(QByteArray& out, const char type[4], const QByteArray& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length, which the CRC leaves out, and kept as an offset because append() may
  // move the buffer.
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + start),
                          static_cast<uInt>(out.size() - start));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text) {
  if (image.isNull()) {
    return {};
  }
  const bool alpha = image.hasAlphaChannel();
  // Both formats hold one 32-bit QRgb per pixel, which the row loop relies on. ARGB32 is not
  // premultiplied, as PNG expects of its colours.
  const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int width = pixels.width();
  const int height = pixels.height();
  const int channels = alpha ? 4 : 3;
  // A 128-pixel RGB row takes 385 bytes, so 128 such rows make 49280.
  const qsizetype row = static_cast<qsizetype>(width) * channels + 1;  // filter byte first
  const qsizetype raw = row * height;

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  header.append(char(8));              // bits per sample
  header.append(char(alpha ? 6 : 2));  // RGBA or RGB
  header.append(char(0));              // deflate
  header.append(char(0));              // adaptive filtering
  header.append(char(0));              // no interlace
  Chunk(png, "IHDR", header);
  for (const auto& [key, value] : text) {
    Chunk(png, "tEXt", key + '\0' + value);
  }

  // IDAT: a zlib stream of stored blocks, the rows written straight into it
  // (filter 0, then R G B [A] of each pixel), in one pass.
  constexpr qsizetype kBlock = 65535;
  // Rounded up, as a stored block's 16-bit length stops at 65535. A 256 x 256 RGBA picture has
  // 262400 raw bytes: four full blocks and a fifth of 260.
  const qsizetype blocks = (raw + kBlock - 1) / kBlock;
  // The zlib header, 5 bytes ahead of each block, the rows, then the Adler-32 sum.
  const qsizetype dataSize = 2 + blocks * 5 + raw + 4;
  const qsizetype chunkAt = png.size();
  // 8 bytes for length and type, 4 for the CRC. Nothing may be appended to `png` while `out` and
  // `at` are in use, since it could move the buffer under them.
  png.resize(chunkAt + 8 + dataSize + 4);
  auto* out = reinterpret_cast<uchar*>(png.data()) + chunkAt;
  const auto big32 = [](uchar* at, std::uint32_t value) {
    at[0] = static_cast<uchar>(value >> 24);
    at[1] = static_cast<uchar>(value >> 16);
    at[2] = static_cast<uchar>(value >> 8);
    at[3] = static_cast<uchar>(value);
  };
  big32(out, static_cast<std::uint32_t>(dataSize));
  std::copy_n("IDAT", 4, out + 4);
  uchar* at = out + 8;
  *at++ = 0x78;
  *at++ = 0x01;
  uLong sum = adler32(0L, nullptr, 0);
  qsizetype left = 0;  // bytes left in the current block
  qsizetype done = 0;
  // Copies bytes into the stream and opens a new block whenever the current one is full, so a row
  // may straddle two blocks.
  const auto put = [&](const uchar* bytes, qsizetype count) {
    while (count > 0) {
      if (left == 0) {
        left = std::min(kBlock, raw - done);
        const auto n = static_cast<std::uint16_t>(left);
        const auto complement = static_cast<std::uint16_t>(~n);
        // The final flag goes on the block that reaches the end of the rows: with 262140 of 262400
        // bytes done, `left` is 260 and the flag is 1.
        at[0] = done + left == raw ? 1 : 0;
        at[1] = static_cast<uchar>(n & 0xFF);
        at[2] = static_cast<uchar>(n >> 8);
        at[3] = static_cast<uchar>(complement & 0xFF);
        at[4] = static_cast<uchar>(complement >> 8);
        at += 5;
      }
      const qsizetype part = std::min(left, count);
      std::copy_n(bytes, part, at);
      sum = adler32(sum, at, static_cast<uInt>(part));
      at += part;
      bytes += part;
      count -= part;
      left -= part;
      done += part;
    }
  };
  std::vector<uchar> line(static_cast<std::size_t>(row));
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    uchar* p = line.data();
    *p++ = 0;
    for (int x = 0; x < width; ++x) {
      const QRgb c = in[x];
      *p++ = static_cast<uchar>(qRed(c));
      *p++ = static_cast<uchar>(qGreen(c));
      *p++ = static_cast<uchar>(qBlue(c));
      if (alpha) {
        *p++ = static_cast<uchar>(qAlpha(c));
      }
    }
    put(line.data(), row);
  }
  big32(at, static_cast<std::uint32_t>(sum));
  at += 4;
  // Starts at the type, past the length, and covers the Adler-32 sum, which therefore has to be in
  // place first.
  const uLong crc = crc32(0L, out + 4, static_cast<uInt>(4 + dataSize));
  big32(at, static_cast<std::uint32_t>(crc));

  Chunk(png, "IEND", {});
  return png;
}
