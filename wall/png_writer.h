#pragma once

// A PNG writer made for thumbnails: 8-bit RGB (RGBA when the picture has
// alpha), text chunks before the pixels, the rows filtered and deflated
// with zlib, so that an 85x128 poster thumbnail takes the 8 to 17 KB of the
// shared cache the desktop's thumbnailers take, not its 33 KB of raw pixels.

#include <QByteArray>
#include <QImage>
#include <utility>
#include <vector>

// zlib's fastest level: the thumbnailers' level 6 makes poster thumbnails
// only 4 to 9 % smaller for four times the processor time, and a cold wall
// makes thousands of them. 0 stores the pixels unfiltered, as raw as a PNG
// holds them (what the benchmark compares compression with).
constexpr int kThumbnailPngLevel = 1;

// Empty when `image` is null or zlib fails. Keys and values are Latin-1.
QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text,
                              int level = kThumbnailPngLevel);
