#pragma once

// A fresh folder per test, with helpers to lay out and inspect files and
// cards by their bytes, never through a QString (no Qt here: the core tests
// use it as it is, cards.h builds the window tests' helpers on it).

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") +
                          "/olun-cards-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    path_ = pattern + "/";
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

  static void RemoveTree(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
          continue;
        }
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
          chmod(path.c_str(), 0700);
          RemoveTree(path);
        } else {
          unlink(path.c_str());
        }
      }
      closedir(dir);
    }
    rmdir(folder.c_str());
  }

 private:
  std::string path_;
};

// False when the file could not be written whole.
inline bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return !out.fail();
}

// Nothing when the file cannot be opened.
inline std::optional<std::string> ReadFileIfAny(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty when the file cannot be opened.
inline std::string ReadFile(const std::string& path) {
  return ReadFileIfAny(path).value_or(std::string());
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Every name in a folder, so a test can see that nothing was left behind.
inline std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.insert(name);
      }
    }
    closedir(dir);
  }
  return names;
}

// The bytes of a card whose lines are already Windows-1252: each line ended
// by CR LF, as the cards are stored.
inline std::string CardText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

template <std::size_t N>
std::string CardText(const std::array<std::string, N>& lines) {
  return CardText(std::vector<std::string>(lines.begin(), lines.end()));
}

inline void WriteCard(const std::string& path, const std::vector<std::string>& lines) {
  WriteFile(path, CardText(lines));
}

}  // namespace test
