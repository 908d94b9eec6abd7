#pragma once

// The card line rule, in one place: CR or CR LF ends a line, a lone LF is an
// ordinary character, byte 26 ends the text, and lines after the eighth are
// ignored. Every reader of card text (a whole string or a file read piece by
// piece) goes through CardLines::Splitter.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "cards/file/file_io.h"

namespace CardLines {

// Card text fed in buffers of any size. Each line's text reaches the sink as
// one or more pieces, in order: sink(int line, std::string_view piece)
// returns false to stop there. Lines are numbered from 0; an empty line
// gives no piece.
class Splitter {
 public:
  // Stops once line `lastLine` (0-based) has ended: a reader of the title
  // reads no further than its first line end.
  explicit Splitter(int lastLine) : last_(lastLine) {}

  // False once nothing more is wanted: line lastLine ended, byte 26 came, or
  // the sink said stop. Then no more bytes need to be read.
  template <class Sink>
  bool Feed(std::string_view bytes, Sink&& sink) {
    if (done_) {
      return false;
    }
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (afterCr_ && p < end) {
      // The LF of a CR LF split between two buffers.
      afterCr_ = false;
      if (*p == '\n') {
        ++p;
      }
    }
    while (p < end) {
      const char* stop = p;
      while (stop < end && *stop != '\r' && *stop != 26) {
        ++stop;
      }
      if (stop > p && !sink(current_, std::string_view(p, static_cast<std::size_t>(stop - p)))) {
        done_ = true;
        return false;
      }
      if (stop == end) {
        return true;
      }
      if (*stop == 26 || current_ == last_) {
        done_ = true;
        return false;
      }
      ++current_;
      p = stop + 1;
      if (p == end) {
        afterCr_ = true;
      } else if (*p == '\n') {
        ++p;
      }
    }
    return true;
  }

  bool Done() const { return done_; }

 private:
  int current_ = 0;
  int last_;
  bool afterCr_ = false;
  bool done_ = false;
};

// A sink that keeps lines [0, count) of the text in lines[0..count), each
// cut at `cap` bytes (the rest is read past, never kept).
template <class LineArray>
auto KeepLines(LineArray& lines, std::size_t cap = std::string::npos) {
  return [&lines, cap](int line, std::string_view piece) {
    std::string& kept = lines[static_cast<std::size_t>(line)];
    if (kept.size() < cap) {
      kept.append(piece.data(), std::min(piece.size(), cap - kept.size()));
    }
    return true;
  };
}

// Reads the open file `fd` through `splitter` with `buffer` until the
// splitter wants no more or the file ends. Returns 0 or the errno of the
// failed read.
template <class Sink>
int FeedFromFd(int fd, Splitter& splitter, char* buffer, std::size_t size, Sink&& sink) {
  for (;;) {
    const ssize_t got = CardIo::ReadSome(fd, buffer, size);
    if (got < 0) {
      return errno;
    }
    if (got == 0 || !splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), sink)) {
      return 0;
    }
  }
}

}  // namespace CardLines
