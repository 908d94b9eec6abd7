#pragma once

// A PNG writer made for thumbnails: 8-bit RGB (RGBA when the picture has
// alpha), text chunks before the pixels, the rows filtered and deflated
// into a zlib stream, so that an 85x128 poster thumbnail takes the 8 to 17 KB
// of the shared cache the desktop's thumbnailers take, not its 33 KB of raw
// pixels.

#include <QByteArray>
#include <QImage>
#include <utility>
#include <vector>

// How the rows are packed into the picture's zlib stream.
enum class PngPacking {
  // Sub rows deflated by libdeflate's fastest level: what thumbnails are
  // written with. On posters within 12 % of the size of the two below, in
  // about half of RunLength's time and a fourteenth of Level6's.
  Quick,
  // Paeth rows, deflated with zlib's run-length strategy (Z_RLE).
  RunLength,
  // Unfiltered rows stored raw, as thumbnails were written before.
  Stored,
  // Paeth rows at zlib's level 6, libpng's default, which the desktop's
  // thumbnailers write with.
  Level6,
};

// Empty when `image` is null or the deflater fails. Keys and values are Latin-1.
QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text,
                              PngPacking packing = PngPacking::Quick);
