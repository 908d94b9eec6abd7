/*
 * Serves poster thumbnails from a folder tree shared with other programs, and fills it when
 * nothing usable is there. A lookup stats the poster, turns its path into a URI, hashes that into
 * a file name, and accepts the cached PNG only when its chunks are intact and its stored URI and
 * mtime match. Otherwise the poster is decoded and the picture is either written at once or handed
 * back for Store(). A poster that does not decode leaves a tiny fail entry, which answers later
 * lookups until its mtime changes. After construction the methods change no member, so calls share
 * state through the files on disk, where renaming puts complete files in place.
 */
#include "wall/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "cards/file/op_film.h"
#include "platform/jpeg.h"
#include "wall/png_writer.h"

namespace Thumbnails {

namespace {

// Write() stores all four keys, but a lookup compares the first two only; the size and software
// are there for other readers.
const char kUriKey[] = "Thumb::URI";
const char kMTimeKey[] = "Thumb::MTime";
const char kSizeKey[] = "Thumb::Size";
const char kSoftwareKey[] = "Software";

// The array holds a ninth byte, the literal's terminating null, so comparisons take their length
// from kSignatureBytes and not from sizeof.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureBytes = 8;
// The signature, then IHDR's length, type, 13 bytes and CRC.
constexpr qsizetype kHeaderBytes = kSignatureBytes + 8 + 13 + 4;
// No URI of a real path comes near: a text that inflates beyond is refused.
constexpr uLong kMaxTextBytes = 64 * 1024;

// The bytes go through unsigned char so that values from 0x80 up are not sign-extended: 00 00 01
// 00 gives 256. The caller must have four bytes at `at`.
std::uint32_t Big32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

// The sample depths PNG allows for each colour type.
bool ValidDepth(int colourType, int depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The signature and IHDR at the start of `bytes`, into `check`: false, with
// its verdict set, when they say the file is no thumbnail of `maxSide`.
bool CheckHeader(QByteArrayView bytes, int maxSide, PngCheck& check) {
  using Verdict = PngCheck::Verdict;
  // Set first so that the plain returns below carry it. It also stands after a successful return,
  // so the caller has to put its own verdict in place.
  check.verdict = Verdict::NotPng;
  if (bytes.size() < kSignatureBytes ||
      std::memcmp(bytes.data(), kSignature, kSignatureBytes) != 0) {
    return false;
  }
  // With the signature right but fewer than 8 + 8 + 13 + 4 = 33 bytes, the file counts as cut
  // short and not as another format.
  if (bytes.size() < kHeaderBytes) {
    check.verdict = Verdict::Broken;
    return false;
  }
  const char* ihdr = bytes.data() + kSignatureBytes;
  if (Big32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) {
    return false;
  }
  const char* data = ihdr + 8;
  const std::uint32_t width = Big32(data);
  const std::uint32_t height = Big32(data + 4);
  const auto depth = static_cast<unsigned char>(data[8]);
  const auto colourType = static_cast<unsigned char>(data[9]);
  // The upper limit on both sides also means that the casts to int below keep their values.
  // Compression and filter methods must be 0, and interlace 0 or 1.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      !ValidDepth(colourType, depth) || data[10] != 0 || data[11] != 0 ||
      (data[12] != 0 && data[12] != 1)) {
    return false;
  }
  // Stored before the box is tested, so a TooLarge verdict still tells the picture's dimensions.
  check.width = static_cast<int>(width);
  check.height = static_cast<int>(height);
  if (width > static_cast<std::uint32_t>(maxSide) || height > static_cast<std::uint32_t>(maxSide)) {
    check.verdict = Verdict::TooLarge;
    return false;
  }
  return true;
}

// A zlib stream of at most kMaxTextBytes once inflated; false when it is
// damaged or larger.
bool InflateText(QByteArrayView in, QByteArray& out) {
  // The buffer is the limit: uncompress2 fails when the output does not fit, so a small chunk
  // cannot expand past 64 KiB in memory. A text of exactly 65536 bytes still passes.
  out.resize(static_cast<qsizetype>(kMaxTextBytes));
  uLongf size = kMaxTextBytes;
  uLong used = static_cast<uLong>(in.size());
  if (uncompress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(in.data()), &used) != Z_OK) {
    out.clear();
    return false;
  }
  out.truncate(static_cast<qsizetype>(size));
  return true;
}

// The keyword and text of a tEXt, zTXt or iTXt chunk; false when it is
// malformed or its text does not inflate.
bool ReadTextChunk(QByteArrayView type, QByteArrayView data, QByteArray& key, QByteArray& text) {
  // No null means that the keyword never ends, and a null at 0 means that it is empty; both are
  // malformed.
  const qsizetype end = data.indexOf('\0');
  if (end <= 0) {
    return false;
  }
  key = data.first(end).toByteArray();
  QByteArrayView rest = data.sliced(end + 1);
  if (type == "tEXt") {
    text = rest.toByteArray();
    return true;
  }
  if (type == "zTXt") {
    // One method byte, which must be 0 for deflate, comes before the stream.
    return !rest.isEmpty() && rest[0] == '\0' && InflateText(rest.sliced(1), text);
  }
  // iTXt: compressed or not, its method, then language and translated key.
  if (rest.size() < 2 || (rest[0] != 0 && rest[0] != 1) || rest[1] != 0) {
    return false;
  }
  const bool compressed = rest[0] == 1;
  rest = rest.sliced(2);
  // The language and the translated keyword each end in a null and may be empty, so two nulls have
  // to be found before the text begins.
  for (int skip = 0; skip < 2; ++skip) {
    const qsizetype zero = rest.indexOf('\0');
    if (zero < 0) {
      return false;
    }
    rest = rest.sliced(zero + 1);
  }
  if (compressed) {
    return InflateText(rest, text);
  }
  text = rest.toByteArray();
  return true;
}

// At most kMaxThumbnailBytes of a regular file, its header read and checked
// first: empty when that header already says it is no thumbnail of
// `maxSide`, or it is too large to be one.
QByteArray ReadThumbnailFile(const std::string& path, int maxSide) {
  // Without O_NONBLOCK, opening a FIFO that bears this name would wait for a writer; with it the
  // open returns and the S_ISREG test below turns the FIFO away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return {};
  }
  const auto readUpTo = [fd](QByteArray& bytes, qsizetype from) {
    // read() may return less than asked, so it is repeated until the buffer is full. If the file
    // ends early, the buffer is cut to what arrived and CheckPng later finds the gap.
    qsizetype done = from;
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
    bytes.truncate(done);
  };
  QByteArray bytes;
  struct stat info {};
  // The size comes from the open descriptor, so another program renaming a new file over the path
  // cannot mix one file's size with another's bytes.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      info.st_size <= kMaxThumbnailBytes) {
    bytes.resize(std::min<qsizetype>(kHeaderBytes, static_cast<qsizetype>(info.st_size)));
    readUpTo(bytes, 0);
    PngCheck check;
    if (CheckHeader(bytes, maxSide, check)) {
      // The descriptor already stands just after the header, and resize keeps those bytes, so the
      // second read continues from there instead of starting over.
      const qsizetype header = bytes.size();
      bytes.resize(static_cast<qsizetype>(info.st_size));
      readUpTo(bytes, header);
    } else {
      bytes.clear();
    }
  }
  ::close(fd);
  return bytes;
}

// Plain ASCII ranges are used because isalnum depends on the locale, and a different answer would
// change the URI and with it the cache file's name.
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

// Only makes the path absolute: "..", doubled slashes and symbolic links stay, so two spellings of
// one file get two URIs and two cache entries.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') {
    return path;
  }
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) {
    return "/" + path;
  }
  std::string full(here);
  std::free(here);
  // The working folder ends in a slash only when it is the root, where adding another would give
  // "//a.jpg".
  if (full.empty() || full.back() != '/') {
    full += '/';
  }
  return full + path;
}

// Creates each missing folder of `path` as the cache wants its folders:
// readable by their owner only.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to pass over the leading slash: "/a/b" tries "/a", then "/a/b". EEXIST
  // is accepted, so several threads or programs may create the same folders at once.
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

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A write of 0 bytes counts as failure, since repeating it might never end.
    if (n <= 0) {
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

int Pixels(Size size) { return size == Size::Large ? 256 : 128; }

PngCheck CheckPng(QByteArrayView bytes, int maxSide) {
  using Verdict = PngCheck::Verdict;
  PngCheck check;
  if (!CheckHeader(bytes, maxSide, check)) {
    return check;
  }
  // Broken holds until IEND is reached after at least one IDAT, so each early return in the walk
  // reports damage. The walk starts at IHDR again because CheckHeader did not verify its CRC.
  check.verdict = Verdict::Broken;
  bool pixels = false;
  for (qsizetype at = kSignatureBytes;;) {
    if (bytes.size() - at < 12) {
      return check;
    }
    const std::uint32_t length = Big32(bytes.data() + at);
    // Twelve bytes go to length, type and CRC, so with 20 bytes left a chunk may hold at most 8 of
    // data. Subtracting from the remainder avoids an addition that could overflow.
    if (length > 0x7FFFFFFF || static_cast<qsizetype>(length) > bytes.size() - at - 12) {
      return check;
    }
    const QByteArrayView type = bytes.sliced(at + 4, 4);
    const QByteArrayView data = bytes.sliced(at + 8, static_cast<qsizetype>(length));
    // Type and data lie side by side in `bytes`, so one run of 4 + length bytes covers both.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), 4 + length);
    if (crc != Big32(data.data() + length)) {
      return check;
    }
    at += 12 + static_cast<qsizetype>(length);
    if (type == "IEND") {
      if (pixels) {
        check.verdict = Verdict::Whole;
      }
      return check;
    }
    if (type == "IDAT") {
      pixels = true;
    } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
      QByteArray key;
      QByteArray text;
      // A malformed text chunk condemns the whole file, even when its key is not one of the two
      // looked for.
      if (!ReadTextChunk(type, data, key, text)) {
        return check;
      }
      // The first of each key counts, as it does for the thumbnailers.
      if (key == kUriKey && check.uri.isNull()) {
        // A null array means "not seen yet". An empty text is therefore stored as an empty but
        // non-null array, or a later chunk with the same key would replace it.
        check.uri = text.isNull() ? QByteArray("") : text;
      } else if (key == kMTimeKey && check.mtime.isNull()) {
        check.mtime = text.isNull() ? QByteArray("") : text;
      }
    }
  }
}

namespace {

// A whole file whose keys name the poster of `uri` as it was at `mtime`.
bool IsFor(const PngCheck& check, const QByteArray& uri, std::time_t mtime) {
  // The mtime is compared as decimal text in whole seconds, so "0123" does not match 123. An
  // unreadable file arrives as empty bytes, gets NotPng and fails here too.
  return check.verdict == PngCheck::Verdict::Whole && check.uri == uri &&
         check.mtime == QByteArray::number(static_cast<long long>(mtime));
}

}  // namespace

QImage ReadThumbnail(const QByteArray& bytes, const QByteArray& uri, std::time_t mtime,
                     int maxSide) {
  const PngCheck check = CheckPng(bytes, maxSide);
  if (!IsFor(check, uri, mtime)) {
    return {};
  }
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  QImage image = reader.read();
  // A failed decode gives a null image of size 0x0, which never equals the header's size because
  // CheckHeader refuses zero sides.
  if (image.size() != QSize(check.width, check.height)) {
    return {};
  }
  return image;
}

QByteArray FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string full = Absolute(path);
  QByteArray uri("file://");
  // Room for the worst case, in which each byte becomes three characters.
  uri.reserve(uri.size() + static_cast<qsizetype>(full.size()) * 3);
  for (const char ch : full) {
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

Cache::Cache(std::string root, std::string software, PngPacking packing)
    : root_(std::move(root)), software_(std::move(software)), packing_(packing) {
  // "/a//" becomes "/a", while a lone "/" stays. The size test also keeps back() from being called
  // on an empty string.
  while (root_.size() > 1 && root_.back() == '/') {
    root_.pop_back();
  }
}

std::string Cache::ThumbnailPath(Size size, const QByteArray& uri) const {
  return root_ + (size == Size::Large ? "/large/" : "/normal/") + FileName(uri);
}

// The path has no size in it: one fail entry answers for both Normal and Large.
std::string Cache::FailPath(const QByteArray& uri) const {
  return root_ + "/fail/" + software_ + "/" + FileName(uri);
}

bool Cache::Stat(const std::string& poster, Poster& out) const {
  struct stat info {};
  if (poster.empty() || ::stat(poster.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  // The URI is built from the absolute path, so a relative and an absolute spelling can share an
  // entry. stat() follows links, so the mtime is that of the target.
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

Cache::Result Cache::Make(const std::string& poster, Size size, Unwritten* later) const {
  Poster found;
  if (!Stat(poster, found)) {
    return {Result::State::Missing, {}};
  }
  return MakeStat(found, size, later);
}

Cache::Result Cache::Get(const std::string& poster, Size size, Unwritten* later) const {
  Poster found;
  if (!Stat(poster, found)) {
    return {Result::State::Missing, {}};
  }
  Result cached = LookupStat(found, size);
  // Failed is returned as well as Thumbnail, which spares decoding a bad poster again on each
  // call.
  if (cached.state != Result::State::None) {
    return cached;
  }
  return MakeStat(found, size, later);
}

bool Cache::Store(const Unwritten& later) const {
  return !later.image.isNull() && Write(later.path, later.image, later.poster);
}

// The thumbnail is tried before the fail entry, so a valid picture wins when both exist. Entries
// whose mtime no longer matches lead to None, and Get() then makes the thumbnail anew.
Cache::Result Cache::LookupStat(const Poster& poster, Size size) const {
  const int maxSide = Pixels(size);
  QImage image = ReadThumbnail(ReadThumbnailFile(ThumbnailPath(size, poster.uri), maxSide),
                               poster.uri, poster.mtime, maxSide);
  if (!image.isNull()) {
    return {Result::State::Thumbnail, std::move(image)};
  }
  // A fail entry says it all in its keys: its pixels are never decoded.
  if (IsFor(CheckPng(ReadThumbnailFile(FailPath(poster.uri), maxSide), maxSide), poster.uri,
            poster.mtime)) {
    return {Result::State::Failed, {}};
  }
  return {Result::State::None, {}};
}

// The mtime in `poster` was taken before the file is read here. If the poster is changed in
// between, the entry carries the older time and the next lookup rejects it.
Cache::Result Cache::MakeStat(const Poster& poster, Size size, Unwritten* later) const {
  QByteArray data;
  try {
    const std::string bytes = Op_Film::ReadWholeFile(poster.path);
    data = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } catch (const Op_Film::InOutError&) {
    // A read error may pass, so no fail entry is left that would block later attempts.
    return {Result::State::Missing, {}};
  }
  QImage image;
  try {
    image = JpegFitted(data, QSize(Pixels(size), Pixels(size)));
  } catch (const JpegError&) {
  } catch (const JpegTooLarge&) {
  }
  // Either exception leaves `image` null, so those failures and a null result share this path. The
  // mark is one pixel because only its keys matter, and it fits the box of both sizes.
  if (image.isNull()) {
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    Write(FailPath(poster.uri), mark, poster);
    return {Result::State::Failed, {}};
  }
  // `later` is assigned here only; after Missing or Failed it keeps what it held, so a reused one
  // could make Store() write an earlier poster's picture again.
  if (later != nullptr) {
    *later = {ThumbnailPath(size, poster.uri), image, poster};
  } else {
    // The result of Write() is ignored: if the cache cannot be written, the picture is still
    // returned and will be made again next time.
    Write(ThumbnailPath(size, poster.uri), image, poster);
  }
  return {Result::State::Thumbnail, std::move(image)};
}

bool Cache::Write(const std::string& path, QImage image, const Poster& poster) const {
  const QByteArray png =
      EncodeThumbnailPng(image,
                         {{kUriKey, poster.uri},
                          {kMTimeKey, QByteArray::number(static_cast<long long>(poster.mtime))},
                          {kSizeKey, QByteArray::number(poster.bytes)},
                          {kSoftwareKey, QByteArray::fromStdString(software_)}},
                         packing_);
  if (png.isEmpty()) {
    return false;
  }

  const std::string folder = path.substr(0, path.rfind('/'));
  // Written whole beside its final name, then renamed over it: a reader
  // never sees half a thumbnail. mkstemp makes it 0600; the folders are made
  // only when it finds them missing.
  std::string temporary = folder + "/.ombrelune-XXXXXX";
  // mkstemp fills in the X's in place and gives each writer its own name. The same folder means
  // the same file system, which rename() needs.
  int fd = ::mkstemp(temporary.data());
  if (fd < 0 && errno == ENOENT && MakeFolders(folder)) {
    // The template is built again because the failed call may have overwritten its X's.
    temporary = folder + "/.ombrelune-XXXXXX";
    fd = ::mkstemp(temporary.data());
  }
  if (fd < 0) {
    return false;
  }
  const bool written = WriteAll(fd, png);
  // Closed even after a failed write, so the descriptor does not leak. Its result counts because
  // some file systems report a write error only at close.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace Thumbnails
