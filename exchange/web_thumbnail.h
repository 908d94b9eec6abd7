#pragma once

// The web catalogue's thumbnails, made in bulk: the poster decoded at
// libjpeg's smallest covering scale, shrunk by averaging, and encoded by
// libjpeg with its fast settings (Qt's JPEG writer costs more than the
// decode itself at this size).

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace Exchange {

// `image` (any format) shrunk to `size` by averaging the pixels each new
// pixel covers; RGB32. A picture already of that size is returned as it is;
// a null one or an empty size gives a null picture. Only ever shrinks: a
// larger `size` keeps the picture's own size.
QImage Shrunk(const QImage& image, QSize size);

// `image` as a baseline JPEG (integer DCT, no optimised tables); empty for
// a null picture.
QByteArray EncodeJpeg(const QImage& image, int quality);

// The thumbnail of JPEG `poster` fitting in `box`, its proportions kept, as
// JPEG bytes; empty when the poster is no readable JPEG.
QByteArray ThumbnailJpeg(const QByteArray& poster, QSize box);

}  // namespace Exchange
