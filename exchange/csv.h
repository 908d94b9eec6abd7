#pragma once

// Tables as spreadsheets read and write them: fields separated by ";",
// quoted as RFC 4180 says, rows ended by CR LF.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Csv {

constexpr char kSeparator = ';';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Appends one field, quoted when it holds the separator, a quote, CR or LF
// (quotes doubled inside).
void AppendField(std::string& row, std::string_view field);
// The fields joined by the separator, ended by CR LF.
std::string Row(const std::vector<std::string>& fields);

enum class Encoding { Utf8, Windows1252 };
// A byte order mark or text that is all valid UTF-8: UTF-8; else
// Windows-1252. Reads the whole file in pieces; throws std::runtime_error
// (French) when it cannot be opened.
Encoding DetectEncoding(const std::string& path, bool* hasBom = nullptr);

// One row as read: its fields, the line it began on (1-based) and, for a
// row that breaks the quoting rules, why.
struct Record {
  std::vector<std::string> fields;
  std::int64_t line = 0;
  std::string error;  // French; empty for a good row
};

// Reads rows one at a time, with a bounded buffer: a file of any size costs
// no more than its longest row. A malformed row is given with its error and
// reading starts again at the line after the one the row began on, so that
// one stray quote loses no more than its own line.
class Reader {
 public:
  // Throws std::runtime_error (French) when the file cannot be opened.
  explicit Reader(const std::string& path, std::size_t maxRowBytes = 64 << 20);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // False at the end of the file.
  bool Next(Record& record);
  // Back to the first row (after a byte order mark).
  void Rewind();
  std::int64_t Position() const { return position_; }
  std::int64_t Size() const { return size_; }

 private:
  int Get();   // the next byte, or -1 at the end
  int Peek();  // the same, left to be read
  void Seek(std::int64_t offset, std::int64_t line);
  std::FILE* file_ = nullptr;
  std::size_t maxRowBytes_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;  // of the next byte Get() gives
  std::int64_t line_ = 1;
  std::int64_t start_ = 0;  // after the byte order mark
  std::vector<char> buffer_;
  std::size_t bufferAt_ = 0;
  std::size_t bufferEnd_ = 0;
};

}  // namespace Csv
