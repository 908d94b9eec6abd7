#include "exchange/web_thumbnail.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/jpeg.h"

namespace Exchange {

namespace {

// Which source pixels make each new pixel along one axis, and how much of
// each: a new pixel covers `from` source units of `to` each; the weights
// are those shares in fixed point, adding up to about 1 << kShift.
constexpr int kShift = 14;

struct Axis {
  std::vector<int> first;         // first source pixel of each new one
  std::vector<int> count;         // how many it takes
  std::vector<std::uint32_t> at;  // where its weights start in `weights`
  std::vector<std::uint32_t> weights;
};

Axis Weights(int from, int to) {
  Axis axis;
  axis.first.resize(static_cast<std::size_t>(to));
  axis.count.resize(static_cast<std::size_t>(to));
  axis.at.resize(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const long long start = static_cast<long long>(i) * from;
    const long long end = start + from;
    const int j0 = static_cast<int>(start / to);
    const int j1 = static_cast<int>((end + to - 1) / to);
    axis.first[static_cast<std::size_t>(i)] = j0;
    axis.count[static_cast<std::size_t>(i)] = j1 - j0;
    axis.at[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(axis.weights.size());
    for (int j = j0; j < j1; ++j) {
      const long long lo = std::max(start, static_cast<long long>(j) * to);
      const long long hi = std::min(end, static_cast<long long>(j + 1) * to);
      axis.weights.push_back(static_cast<std::uint32_t>((((hi - lo) << kShift) + from / 2) / from));
    }
  }
  return axis;
}

// libjpeg's errors end in a jump back, never in exit().
struct ErrorManager {
  jpeg_error_mgr pub;  // first: libjpeg hands this pointer back to the callbacks
  std::jmp_buf jump;
};

// Everything the encode touches after setjmp, on the heap.
struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~Encoder() { std::free(buffer); }
};

void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnOutput(j_common_ptr) {}

}  // namespace

QImage Shrunk(const QImage& image, QSize size) {
  if (image.isNull() || size.isEmpty()) {
    return {};
  }
  const QImage source = image.convertToFormat(QImage::Format_RGB32);
  const int sw = source.width();
  const int sh = source.height();
  const int dw = std::min(size.width(), sw);
  const int dh = std::min(size.height(), sh);
  if (dw == sw && dh == sh) {
    return source;
  }
  const Axis across = Weights(sw, dw);
  const Axis down = Weights(sh, dh);

  // Across first, each row's sums kept at 8 bits of fraction (under 2^16),
  // then down; all in 32 bits, with no division.
  const std::size_t stride = static_cast<std::size_t>(dw) * 3;
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(sh) * stride);
  for (int y = 0; y < sh; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    std::uint32_t* out = rows.data() + static_cast<std::size_t>(y) * stride;
    for (std::size_t x = 0; x < static_cast<std::size_t>(dw); ++x) {
      std::uint32_t r = 0;
      std::uint32_t g = 0;
      std::uint32_t b = 0;
      const QRgb* p = in + across.first[x];
      const std::uint32_t* w = across.weights.data() + across.at[x];
      for (int k = 0; k < across.count[x]; ++k) {
        r += w[k] * static_cast<std::uint32_t>(qRed(p[k]));
        g += w[k] * static_cast<std::uint32_t>(qGreen(p[k]));
        b += w[k] * static_cast<std::uint32_t>(qBlue(p[k]));
      }
      out[x * 3] = r >> (kShift - 8);
      out[x * 3 + 1] = g >> (kShift - 8);
      out[x * 3 + 2] = b >> (kShift - 8);
    }
  }

  QImage shrunk(dw, dh, QImage::Format_RGB32);
  if (shrunk.isNull()) {
    return {};
  }
  std::vector<std::uint32_t> sums(stride);
  constexpr int kDown = kShift + 8;
  for (int y = 0; y < dh; ++y) {
    const auto i = static_cast<std::size_t>(y);
    // Rounded to the nearest value.
    std::fill(sums.begin(), sums.end(), 1u << (kDown - 1));
    const std::uint32_t* w = down.weights.data() + down.at[i];
    for (int k = 0; k < down.count[i]; ++k) {
      const std::uint32_t* row = rows.data() + static_cast<std::size_t>(down.first[i] + k) * stride;
      for (std::size_t c = 0; c < stride; ++c) {
        sums[c] += w[k] * row[c];
      }
    }
    auto* out = reinterpret_cast<QRgb*>(shrunk.scanLine(y));
    for (std::size_t x = 0; x < static_cast<std::size_t>(dw); ++x) {
      out[x] = qRgb(static_cast<int>(std::min<std::uint32_t>(sums[x * 3] >> kDown, 255)),
                    static_cast<int>(std::min<std::uint32_t>(sums[x * 3 + 1] >> kDown, 255)),
                    static_cast<int>(std::min<std::uint32_t>(sums[x * 3 + 2] >> kDown, 255)));
    }
  }
  return shrunk;
}

QByteArray EncodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) {
    return {};
  }
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  const auto encoder = std::make_unique<Encoder>();
  jpeg_compress_struct* const cinfo = &encoder->cinfo;
  cinfo->err = jpeg_std_error(&encoder->err.pub);
  encoder->err.pub.error_exit = OnError;
  encoder->err.pub.output_message = OnOutput;
  if (setjmp(encoder->err.jump) != 0) {
    jpeg_destroy_compress(cinfo);
    return {};
  }
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, &encoder->buffer, &encoder->size);
  cinfo->image_width = static_cast<JDIMENSION>(pixels.width());
  cinfo->image_height = static_cast<JDIMENSION>(pixels.height());
  cinfo->input_components = 4;
  // RGB32 words as they lie in memory.
  cinfo->in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  cinfo->dct_method = JDCT_IFAST;
  cinfo->optimize_coding = FALSE;
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    // libjpeg only reads the rows it is handed.
    auto* row = const_cast<JSAMPROW>(pixels.constScanLine(static_cast<int>(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(encoder->buffer),
                   static_cast<qsizetype>(encoder->size));
  jpeg_destroy_compress(cinfo);
  return bytes;
}

QByteArray ThumbnailJpeg(const QByteArray& poster, QSize box) {
  QImage decoded;
  try {
    decoded = DecodeJpeg(poster, box);
  } catch (const std::runtime_error&) {
    return {};
  }
  if (decoded.isNull()) {
    return {};
  }
  // As large as fits in the box, a small poster enlarged as before.
  const QSize size = decoded.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  const QImage thumbnail =
      size.width() <= decoded.width() && size.height() <= decoded.height()
          ? Shrunk(decoded, size)
          : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return EncodeJpeg(thumbnail, 85);
}

}  // namespace Exchange
