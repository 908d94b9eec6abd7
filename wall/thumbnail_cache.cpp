/*
 * Finds, makes and stores poster thumbnails as PNG files named after the poster's file URI. An
 * entry counts only when the URI and modification time in its text keys match the poster as it is
 * now, so a changed poster makes its old entry stale without anything being deleted. When nothing
 * matches, the poster is decoded and either its thumbnail or a small failure mark is written
 * through a temporary file. The lookups and the making work from one reading of the poster's path,
 * time and size, and keep nothing between calls.
 */
#include "wall/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "cards/file/op_film.h"
#include "platform/jpeg.h"
#include "wall/png_writer.h"

namespace Thumbnails {

namespace {

// URI and MTime are compared on reading; Size and Software are only written.
const char kUriKey[] = "Thumb::URI";
const char kMTimeKey[] = "Thumb::MTime";
const char kSizeKey[] = "Thumb::Size";
const char kSoftwareKey[] = "Software";

// Above this a "thumbnail" is no thumbnail: never read it whole.
constexpr off_t kMaxThumbnailBytes = 16 * 1024 * 1024;

// The ranges are spelled out so that the locale has no say. "%" is not kept, so one in a file name
// becomes "%25" and cannot pass for an escape.
bool KeptInUri(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return true;
  }
  for (const char kept : std::string_view("-_.!~*'()/&=:@+$,")) {
    if (c == static_cast<unsigned char>(kept)) {
      return true;
    }
  }
  return false;
}

// Joins a relative path to the current folder without resolving ".", ".." or links: two spellings
// of one file therefore give two URIs and two entries.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    return path;
  }
  // With a null buffer getcwd allocates the result itself, hence the free() below.
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) {
    return "/" + path;
  }
  std::string full(here);
  std::free(here);
  if (full.empty() || full.back() != '/') {
    full += '/';
  }
  return full + path;
}

// Creates each missing folder of `path` as the cache wants its folders:
// readable by their owner only.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to pass over the leading "/": "/a/b" tries "/a", then "/a/b". EEXIST is
  // no failure, as the folder may be old or just made by another thread or program.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) {
      return true;
    }
  }
}

// A regular file's bytes; empty when it cannot be read or is too large to
// be a thumbnail.
QByteArray ReadSmallFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; fstat then turns
  // away what is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return {};
  }
  QByteArray bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      info.st_size <= kMaxThumbnailBytes) {
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      done += n;
    }
    // The file may have shrunk since fstat, or a read may have failed: only the bytes really read
    // are kept.
    bytes.truncate(done);
  }
  ::close(fd);
  return bytes;
}

// write() may take only part of the bytes, so it goes on from where the last call stopped; a
// return of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

int Pixels(Size size) { return size == Size::Large ? 256 : 128; }

QByteArray FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string full = Absolute(path);
  QByteArray uri("file://");
  // Room for the worst case, every byte escaped to three.
  uri.reserve(uri.size() + static_cast<qsizetype>(full.size()) * 3);
  for (const char ch : full) {
    // Made unsigned so that bytes from 0x80 up index kHex correctly: a space gives "%20", the byte
    // 0xE9 gives "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (KeptInUri(c)) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

// The name depends on the URI byte for byte, so a change in what FileUri() escapes would lose the
// existing entries of the paths concerned.
std::string FileName(const QByteArray& uri) {
  return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex().toStdString() + ".png";
}

std::string DefaultRoot() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && *cache != '\0') {
    return std::string(cache) + "/thumbnails";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.cache/thumbnails";
}

Cache::Cache(std::string root, std::string software)
    : root_(std::move(root)), software_(std::move(software)) {
  // "/c//" becomes "/c", while a lone "/" stays.
  while (root_.size() > 1 && root_.back() == '/') {
    root_.pop_back();
  }
}

std::string Cache::ThumbnailPath(Size size, const QByteArray& uri) const {
  return root_ + (size == Size::Large ? "/large/" : "/normal/") + FileName(uri);
}

// The size has no part in the name: a poster that failed at one size counts as failed at the
// other.
std::string Cache::FailPath(const QByteArray& uri) const {
  return root_ + "/fail/" + software_ + "/" + FileName(uri);
}

// stat() follows links, so a linked poster has its own path in the URI but the time and size of
// its target. `out` is left untouched on false.
bool Cache::Stat(const std::string& poster, Poster& out) const {
  struct stat info {};
  if (poster.empty() || ::stat(poster.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  out.path = Absolute(poster);
  out.uri = FileUri(out.path);
  out.mtime = info.st_mtime;
  out.bytes = static_cast<long long>(info.st_size);
  return true;
}

Cache::Result Cache::Lookup(const std::string& poster, Size size) const {
  Poster found;
  if (!Stat(poster, found)) {
    return {Result::State::Missing, {}};
  }
  return LookupStat(found, size);
}

Cache::Result Cache::Make(const std::string& poster, Size size) const {
  Poster found;
  if (!Stat(poster, found)) {
    return {Result::State::Missing, {}};
  }
  return MakeStat(found, size);
}

// One Stat() serves both steps, so they agree on the modification time. A matching fail entry is
// returned as it is, which spares decoding a broken poster again until its time changes.
Cache::Result Cache::Get(const std::string& poster, Size size) const {
  Poster found;
  if (!Stat(poster, found)) {
    return {Result::State::Missing, {}};
  }
  Result cached = LookupStat(found, size);
  if (cached.state != Result::State::None) {
    return cached;
  }
  return MakeStat(found, size);
}

Cache::Result Cache::LookupStat(const Poster& poster, Size size) const {
  const QString mtime = QString::number(static_cast<long long>(poster.mtime));
  const QString uri = QString::fromLatin1(poster.uri);
  // Text chunks after the picture are read only with it: read it whole.
  const auto read = [&](const std::string& path) {
    QByteArray bytes = ReadSmallFile(path);
    if (bytes.isEmpty()) {
      return QImage();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull() || image.text(kUriKey) != uri || image.text(kMTimeKey) != mtime) {
      return QImage();
    }
    return image;
  };
  QImage image = read(ThumbnailPath(size, poster.uri));
  // A picture larger than its box is treated as not cached; a smaller one is accepted. The
  // thumbnail is looked for first, so a valid one wins over a fail entry.
  if (!image.isNull() && image.width() <= Pixels(size) && image.height() <= Pixels(size)) {
    return {Result::State::Thumbnail, std::move(image)};
  }
  if (!read(FailPath(poster.uri)).isNull()) {
    return {Result::State::Failed, {}};
  }
  return {Result::State::None, {}};
}

Cache::Result Cache::MakeStat(const Poster& poster, Size size) const {
  QByteArray data;
  try {
    const std::string bytes = Op_Film::ReadWholeFile(poster.path);
    data = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } catch (const Op_Film::InOutError&) {
    // A read that fails now may work later, so no fail entry is left behind.
    return {Result::State::Missing, {}};
  }
  QImage image;
  try {
    image = JpegFitted(data, QSize(Pixels(size), Pixels(size)));
  } catch (const JpegError&) {
  } catch (const JpegTooLarge&) {
  }
  if (image.isNull()) {
    // The mark is a real PNG of one transparent pixel because it has to carry the URI and time
    // keys that LookupStat() checks.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    Write(FailPath(poster.uri), mark, poster);
    return {Result::State::Failed, {}};
  }
  // The result is ignored: a failed write costs another decode next time. The time stored was read
  // before the poster was, so if the file gets a new time in between, the entry is stale at the
  // next lookup.
  Write(ThumbnailPath(size, poster.uri), image, poster);
  return {Result::State::Thumbnail, std::move(image)};
}

bool Cache::Write(const std::string& path, QImage image, const Poster& poster) const {
  const QByteArray png = EncodeThumbnailPng(
      image, {{kUriKey, poster.uri},
              {kMTimeKey, QByteArray::number(static_cast<long long>(poster.mtime))},
              {kSizeKey, QByteArray::number(poster.bytes)},
              {kSoftwareKey, QByteArray::fromStdString(software_)}});
  if (png.isEmpty()) {
    return false;
  }

  const std::string folder = path.substr(0, path.rfind('/'));
  // Written whole beside its final name, then renamed over it: a reader
  // never sees half a thumbnail. mkstemp makes it 0600; the folders are made
  // only when it finds them missing.
  std::string temporary = folder + "/.ombrelune-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0 && errno == ENOENT && MakeFolders(folder)) {
    // mkstemp works on the name in place, so the second try starts from a fresh template.
    temporary = folder + "/.ombrelune-XXXXXX";
    fd = ::mkstemp(temporary.data());
  }
  if (fd < 0) {
    return false;
  }
  const bool written = WriteAll(fd, png);
  // Some write errors only show at close, so its result counts too; the file is closed whether or
  // not the writing succeeded.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace Thumbnails
