/*
 * Writes table rows as text, reads them back one record at a time, and tells UTF-8 files from
 * Windows-1252 ones. Writing only builds strings: Row calls AppendField for each field. Reading
 * goes through Reader::Next, a small state machine over single bytes that Get and Peek take from a
 * 64 KiB buffer. Seek sets the file offset, position_ and line_ together and drops the buffer, so
 * Rewind and the restart after a malformed row both go through it.
 */
#include "exchange/csv.h"

#include <stdexcept>

namespace Csv {

void AppendField(std::string& row, std::string_view field) {
  if (field.find_first_of("\";\r\n") == std::string_view::npos) {
    row += field;
    return;
  }
  // The field a"b comes out as "a""b", which Reader::Next turns back into a"b.
  row += '"';
  for (const char c : field) {
    if (c == '"') {
      row += '"';
    }
    row += c;
  }
  row += '"';
}

std::string Row(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      row += kSeparator;
    }
    AppendField(row, fields[i]);
  }
  row += "\r\n";
  return row;
}

namespace {

std::FILE* OpenOrThrow(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) {
    throw std::runtime_error("Impossible d'ouvrir le fichier « " + path + " ».");
  }
  return file;
}

}  // namespace

// pending, cp and min carry over from one buffer to the next, so a character split at a 64 KiB
// boundary is still checked whole. An empty or pure ASCII file counts as UTF-8.
Encoding DetectEncoding(const std::string& path, bool* hasBom) {
  std::FILE* file = OpenOrThrow(path);
  std::vector<unsigned char> buffer(1 << 16);
  int pending = 0;  // continuation bytes still expected
  char32_t cp = 0;
  char32_t min = 0;
  bool first = true;
  bool valid = true;
  std::size_t got = 0;
  while (valid && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    std::size_t i = 0;
    if (first) {
      first = false;
      if (got >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) {
        if (hasBom != nullptr) {
          *hasBom = true;
        }
        std::fclose(file);
        return Encoding::Utf8;
      }
    }
    for (; i < got && valid; ++i) {
      const unsigned char b = buffer[i];
      if (pending > 0) {
        if ((b & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        cp = (cp << 6) | (b & 0x3F);
        // Checked once the last continuation byte is in. A cp below min is an overlong form: C0 80
        // gives cp 0 with min 0x80 and is refused. Surrogates and values above 0x10FFFF are
        // refused too.
        if (--pending == 0 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
          valid = false;
        }
      } else if (b >= 0x80) {
        if ((b & 0xE0) == 0xC0) {
          pending = 1;
          cp = b & 0x1F;
          min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
          pending = 2;
          cp = b & 0x0F;
          min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
          pending = 3;
          cp = b & 0x07;
          min = 0x10000;
        } else {
          valid = false;
        }
      }
    }
  }
  std::fclose(file);
  if (hasBom != nullptr) {
    *hasBom = false;
  }
  // A file that ends inside a character is not UTF-8: a last byte E9 leaves pending at 2, which
  // gives Windows-1252.
  return valid && pending == 0 ? Encoding::Utf8 : Encoding::Windows1252;
}

Reader::Reader(const std::string& path, std::size_t maxRowBytes)
    : file_(OpenOrThrow(path)), maxRowBytes_(maxRowBytes), buffer_(1 << 16) {
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    size_ = std::ftell(file_);
  }
  std::rewind(file_);
  unsigned char bom[3] = {};
  if (std::fread(bom, 1, 3, file_) == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF) {
    start_ = 3;
  }
  Seek(start_, 1);
}

Reader::~Reader() { std::fclose(file_); }

void Reader::Rewind() { Seek(start_, 1); }

void Reader::Seek(std::int64_t offset, std::int64_t line) {
  std::fseek(file_, static_cast<long>(offset), SEEK_SET);
  position_ = offset;
  line_ = line;
  // Emptying the buffer makes the next Get or Peek read at the new offset; otherwise old bytes
  // would be given for the new position_.
  bufferAt_ = bufferEnd_ = 0;
}

int Reader::Get() {
  if (bufferAt_ == bufferEnd_) {
    bufferEnd_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    bufferAt_ = 0;
    if (bufferEnd_ == 0) {
      return -1;
    }
  }
  ++position_;
  return static_cast<unsigned char>(buffer_[bufferAt_++]);
}

int Reader::Peek() {
  if (bufferAt_ == bufferEnd_) {
    bufferEnd_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    bufferAt_ = 0;
    if (bufferEnd_ == 0) {
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[bufferAt_]);
}

bool Reader::Next(Record& record) {
  record.fields.clear();
  record.error.clear();
  record.line = line_;
  const std::int64_t rowStart = position_;
  int c = Get();
  if (c < 0) {
    return false;
  }
  std::string field;
  std::size_t rowBytes = 0;
  bool quoted = false;      // inside a quoted field
  bool wasQuoted = false;   // the field began with a quote
  bool afterQuote = false;  // its closing quote was seen
  auto fail = [&](const std::string& why) {
    record.error = why;
    record.fields.clear();
    // Start again at the line after the row's first line.
    Seek(rowStart, record.line);
    for (int b = Get(); b >= 0; b = Get()) {
      if (b == '\n') {
        break;
      }
    }
    line_ = record.line + 1;
    return true;
  };
  for (;; c = Get()) {
    if (++rowBytes > maxRowBytes_) {
      return fail("ligne trop longue");
    }
    if (quoted) {
      if (c < 0) {
        return fail("guillemet non fermé");
      }
      if (c == '"') {
        quoted = false;
        afterQuote = true;
      } else {
        if (c == '\n') {
          ++line_;
        }
        field += static_cast<char>(c);
      }
      continue;
    }
    if (c == '"') {
      if (afterQuote) {
        // A doubled quote inside a quoted field.
        field += '"';
        quoted = true;
        afterQuote = false;
        continue;
      }
      if (!field.empty() || wasQuoted) {
        return fail("guillemet au milieu d'un champ");
      }
      quoted = wasQuoted = true;
      continue;
    }
    if (c == kSeparator) {
      record.fields.push_back(std::move(field));
      // A moved-from string has unspecified content, so it is emptied before the next field is
      // gathered in it.
      field.clear();
      wasQuoted = afterQuote = false;
      continue;
    }
    if (c < 0 || c == '\n' || c == '\r') {
      // Peek refills the buffer when needed, so a CR LF pair split between two reads still counts
      // as one line end.
      if (c == '\r' && Peek() == '\n') {
        Get();  // CR LF, or a lone CR, ends the row
      }
      if (c >= 0) {
        ++line_;
      }
      record.fields.push_back(std::move(field));
      return true;
    }
    if (afterQuote) {
      return fail("texte après le guillemet fermant");
    }
    field += static_cast<char>(c);
  }
}

}  // namespace Csv
