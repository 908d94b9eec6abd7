/*
 * Converts text between Windows-1252 and UTF-8 character by character, with the Unicode code point
 * as the middle step, and changes letter case directly on the bytes. Byte and code point are equal
 * outside 0x80-0x9F; for that range one table serves both ways, indexed towards Unicode and
 * searched on the way back. Conversion to UTF-8 has no failure result, while the way back stops at
 * the first malformed sequence or character without a byte.
 */
#include "cards/text/ansi.h"

#include <algorithm>
#include <array>

namespace Ansi {

namespace {

// 0x80-0x9F; the unassigned bytes keep their C1 value.
constexpr std::array<char32_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Takes the shortest form that holds the value, six bits to each trailing byte: é (U+00E9) gives
// C3 A9, € (U+20AC) gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// `i` must lie inside `s`. On failure it stays where it was, though `cp` may already hold part of
// a value.
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    return false;
  }
  // The last trailing byte must exist before the loop reads it: a lead byte E2 at index 5 of 7
  // bytes needs index 7, and fails.
  if (i + extra >= s.size()) {
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      return false;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // C0 80 passes the bit checks and decodes to 0, but a two-byte form must give at least 0x80, so
  // it is refused.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return false;
  }
  i += extra + 1;
  return true;
}

char32_t ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : byte;
}

// € is found at index 0 and gives 0x80, U+0081 gives 0x81, but U+0080 is not in the table and
// gives -1.
int FromUnicode(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  const auto it = std::find(High.begin(), High.end(), codePoint);
  return it == High.end() ? -1 : static_cast<int>(0x80 + (it - High.begin()));
}

std::string ToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (const char c : ansi) {
    AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  }
  return out;
}

bool FromUtf8(std::string_view utf8, std::string& out) {
  out.clear();
  // Enough for the whole result: each character takes at least one UTF-8 byte and becomes exactly
  // one.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    if (!DecodeUtf8(utf8, i, cp)) {
      return false;
    }
    const int byte = FromUnicode(cp);
    if (byte < 0) {
      return false;
    }
    out += static_cast<char>(byte);
  }
  return true;
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(UpperAsciiChar(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(LowerAsciiChar(static_cast<unsigned char>(c)));
  }
  return text;
}

unsigned char UpperChar(unsigned char c) {
  // 0xF7 is ÷, which has no case; ß (0xDF) lies just below the range and stays.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
    return static_cast<unsigned char>(c - 0x20);
  }
  switch (c) {
    case 0x9A:  // š
    case 0x9C:  // œ
    case 0x9E:  // ž
      return static_cast<unsigned char>(c - 0x10);
    // Subtracting 0x20 here would give 0xDF, which is ß.
    case 0xFF:  // ÿ
      return 0x9F;
    default:
      return c;
  }
}

unsigned char LowerChar(unsigned char c) {
  // 0xD7 is ×; adding 0x20 would turn it into ÷.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
    return static_cast<unsigned char>(c + 0x20);
  }
  switch (c) {
    case 0x8A:  // Š
    case 0x8C:  // Œ
    case 0x8E:  // Ž
      return static_cast<unsigned char>(c + 0x10);
    case 0x9F:  // Ÿ
      return 0xFF;
    default:
      return c;
  }
}

std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(LowerChar(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace Ansi
