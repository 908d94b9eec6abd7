#pragma once

// JPEG decoding straight through libjpeg, with an error manager that never
// exits the process.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <stdexcept>
#include <vector>

class JpegError : public std::runtime_error {  // "Erreur JPEG #<code>"
 public:
  explicit JpegError(int code);
  int code() const { return code_; }

 private:
  int code_;
};

// A picture whose header announces more pixels than a decode may hold.
class JpegTooLarge : public std::runtime_error {
 public:
  JpegTooLarge(long long width, long long height);
};

// Decodes `data`. With a non-empty `cover`, decodes at libjpeg's smallest
// DCT scale whose output still covers `cover` in both directions. Warnings
// (a truncated file) still give what was decoded. Pictures announcing more
// than 50 million pixels are refused (JpegTooLarge) before any decoding.
QImage DecodeJpeg(const QByteArray& data, QSize cover = QSize());
// The same, handing back libjpeg's warning codes in the order raised (120:
// the data ended early and the rest of the picture is grey).
QImage DecodeJpeg(const QByteArray& data, QSize cover, std::vector<int>* warnings);

// The thumbnail: decoded at the smallest covering scale, never at full size
// first, then scaled smoothly to exactly `size`. Refuses what DecodeJpeg
// refuses.
QImage JpegThumbnail(const QByteArray& data, QSize size);

// `picture` shrunk to fit in `box`, its proportions kept (never below one
// pixel); a picture that fits already is kept as it is.
QSize FittedSize(QSize picture, QSize box);

// The picture shrunk to FittedSize() of `box`, decoded at the smallest
// covering scale as JpegThumbnail does. Refuses what DecodeJpeg refuses.
QImage JpegFitted(const QByteArray& data, QSize box);
