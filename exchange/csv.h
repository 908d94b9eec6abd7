#pragma once

// Tables as spreadsheets read and write them: fields separated by ";" (or,
// in other programs' files, "," or a tab), quoted as RFC 4180 says, rows
// ended by CR LF (LF or a lone CR read too).

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Csv {

constexpr char kSeparator = ';';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Appends one field, quoted when it holds a separator (";" or tab), a quote,
// CR or LF (quotes doubled inside).
void AppendField(std::string& row, std::string_view field);
// The fields joined by the separator, ended by CR LF.
std::string Row(const std::vector<std::string>& fields);

// A spreadsheet takes a cell beginning with = + - @, a tab or CR for a
// formula. Such a text is written with a tab before it, inside quotes:
// LibreOffice then keeps it as text, and Unguarded() takes the tab off.
bool LooksLikeFormula(std::string_view field);
std::string Guarded(std::string field);
// The text Guarded() was given: one tab taken off a field that begins with
// a tab and then a formula's first character; any other field as it is.
std::string Unguarded(std::string field);

enum class Encoding { Utf8, Windows1252 };
// A byte order mark: UTF-8. Otherwise UTF-8 when no byte breaks its rules,
// or when its well-formed sequences of several bytes outnumber the bytes
// that break them (a UTF-8 file with a few stray Windows-1252 bytes, whose
// rows holding them are refused); else Windows-1252, whose accented letters
// are lone high bytes. Reads the whole file in pieces; throws
// std::runtime_error (French) when it cannot be opened.
Encoding DetectEncoding(const std::string& path, bool* hasBom = nullptr);

// The separator of a table: the most frequent of ";", tab and "," outside
// quotes in its first row (";" on a tie or when there is none). Throws as
// DetectEncoding does.
char DetectSeparator(const std::string& path);
char SeparatorOf(std::string_view firstBytes);

// One row as read: its fields, the line it began on (1-based) and, for a
// row that breaks the quoting rules, why.
struct Record {
  std::vector<std::string> fields;
  std::int64_t line = 0;
  std::string error;  // French; empty for a good row
};

// Reads rows one at a time, with a bounded buffer: a file of any size costs
// no more than its longest row. A malformed row is given once, with its
// error and the line it began on. A stray quote in a bare field, or one left
// undoubled inside a quoted field, is read as text to the row's end, so that
// the quoted fields after it (a summary over several lines) stay inside the
// spoilt row. A quote that opens a field and is never closed, or that opens
// one over several lines closed with text after it, is taken as the
// mistake: reading starts again after the first line end inside that
// field. So no later row is lost, whichever line ends (CR LF, LF, lone CR)
// the file has.
class Reader {
 public:
  // Throws std::runtime_error (French) when the file cannot be opened.
  explicit Reader(const std::string& path, std::size_t maxRowBytes = 64 << 20);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // ";" unless told otherwise.
  void SetSeparator(char separator) { separator_ = separator; }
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
  char separator_ = kSeparator;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;  // of the next byte Get() gives
  std::int64_t line_ = 1;
  std::int64_t start_ = 0;  // after the byte order mark
  std::vector<char> buffer_;
  std::size_t bufferAt_ = 0;
  std::size_t bufferEnd_ = 0;
};

}  // namespace Csv
