#include "exchange/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Zip {

namespace {

std::uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool ReadAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t size) {
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, file) == size;
}

}  // namespace

bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos || (name.size() > 1 && name[1] == ':')) {
    return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

Reader::Reader(const std::string& path, Limits limits) : limits_(limits) {
  file_ = std::fopen(path.c_str(), "rbe");
  if (file_ == nullptr) {
    throw Error("Impossible d'ouvrir le fichier « " + path + " ».");
  }
  std::fseek(file_, 0, SEEK_END);
  const long end = std::ftell(file_);
  // The end record lies in the last 64 KB (its comment at most) + 22 bytes.
  const long tail = std::min<long>(end, 65557);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(tail));
  if (tail < 22 ||
      !ReadAt(file_, static_cast<std::uint64_t>(end - tail), buffer.data(), buffer.size())) {
    std::fclose(file_);
    throw Error("« " + path + " » n'est pas une archive zip.");
  }
  long at = tail - 22;
  while (at >= 0 && U32(&buffer[static_cast<std::size_t>(at)]) != 0x06054b50) {
    --at;
  }
  if (at < 0) {
    std::fclose(file_);
    throw Error("« " + path + " » n'est pas une archive zip.");
  }
  const unsigned char* eocd = &buffer[static_cast<std::size_t>(at)];
  const std::uint32_t count = U16(eocd + 10);
  const std::uint64_t cdSize = U32(eocd + 12);
  const std::uint64_t cdOffset = U32(eocd + 16);
  if (cdSize > 64u << 20 || cdOffset + cdSize > static_cast<std::uint64_t>(end)) {
    std::fclose(file_);
    throw Error("« " + path + " » : répertoire de l'archive endommagé.");
  }
  std::vector<unsigned char> cd(cdSize);
  if (!ReadAt(file_, cdOffset, cd.data(), cd.size())) {
    std::fclose(file_);
    throw Error("« " + path + " » : répertoire de l'archive illisible.");
  }
  std::uint64_t announced = 0;
  std::size_t p = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (p + 46 > cd.size() || U32(&cd[p]) != 0x02014b50) {
      std::fclose(file_);
      throw Error("« " + path + " » : répertoire de l'archive endommagé.");
    }
    Entry entry;
    entry.method = static_cast<std::uint16_t>(U16(&cd[p + 10]));
    entry.crc = U32(&cd[p + 16]);
    entry.compressed = U32(&cd[p + 20]);
    entry.size = U32(&cd[p + 24]);
    const std::size_t nameLength = U16(&cd[p + 28]);
    const std::size_t extra = U16(&cd[p + 30]) + U16(&cd[p + 32]);
    entry.local = U32(&cd[p + 42]);
    if (p + 46 + nameLength > cd.size()) {
      std::fclose(file_);
      throw Error("« " + path + " » : répertoire de l'archive endommagé.");
    }
    entry.name.assign(reinterpret_cast<const char*>(&cd[p + 46]), nameLength);
    p += 46 + nameLength + extra;
    announced += entry.size;
    if (!SafeName(entry.name)) {
      refused_.push_back("entrée « " + entry.name + " » : chemin hors de l'archive, ignorée");
    } else if (entry.size > limits_.entry || entry.size == 0xFFFFFFFFu) {
      refused_.push_back("entrée « " + entry.name + " » : plus de " +
                         std::to_string(limits_.entry >> 20) + " Mo, ignorée");
    } else {
      names_.push_back(entry.name);
      entries_.push_back(std::move(entry));
    }
  }
  if (announced > limits_.total) {
    std::fclose(file_);
    throw Error("« " + path + " » : l'archive annonce plus de " +
                std::to_string(limits_.total >> 30) + " Go une fois décompressée.");
  }
}

Reader::~Reader() { std::fclose(file_); }

const Reader::Entry* Reader::Find(const std::string& name) const {
  for (const Entry& entry : entries_) {
    if (entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

bool Reader::Has(const std::string& name) const { return Find(name) != nullptr; }

void Reader::Extract(const std::string& name, const std::string& to) {
  const Entry* entry = Find(name);
  if (entry == nullptr) {
    throw Error("entrée « " + name + " » absente de l'archive");
  }
  unsigned char local[30];
  if (!ReadAt(file_, entry->local, local, sizeof local) || U32(local) != 0x04034b50 ||
      (entry->method != 0 && entry->method != 8)) {
    throw Error("entrée « " + name + " » illisible ou compressée d'une façon inconnue");
  }
  std::uint64_t at = entry->local + 30 + U16(local + 26) + U16(local + 28);
  std::uint64_t left = entry->compressed;
  std::FILE* out = std::fopen(to.c_str(), "wbe");
  if (out == nullptr) {
    throw Error("impossible d'écrire l'entrée « " + name + " »");
  }
  z_stream z{};
  if (entry->method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    std::fclose(out);
    std::remove(to.c_str());
    throw Error("entrée « " + name + " » : décompression impossible");
  }
  std::string failure;
  std::uint64_t written = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<unsigned char> in(1 << 16);
  std::vector<unsigned char> buffer(1 << 16);
  bool ended = entry->method == 0 && left == 0;
  auto give = [&](const unsigned char* data, std::size_t size) {
    written += size;
    inflated_ += size;
    if (written > limits_.entry) {
      failure = "entrée « " + name + " » : plus de " + std::to_string(limits_.entry >> 20) +
                " Mo une fois décompressée, ignorée";
    } else if (inflated_ > limits_.total) {
      failure = "archive : plus de " + std::to_string(limits_.total >> 30) +
                " Go une fois décompressée, lecture arrêtée";
    } else if (std::fwrite(data, 1, size, out) != size) {
      failure = "impossible d'écrire l'entrée « " + name + " »";
    }
    crc = crc32(crc, data, static_cast<uInt>(size));
  };
  while (failure.empty() && left > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
    if (!ReadAt(file_, at, in.data(), chunk)) {
      failure = "entrée « " + name + " » tronquée";
      break;
    }
    at += chunk;
    left -= chunk;
    if (entry->method == 0) {
      give(in.data(), chunk);
      ended = left == 0;
      continue;
    }
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(chunk);
    while (failure.empty() && z.avail_in > 0 && !ended) {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        failure = "entrée « " + name + " » endommagée";
        break;
      }
      give(buffer.data(), buffer.size() - z.avail_out);
      ended = rc == Z_STREAM_END;
      if (rc == Z_BUF_ERROR) {
        break;
      }
    }
    // Output may still be pending with no input left.
    while (failure.empty() && left == 0 && !ended) {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        break;
      }
      give(buffer.data(), buffer.size() - z.avail_out);
      ended = rc == Z_STREAM_END;
    }
  }
  if (entry->method == 8) {
    inflateEnd(&z);
  }
  if (failure.empty() && (!ended || crc != entry->crc)) {
    failure = "entrée « " + name + " » endommagée";
  }
  if (std::fclose(out) != 0 && failure.empty()) {
    failure = "impossible d'écrire l'entrée « " + name + " »";
  }
  if (!failure.empty()) {
    std::remove(to.c_str());
    throw Error(failure);
  }
}

}  // namespace Zip
