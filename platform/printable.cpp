#include "platform/printable.h"

#include <cstdint>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void Escaped(std::string& out, std::uint32_t code) {
  if (code < 0x100) {
    out += "\\x";
    out += kHex[code >> 4];
    out += kHex[code & 0xF];
    return;
  }
  out += "\\u{";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kHex[(code >> shift) & 0xF];
  }
  out += '}';
}

// The code point at `text[i]` and its length in bytes; length 0 when the
// bytes there are no UTF-8 (overlong forms and surrogates included).
std::pair<std::uint32_t, std::size_t> Decode(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[n]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  std::uint32_t code = 0;
  std::uint32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + length > text.size()) {
    return {0, 0};
  }
  for (std::size_t n = 1; n < length; ++n) {
    if ((byte(i + n) & 0xC0) != 0x80) {
      return {0, 0};
    }
    code = (code << 6) | (byte(i + n) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {0, 0};
  }
  return {code, length};
}

bool Hidden(std::uint32_t code) {
  if (code == '\n' || code == '\t') {
    return false;
  }
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
         // Overrides and isolates turn the rest of the line around on screen.
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto [code, length] = Decode(utf8, i);
    if (length == 0) {
      Escaped(out, static_cast<unsigned char>(utf8[i]));
      ++i;
      continue;
    }
    if (Hidden(code)) {
      Escaped(out, code);
    } else {
      out.append(utf8, i, length);
    }
    i += length;
  }
  return out;
}
