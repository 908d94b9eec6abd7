#include "wall/png_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

void SetBig32(uchar* at, std::uint32_t value) {
  at[0] = static_cast<uchar>(value >> 24);
  at[1] = static_cast<uchar>(value >> 16);
  at[2] = static_cast<uchar>(value >> 8);
  at[3] = static_cast<uchar>(value);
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

// PNG's predictor of a sample from its left, upper and upper-left ones,
// written as selects so that the compiler can vectorise the row.
int Paeth(int left, int up, int upLeft) {
  const int toLeft = std::abs(up - upLeft);
  const int toUp = std::abs(left - upLeft);
  const int toUpLeft = std::abs(left + up - 2 * upLeft);
  const int upOrCorner = toUp <= toUpLeft ? up : upLeft;
  return toLeft <= toUp && toLeft <= toUpLeft ? left : upOrCorner;
}

// `row` through the Paeth filter into `out` (filter byte first), given the
// row above (`up`, zeros for the first row).
void PaethRow(const uchar* row, const uchar* up, std::size_t count, int bpp, uchar* out) {
  out[0] = 4;
  const auto first = static_cast<std::size_t>(bpp);
  for (std::size_t i = 0; i < first && i < count; ++i) {
    out[1 + i] = static_cast<uchar>(row[i] - up[i]);
  }
  for (std::size_t i = first; i < count; ++i) {
    out[1 + i] = static_cast<uchar>(row[i] - Paeth(row[i - first], up[i], up[i - first]));
  }
}

// `row` through the Sub filter: each sample less the one on its left. No
// dependence on the row above, and a loop the compiler vectorises.
void SubRow(const uchar* row, std::size_t count, int bpp, uchar* out) {
  out[0] = 1;
  const auto first = std::min(static_cast<std::size_t>(bpp), count);
  std::copy_n(row, first, out + 1);
  for (std::size_t i = first; i < count; ++i) {
    out[1 + i] = static_cast<uchar>(row[i] - row[i - first]);
  }
}

// libdeflate's compressor at its fastest level, one per thread: it is not
// to be shared, and making one costs more than a thumbnail.
class QuickDeflater {
 public:
  QuickDeflater() : compressor_(libdeflate_alloc_compressor(1)) {}
  ~QuickDeflater() {
    if (compressor_ != nullptr) {
      libdeflate_free_compressor(compressor_);
    }
  }
  QuickDeflater(const QuickDeflater&) = delete;
  QuickDeflater& operator=(const QuickDeflater&) = delete;
  libdeflate_compressor* Get() const { return compressor_; }

 private:
  libdeflate_compressor* compressor_;
};

libdeflate_compressor* ThreadQuickDeflater() {
  thread_local QuickDeflater deflater;
  return deflater.Get();
}

// A deflate state kept by each thread for each packing and reset for each
// picture: zlib's quarter megabyte of window and tables, mapped, cleared and
// unmapped again for every thumbnail, took longer than deflating it.
class Deflater {
 public:
  explicit Deflater(PngPacking packing) {
    const int level = packing == PngPacking::Stored ? 0 : 6;
    const int strategy = packing == PngPacking::RunLength ? Z_RLE : Z_DEFAULT_STRATEGY;
    ready_ = deflateInit2(&zip_, level, Z_DEFLATED, 15, 8, strategy) == Z_OK;
  }
  ~Deflater() {
    if (ready_) {
      deflateEnd(&zip_);
    }
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The state, ready for a new stream; null when zlib could not make it.
  z_stream* Fresh() { return ready_ && deflateReset(&zip_) == Z_OK ? &zip_ : nullptr; }

 private:
  z_stream zip_{};
  bool ready_ = false;
};

z_stream* FreshDeflater(PngPacking packing) {
  thread_local Deflater runLength(PngPacking::RunLength);
  thread_local Deflater stored(PngPacking::Stored);
  thread_local Deflater level6(PngPacking::Level6);
  switch (packing) {
    case PngPacking::Stored:
      return stored.Fresh();
    case PngPacking::Level6:
      return level6.Fresh();
    default:
      return runLength.Fresh();
  }
}

}  // namespace

QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text,
                              PngPacking packing) {
  if (image.isNull()) {
    return {};
  }
  const bool alpha = image.hasAlphaChannel();
  const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int width = pixels.width();
  const int height = pixels.height();
  const int channels = alpha ? 4 : 3;
  const auto count = static_cast<std::size_t>(width) * channels;

  // The rows as PNG wants them, each after its filter byte, one filter for
  // every row: choosing row by row as libpng does costs more than it saves.
  std::vector<uchar> filtered((count + 1) * static_cast<std::size_t>(height));
  std::vector<uchar> previous(count, 0);
  std::vector<uchar> current(count);
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    uchar* p = current.data();
    for (int x = 0; x < width; ++x) {
      const QRgb c = in[x];
      *p++ = static_cast<uchar>(qRed(c));
      *p++ = static_cast<uchar>(qGreen(c));
      *p++ = static_cast<uchar>(qBlue(c));
      if (alpha) {
        *p++ = static_cast<uchar>(qAlpha(c));
      }
    }
    uchar* out = filtered.data() + static_cast<std::size_t>(y) * (count + 1);
    switch (packing) {
      case PngPacking::Quick:
        SubRow(current.data(), count, channels, out);
        break;
      case PngPacking::Stored:
        out[0] = 0;
        std::copy(current.begin(), current.end(), out + 1);
        break;
      default:
        PaethRow(current.data(), previous.data(), count, channels, out);
    }
    current.swap(previous);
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

  // IDAT deflated straight into place, its length and CRC set after.
  const qsizetype chunkAt = png.size();
  std::uint32_t dataSize = 0;
  if (packing == PngPacking::Quick) {
    libdeflate_compressor* quick = ThreadQuickDeflater();
    if (quick == nullptr) {
      return {};
    }
    const std::size_t bound = libdeflate_zlib_compress_bound(quick, filtered.size());
    png.resize(chunkAt + 8 + static_cast<qsizetype>(bound));
    auto* data = reinterpret_cast<uchar*>(png.data()) + chunkAt + 8;
    const std::size_t made =
        libdeflate_zlib_compress(quick, filtered.data(), filtered.size(), data, bound);
    if (made == 0) {
      return {};
    }
    dataSize = static_cast<std::uint32_t>(made);
  } else {
    z_stream* zip = FreshDeflater(packing);
    if (zip == nullptr) {
      return {};
    }
    const uLong bound = deflateBound(zip, static_cast<uLong>(filtered.size()));
    png.resize(chunkAt + 8 + static_cast<qsizetype>(bound));
    zip->next_in = filtered.data();
    zip->avail_in = static_cast<uInt>(filtered.size());
    zip->next_out = reinterpret_cast<uchar*>(png.data()) + chunkAt + 8;
    zip->avail_out = static_cast<uInt>(bound);
    if (deflate(zip, Z_FINISH) != Z_STREAM_END) {
      return {};
    }
    dataSize = static_cast<std::uint32_t>(zip->total_out);
  }
  auto* chunk = reinterpret_cast<uchar*>(png.data()) + chunkAt;
  std::copy_n("IDAT", 4, chunk + 4);
  SetBig32(chunk, dataSize);
  png.resize(chunkAt + 8 + static_cast<qsizetype>(dataSize) + 4);
  chunk = reinterpret_cast<uchar*>(png.data()) + chunkAt;
  SetBig32(chunk + 8 + dataSize, static_cast<std::uint32_t>(crc32(0L, chunk + 4, 4 + dataSize)));

  Chunk(png, "IEND", {});
  return png;
}
