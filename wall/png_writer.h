#pragma once

// A PNG writer made for thumbnails: 8-bit RGB (RGBA when the picture has
// alpha), text chunks before the pixels, the rows filtered and deflated
// with zlib, so that an 85x128 poster thumbnail takes the 8 to 17 KB of the
// shared cache the desktop's thumbnailers take, not its 33 KB of raw pixels.

#include <QByteArray>
#include <QImage>
#include <utility>
#include <vector>

// How the rows are packed into the picture's zlib stream.
enum class PngPacking {
  // Paeth rows, deflated with zlib's run-length strategy (Z_RLE, made for
  // PNG image data): what thumbnails are written with. On posters it is
  // smaller than zlib's level 6 and under a fifth of its processor time.
  RunLength,
  // Unfiltered rows stored raw, as thumbnails were written before.
  Stored,
  // Paeth rows at zlib's level 6, libpng's default, which the desktop's
  // thumbnailers write with.
  Level6,
};

// Empty when `image` is null or zlib fails. Keys and values are Latin-1.
QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text,
                              PngPacking packing = PngPacking::RunLength);
