#include "cards/film_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "cards/file_io.h"

namespace FilmDir {

namespace {

unsigned char Cap(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

size_t NextChar(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
    ++i;
  }
  return i;
}

bool IsFile(const std::string& folder, const dirent* entry) {
  switch (entry->d_type) {
    case DT_REG:
      return true;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      const std::string path = folder + entry->d_name;
      return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    default:
      return false;
  }
}

// The names of the files in `folder` that `accept`, in listing order.
template <class Accept>
std::vector<std::string> Scan(const std::string& folder, Accept accept) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == ".." || !accept(name) || !IsFile(folder, entry)) {
      continue;
    }
    names.emplace_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ListingLess(a, b); });
  return names;
}

void Split(const std::string& path, std::string& folder, std::string& name) {
  folder = CardIo::FolderOf(path);
  name = path.substr(folder.size());
}

// Compares capitals only: equal for names that differ in ASCII case alone.
int CapCompare(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = Cap(a[i]);
    const unsigned char y = Cap(b[i]);
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameStamp(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The poster test runs for every card shown and usually misses; reading a
// folder of 100,000 cards each time would make showing a card slow. So the
// file names of the last folder searched are kept while its time stamps show
// it unchanged.
class NameCache {
 public:
  // The first file (listing order) whose name equals `name` but for ASCII
  // letter case, or "".
  std::string Find(const std::string& folder, const std::string& name) {
    struct stat now {};
    if (stat(folder.empty() ? "." : folder.c_str(), &now) != 0) {
      valid_ = false;
      return {};
    }
    if (!valid_ || folder != folder_ || !SameStamp(now, stamp_)) {
      timespec clock{};
      clock_gettime(CLOCK_REALTIME, &clock);
      names_ = Scan(folder, [](std::string_view) { return true; });
      folder_ = folder;
      stamp_ = now;
      // A change in the same tick of the file system's clock as the last one
      // would leave the stamp as it is: trust only a folder changed a while ago.
      valid_ = clock.tv_sec - now.st_mtim.tv_sec >= 2;
    }
    const auto it = std::lower_bound(
        names_.begin(), names_.end(), name,
        [](const std::string& entry, const std::string& n) { return CapCompare(entry, n) < 0; });
    if (it == names_.end() || CapCompare(*it, name) != 0) {
      return {};
    }
    // A link may point elsewhere by now without the folder changing.
    struct stat st {};
    const std::string path = folder + *it;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return *it;
    }
    valid_ = false;
    const auto fresh = Scan(folder, [&](std::string_view e) { return CapCompare(e, name) == 0; });
    return fresh.empty() ? std::string() : fresh.front();
  }

 private:
  std::string folder_;
  struct stat stamp_ {};
  bool valid_ = false;
  std::vector<std::string> names_;  // listing order
};

std::string FindNoCase(const std::string& folder, const std::string& name) {
  static NameCache cache;
  return cache.Find(folder, name);
}

}  // namespace

bool MatchPattern(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = NextChar(name, n);
      continue;
    }
    if (p < pattern.size() && Cap(pattern[p]) == Cap(name[n])) {
      ++p;
      ++n;
      continue;
    }
    if (starP == std::string_view::npos) {
      return false;
    }
    // Let the last * take one more character and try again from there.
    starN = NextChar(name, starN);
    n = starN;
    p = starP;
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

bool ListingLess(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = Cap(a[i]);
    const unsigned char y = Cap(b[i]);
    if (x != y) {
      return x < y;
    }
  }
  if (a.size() != b.size()) {
    return a.size() < b.size();
  }
  return a < b;
}

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::string folder;
  std::string namePattern;
  Split(pattern, folder, namePattern);
  if (namePattern.empty()) {
    return {};
  }
  return Scan(folder, [&](std::string_view name) { return MatchPattern(namePattern, name); });
}

std::vector<std::string> ListCards(const std::string& filmPath) {
  return FindFiles(filmPath + "*.FILM");
}

std::string ResolveFile(const std::string& path) {
  std::string folder;
  std::string name;
  Split(path, folder, name);
  if (name.empty() || path.find('\0') != std::string::npos) {
    return {};
  }
  if (name.find_first_of("?*") == std::string::npos) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return path;
    }
    const std::string found = FindNoCase(folder, name);
    return found.empty() ? std::string() : folder + found;
  }
  const auto found = FindFiles(path);
  return found.empty() ? std::string() : folder + found.front();
}

}  // namespace FilmDir

namespace CardIo {

std::string ExistingSpelling(const std::string& path) {
  struct stat st {};
  bool folder = false;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      return path;
    }
    folder = true;
  } else if (errno != ENOENT) {
    return path;  // the open reports the real cause (refused, name too long...)
  }
  std::string dir;
  std::string name;
  FilmDir::Split(path, dir, name);
  if (!name.empty()) {
    const std::string found = FilmDir::FindNoCase(dir, name);
    if (!found.empty()) {
      return dir + found;
    }
  }
  return folder ? path : std::string();
}

}  // namespace CardIo
