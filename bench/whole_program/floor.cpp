// floor DIR: the least any program can do to list a film directory: read
// the folder, then open every *.film file (any case) one after the other
// and read it up to its first CR. Prints the number of cards.
// floor --whole DIR: the same, reading every card to its end (what an export
// cannot do without).

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool whole = argc == 3 && std::strcmp(argv[1], "--whole") == 0;
  if (argc != 2 && !whole) {
    std::fprintf(stderr, "usage: floor [--whole] DIR\n");
    return 2;
  }
  std::string dir = argv[argc - 1];
  if (dir.back() != '/') {
    dir += '/';
  }
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    return 1;
  }
  while (const dirent* e = readdir(d)) {
    const size_t n = std::strlen(e->d_name);
    if (n > 5 && strcasecmp(e->d_name + n - 5, ".film") == 0) {
      names.emplace_back(e->d_name);
    }
  }
  closedir(d);
  size_t bytes = 0;
  for (const std::string& name : names) {
    const int fd = open((dir + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return 1;
    }
    char buffer[whole ? 8192 : 256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (whole) {
      while (got > 0) {
        bytes += static_cast<size_t>(got);
        got = read(fd, buffer, sizeof buffer);
      }
    } else if (got > 0) {
      const void* cr = std::memchr(buffer, '\r', static_cast<size_t>(got));
      bytes += cr ? static_cast<const char*>(cr) - buffer : got;
    }
    close(fd);
  }
  std::printf("%zu %zu\n", names.size(), bytes);
  return 0;
}
