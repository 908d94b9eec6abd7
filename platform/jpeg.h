#pragma once

// JPEG decoding straight through libjpeg, with an error manager that never
// exits the process.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <stdexcept>

class JpegError : public std::runtime_error {  // "Erreur JPEG #<code>"
 public:
  explicit JpegError(int code);
  int code() const { return code_; }

 private:
  int code_;
};

// Decodes `data`. With a non-empty `cover`, decodes at libjpeg's smallest
// DCT scale whose output still covers `cover` in both directions. Warnings
// (a truncated file) still give what was decoded. Pictures announcing more
// than 100 million pixels are refused.
QImage DecodeJpeg(const QByteArray& data, QSize cover = QSize());

// The thumbnail: decoded at the smallest covering scale, then scaled
// smoothly to exactly `size`.
QImage JpegThumbnail(const QByteArray& data, QSize size);
