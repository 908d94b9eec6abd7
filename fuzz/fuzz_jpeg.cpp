// The JPEG wrapper: any bytes decode or fail with the wrapper's own errors
// (never a crash or an exit from libjpeg), and a thumbnail, when there is
// one, has exactly the size asked for.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/oracle.h"
#include "platform/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  // The first two bytes choose the thumbnail's size, the rest is the file.
  const QSize wanted(1 + data[0] % 160, 1 + data[1] % 160);
  const QByteArray file(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
  try {
    const QImage thumb = JpegThumbnail(file, wanted);
    Check(thumb.isNull() || thumb.size() == wanted, "thumbnail of another size");
  } catch (const JpegError&) {
  } catch (const JpegTooLarge&) {
  }
  return 0;
}
