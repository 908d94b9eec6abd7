#include "wall/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

void PutBig32(QByteArray& out, std::uint32_t value) {
  out.append(static_cast<char>(value >> 24));
  out.append(static_cast<char>(value >> 16));
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value));
}

// Length, type, data, then the CRC of type and data.
void Chunk(QByteArray& out, const char type[4], const QByteArray& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + start),
                          static_cast<uInt>(out.size() - start));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

// A zlib stream of stored deflate blocks holding `raw`.
QByteArray Stored(const QByteArray& raw) {
  constexpr qsizetype kBlock = 65535;
  QByteArray out;
  out.reserve(raw.size() + raw.size() / kBlock * 5 + 16);
  out.append(char(0x78)).append(char(0x01));
  qsizetype at = 0;
  do {
    const qsizetype length = std::min(kBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.append(char(last ? 1 : 0));
    const auto n = static_cast<std::uint16_t>(length);
    const auto complement = static_cast<std::uint16_t>(~n);
    out.append(static_cast<char>(n & 0xFF)).append(static_cast<char>(n >> 8));
    out.append(static_cast<char>(complement & 0xFF)).append(static_cast<char>(complement >> 8));
    out.append(raw.constData() + at, length);
    at += length;
  } while (at < raw.size());
  const uLong sum =
      adler32(1L, reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uInt>(raw.size()));
  PutBig32(out, static_cast<std::uint32_t>(sum));
  return out;
}

}  // namespace

QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text) {
  if (image.isNull()) {
    return {};
  }
  const bool alpha = image.hasAlphaChannel();
  const QImage pixels =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int width = pixels.width();
  const int height = pixels.height();
  const qsizetype stride = static_cast<qsizetype>(width) * (alpha ? 4 : 3);

  // Each row: filter byte 0 (none), then the row as it is.
  QByteArray raw(static_cast<qsizetype>(height) * (stride + 1), Qt::Uninitialized);
  for (int y = 0; y < height; ++y) {
    char* out = raw.data() + static_cast<qsizetype>(y) * (stride + 1);
    out[0] = 0;
    std::copy_n(reinterpret_cast<const char*>(pixels.constScanLine(y)), stride, out + 1);
  }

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
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", {});
  return png;
}
