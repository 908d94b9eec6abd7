#pragma once

// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails), read and
// written as the file managers do, so that a poster thumbnailed by one is
// never made again by the other. Paths are the system's bytes throughout.
// Every member is safe to call from several threads at once.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <ctime>
#include <string>

#include "wall/png_writer.h"

namespace Thumbnails {

enum class Size { Normal, Large };
// 128 or 256: the box a thumbnail of that size fits in.
int Pixels(Size size);

// The file URI of an absolute path as GLib writes it: letters, digits,
// "-_.!~*'()" and "/&=:@+$," kept, every other byte as %XX in capitals.
QByteArray FileUri(const std::string& path);
// The cache's name for `uri`: the MD5 of the URI in hex, then ".png".
std::string FileName(const QByteArray& uri);
// $XDG_CACHE_HOME/thumbnails, or $HOME/.cache/thumbnails when it is unset or
// blank (no trailing "/").
std::string DefaultRoot();

// The largest file read as a cached thumbnail: a 256x256 PNG of 16-bit RGBA
// stored raw (0.5 MB) fits twice. Anything larger is made again, unread.
constexpr long long kMaxThumbnailBytes = 1024 * 1024;

// A cached file's bytes as the cache checks them before decoding any pixel.
struct PngCheck {
  enum class Verdict {
    Whole,     // a PNG whose chunks are all there, their CRCs right, up to IEND
    NotPng,    // no PNG signature, or an IHDR no PNG reader accepts
    TooLarge,  // its IHDR is wider or higher than the box asked for
    Broken,    // cut short, a bad CRC, a text that does not inflate
  };
  Verdict verdict = Verdict::NotPng;
  int width = 0;  // from IHDR, once the signature and IHDR are read
  int height = 0;
  QByteArray uri;    // Thumb::URI (tEXt, zTXt or iTXt), empty when absent
  QByteArray mtime;  // Thumb::MTime
};
// Reads the signature and IHDR first, and stops there when the picture would
// not fit in `maxSide` x `maxSide`; otherwise walks the chunks for the keys.
// Never decodes the pixels.
PngCheck CheckPng(QByteArrayView bytes, int maxSide);
// The thumbnail `bytes` hold for the poster of `uri` last changed at `mtime`,
// in a box of `maxSide`: decoded only when CheckPng finds it whole, fitting,
// with that URI and MTime; a null image otherwise.
QImage ReadThumbnail(const QByteArray& bytes, const QByteArray& uri, std::time_t mtime,
                     int maxSide);

class Cache {
 public:
  // `root` is the thumbnails folder; `software` ("ombrelune-0.3") names the
  // folder of this program's fail entries and the thumbnails' Software key.
  // `packing` is how thumbnails are written (the benchmark compares).
  Cache(std::string root, std::string software, PngPacking packing = PngPacking::Quick);

  const std::string& Root() const { return root_; }
  std::string ThumbnailPath(Size size, const QByteArray& uri) const;
  std::string FailPath(const QByteArray& uri) const;

  struct Result {
    enum class State {
      Thumbnail,  // image holds it
      Failed,     // the poster does not decode (a fail entry says so)
      Missing,    // no poster file, or it cannot be read now: nothing written
      None,       // Lookup only: nothing valid cached
    };
    State state = State::None;
    QImage image;
  };

  struct Poster {
    std::string path;  // absolute
    QByteArray uri;
    std::time_t mtime = 0;
    long long bytes = 0;
  };
  // A thumbnail made and not written yet: its picture can be shown at once
  // and written by Store() afterwards, off the path of whoever waits for it.
  struct Unwritten {
    std::string path;  // in the cache
    QImage image;      // null when there is nothing to write
    Poster poster;
  };

  // What the cache holds for `poster` as it is now: a thumbnail or a fail
  // entry whose Thumb::URI and Thumb::MTime match it; never writes.
  Result Lookup(const std::string& poster, Size size) const;
  // Decodes the poster, writes its thumbnail (or, when it does not decode,
  // its fail entry) and returns it. With `later`, a thumbnail is left in it
  // for Store() instead of being written (a fail entry is written at once).
  Result Make(const std::string& poster, Size size, Unwritten* later = nullptr) const;
  // Lookup, then Make when nothing valid is cached.
  Result Get(const std::string& poster, Size size, Unwritten* later = nullptr) const;
  // Writes what Make left in `later`; false when the cache cannot be
  // written. Nothing is written for an empty one.
  bool Store(const Unwritten& later) const;

 private:
  bool Stat(const std::string& poster, Poster& out) const;
  Result LookupStat(const Poster& poster, Size size) const;
  Result MakeStat(const Poster& poster, Size size, Unwritten* later) const;
  // Writes `image` with the poster's keys to `path` through a temporary file
  // of its folder; false when the cache cannot be written (the thumbnail is
  // still shown).
  bool Write(const std::string& path, QImage image, const Poster& poster) const;

  std::string root_;
  std::string software_;
  PngPacking packing_;
};

}  // namespace Thumbnails
