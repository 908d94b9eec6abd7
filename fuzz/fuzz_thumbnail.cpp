// A cached thumbnail as another program (or an attacker) may leave it in
// the desktop's shared cache. The fuzz bytes are the PNG file, put where the
// cache looks for a poster's thumbnail or fail entry; then Lookup, which
// never writes. A thumbnail is taken only when the PNG's own chunks, read
// here without Qt, say it is the poster's (Thumb::URI, Thumb::MTime) and
// it fits its size class; a second Lookup says the same. The scripts/test
// loop runs this target under a malloc limit (unless OMBRELUNE_FUZZ_SKIP
// names "decoding"): a thumbnail larger than its class must be refused from
// its header, not decoded whole.

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/oracle.h"
#include "fuzz/outside.h"
#include "wall/thumbnail_cache.h"

namespace {

// The poster's path and time are fixed, so that seeds can carry its keys.
constexpr char kPoster[] = "/tmp/ombrelune-fuzz-poster.jpg";
constexpr long kMTime = 1234567890;

std::uint32_t Be32(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<unsigned char>(b[at + 1]) << 16) |
         (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]);
}

std::string Inflate(std::string_view data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    return {};
  }
  std::string out(1 << 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// What a PNG's chunks say, read on their own: its size and its text keys
// (every value each key was given).
struct Chunks {
  std::uint32_t width = 0, height = 0;
  std::vector<std::pair<std::string, std::string>> texts;
  bool Says(const std::string& key, const std::string& value) const {
    for (const auto& [k, v] : texts) {
      if (k == key && v == value) {
        return true;
      }
    }
    return false;
  }
};

Chunks ReadChunks(std::string_view png) {
  Chunks chunks;
  if (png.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    return chunks;
  }
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Be32(png, at);
    if (length > png.size() - at - 12) {
      break;
    }
    const std::string_view type = png.substr(at + 4, 4);
    const std::string_view data = png.substr(at + 8, length);
    if (type == "IHDR" && length >= 8 && chunks.width == 0) {
      chunks.width = Be32(data, 0);
      chunks.height = Be32(data, 4);
    } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
      const std::size_t nul = data.find('\0');
      if (nul != std::string_view::npos) {
        const std::string key(data.substr(0, nul));
        std::string_view rest = data.substr(nul + 1);
        std::string value;
        if (type == "tEXt") {
          value = rest;
        } else if (type == "zTXt" && !rest.empty()) {
          value = Inflate(rest.substr(1));
        } else if (type == "iTXt" && rest.size() >= 2) {
          const bool compressed = rest[0] != 0;
          rest = rest.substr(2);
          for (int skip = 0; skip < 2; ++skip) {  // language, translated key
            const std::size_t end = rest.find('\0');
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
          }
          value = compressed ? Inflate(rest) : std::string(rest);
        }
        chunks.texts.emplace_back(key, value);
      }
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  return chunks;
}

// Every file of the cache with its bytes.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    files.emplace_back(entry.path().string(),
                       entry.is_regular_file() ? Outside::ReadFile(entry.path().string()) : "");
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  Outside::WriteFile(kPoster, "\xFF\xD8\xFF a poster");
  const struct timespec times[2] = {{kMTime, 0}, {kMTime, 0}};
  Check(::utimensat(AT_FDCWD, kPoster, times, 0) == 0, "cannot date the poster");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) {
    return 0;
  }
  const auto flags = static_cast<unsigned char>(bytes[0]);
  const std::string_view png = bytes.substr(1);
  const auto sizeClass = flags & 1 ? Thumbnails::Size::Large : Thumbnails::Size::Normal;
  const bool asFailEntry = flags & 2;

  const std::string root = Outside::Folder() + "/thumbnails";
  std::filesystem::remove_all(root);
  const Thumbnails::Cache cache(root, "ombrelune-fuzz");
  const QByteArray uri = Thumbnails::FileUri(kPoster);
  const std::string path = asFailEntry ? cache.FailPath(uri) : cache.ThumbnailPath(sizeClass, uri);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Outside::WriteFile(path, png);
  const auto before = Snapshot(root);

  const auto result = cache.Lookup(kPoster, sizeClass);
  Check(Snapshot(root) == before, "Lookup changed the cache");
  using State = Thumbnails::Cache::Result::State;
  Check(result.state != State::Missing, "the poster is there");
  const Chunks chunks = ReadChunks(png);
  const std::string mtime = std::to_string(kMTime);
  if (result.state == State::Thumbnail || result.state == State::Failed) {
    Check(chunks.Says("Thumb::URI", uri.toStdString()) && chunks.Says("Thumb::MTime", mtime),
          "an entry is taken whose keys are not the poster's");
  }
  if (result.state == State::Thumbnail) {
    Check(!asFailEntry, "a fail entry is taken for a thumbnail");
    const int most = Thumbnails::Pixels(sizeClass);
    Check(!result.image.isNull() && result.image.width() <= most && result.image.height() <= most,
          "a thumbnail larger than its size class is taken");
    Check(chunks.width == static_cast<std::uint32_t>(result.image.width()) &&
              chunks.height == static_cast<std::uint32_t>(result.image.height()),
          "a thumbnail's size is not its header's");
  }
  if (result.state == State::Failed) {
    Check(asFailEntry, "a thumbnail is taken for a fail entry");
  }
  const auto again = cache.Lookup(kPoster, sizeClass);
  Check(again.state == result.state && again.image == result.image,
        "a second Lookup says otherwise");
  return 0;
}
