#pragma once

// Small POSIX helpers shared by the card routines. Internal to cards/.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace CardIo {

// Throws Op_Film::InOutError for a system error number.
[[noreturn]] void Fail(int err);

// Closes a descriptor on scope exit.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // The close's own errno, or 0.
  int Close();

 private:
  int fd_;
};

// The one open of a file to read: exactly `path`, never blocking (a FIFO
// without a writer cannot hold the program), and only a regular file: a
// FIFO, socket or device fails with EACCES (code 5), a folder with EISDIR.
// The type is checked on the open file, not on a name that may change.
// Returns the descriptor and fills `st`, or -1 with `err` set.
int OpenRegularFile(const std::string& path, struct stat& st, int& err);
// The same, throwing Op_Film::InOutError.
int OpenRegular(const std::string& path);
// OpenRegular on `path` as the directory spells it (see FilmDir::Spelling).
int OpenForReading(const std::string& path);

// Reads line `n` (1-based) of an open card by the card line rules, reading
// no further than needed. n = 0 gives "". Throws on a read error.
std::string ReadLineFromFd(int fd, int n);

// read() that goes on after a signal: -1 with errno set only on a real failure.
ssize_t ReadSome(int fd, char* buffer, size_t size);

// Writes all of `data`; returns 0 or the errno of the failure (EFBIG for a
// write that stores nothing).
int WriteAll(int fd, std::string_view data);

// Files without any write permission bit are read-only, even for root:
// the cards' home system neither rewrites nor erases them.
inline bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Throws what writing over this existing file would meet: code 5 for a
// folder, for anything but a regular file (a FIFO, socket or device could
// block or swallow the text) and for a read-only file.
void RefuseUnwritable(const struct stat& st);

}  // namespace CardIo
