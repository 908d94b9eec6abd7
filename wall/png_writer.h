#pragma once

// A PNG writer made for thumbnails: 8-bit RGB (RGBA when the picture has
// alpha), text chunks before the pixels, and the pixels stored without
// compression. A thumbnail is made while the user waits for it: deflating
// it would cost twice the JPEG decode it comes from, for a file half the
// size (a 128-pixel thumbnail stays under 64 KB either way).

#include <QByteArray>
#include <QImage>
#include <utility>
#include <vector>

// Empty when `image` is null. Keys and values are Latin-1.
QByteArray EncodeThumbnailPng(const QImage& image,
                              const std::vector<std::pair<QByteArray, QByteArray>>& text);
