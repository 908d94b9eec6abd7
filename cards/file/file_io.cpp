/*
 * Wraps the POSIX open, read, write and close calls so that a failure can leave as an InOutError
 * carrying a card error code. Opening goes through layers: OpenForReading finds the folder's
 * spelling, OpenRegular turns an error number into a throw, and OpenRegularFile does the open and
 * the type check. ReadSome and WriteAll report by return value instead, which lets a caller clean
 * up before it throws.
 */
#include "cards/file/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cards/file/card_lines.h"
#include "cards/file/op_film.h"
#include "cards/folder/film_dir.h"

namespace CardIo {

void Fail(int err) { throw Op_Film::InOutError(Op_Film::ErrorCode(err)); }

// The field becomes -1 whatever close returns, so the destructor running after an explicit Close
// does nothing and cannot close a number since reused by another open.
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

int OpenRegularFile(const std::string& path, struct stat& st, int& err) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = errno == ENXIO ? EACCES : errno;  // a socket
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    // Saved before close, which may overwrite errno.
    err = errno;
    close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return -1;
  }
  return fd;
}

int OpenRegular(const std::string& path) {
  struct stat st {};
  int err = 0;
  const int fd = OpenRegularFile(path, st, err);
  if (fd < 0) {
    Fail(err);
  }
  return fd;
}

std::string ReadLineFromFd(int fd, int n) {
  std::string line;
  if (n <= 0) {
    return line;
  }
  CardLines::Splitter splitter(n - 1);
  char buffer[4096];
  const int err = CardLines::FeedFromFd(fd, splitter, buffer, sizeof buffer,
                                        [&line, n](int at, std::string_view piece) {
                                          if (at == n - 1) {
                                            line.append(piece);
                                          }
                                          return true;
                                        });
  if (err != 0) {
    Fail(err);
  }
  return line;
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
    // A write may take only part: with 600 of 1000 bytes stored, the next round offers the last
    // 400.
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
