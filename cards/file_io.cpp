#include "cards/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace CardIo {

void Fail(int err) { throw Op_Film::InOutError(Op_Film::ErrorCode(err)); }

int Fd::Close() {
  if (fd_ < 0) {
    return 0;
  }
  const int rc = close(fd_);
  fd_ = -1;
  // EINTR after close leaves the descriptor closed on Linux; not a failure.
  return rc == 0 || errno == EINTR ? 0 : errno;
}

int OpenForReading(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    Fail(EINVAL);
  }
  const std::string spelt = FilmDir::Spelling(path, FilmDir::Find::ForOpen);
  if (spelt.empty()) {
    Fail(ENOENT);
  }
  return OpenRegular(spelt);
}

int OpenRegular(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer cannot hold the program;
  // the type is checked on the open file, not on a name that may change.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    Fail(errno == ENXIO ? EACCES : errno);  // a socket
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    Fail(err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    Fail(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
  }
  return fd;
}

std::string ReadLineFromFd(int fd, int n) {
  std::string line;
  if (n <= 0) {
    return line;
  }
  char buffer[4096];
  int current = 1;
  bool afterCr = false;
  for (;;) {
    const ssize_t got = ReadSome(fd, buffer, sizeof buffer);
    if (got < 0) {
      Fail(errno);
    }
    if (got == 0) {
      return line;
    }
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (afterCr) {
        afterCr = false;
        if (c == '\n') {
          continue;
        }
      }
      if (c == 26) {
        return line;
      }
      if (c == '\r') {
        if (current == n) {
          return line;
        }
        ++current;
        afterCr = true;
        continue;
      }
      if (current == n) {
        // Append the run up to the next line or text end in one go.
        ssize_t j = i;
        while (j < got && buffer[j] != '\r' && buffer[j] != 26) {
          ++j;
        }
        line.append(buffer + i, j - i);
        i = j - 1;
      }
    }
  }
}

ssize_t ReadSome(int fd, char* buffer, size_t size) {
  ssize_t got;
  do {
    got = read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (put == 0) {
      return ENOSPC;
    }
    data.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

void RefuseUnwritable(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) {
    Fail(EISDIR);
  }
  if (!S_ISREG(st.st_mode) || IsReadOnly(st)) {
    Fail(EACCES);
  }
}

}  // namespace CardIo
