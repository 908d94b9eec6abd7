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
  // Qt's smooth scaling averages what each new pixel covers when it
  // shrinks, with vector code chosen for the processor at run time.
  return source.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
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
