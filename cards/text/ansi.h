#pragma once

// Windows-1252, the code page of every card, and its two letter-case rules.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ansi {

// All 256 bytes map to a code point and back; the five unassigned bytes map
// to the C1 controls of the same value.
char32_t ToUnicode(unsigned char byte);
// -1 when the code page has no byte for it.
int FromUnicode(char32_t codePoint);

std::string ToUtf8(std::string_view ansi);
// False (and `out` left partial) when a character has no Windows-1252 byte
// or the input is not valid UTF-8.
bool FromUtf8(std::string_view utf8, std::string& out);
// Decodes one strict UTF-8 sequence at `i` into `cp` and moves `i` past it;
// false for malformed input (overlong forms, surrogates, values past
// U+10FFFF, cut sequences).
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp);

// ASCII-only folding: a-z <-> A-Z, every other byte unchanged.
constexpr unsigned char UpperAsciiChar(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
constexpr unsigned char LowerAsciiChar(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);

// The code page's own capital/small pairs (é <-> É, œ <-> Œ, ÿ <-> Ÿ); a letter
// whose other case is not in the code page (ß, µ) stays. Length never changes.
unsigned char UpperChar(unsigned char c);
unsigned char LowerChar(unsigned char c);
std::string Upper(std::string text);
std::string Lower(std::string text);

}  // namespace Ansi
