// Windows-1252 conversions and the two case rules: round trips, lengths
// kept, and folding that is stable and pairs letters both ways.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cards/text/ansi.h"
#include "fuzz/oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Card bytes to UTF-8 and back: every byte maps, nothing is lost.
  std::string back;
  Check(Ansi::FromUtf8(Ansi::ToUtf8(bytes), back), "UTF-8 of card bytes refused");
  Check(back == bytes, "card bytes do not come back from UTF-8");

  // The same input read as UTF-8: accepted only when it is the one
  // encoding of characters the code page has.
  std::string ansi;
  if (Ansi::FromUtf8(bytes, ansi)) {
    Check(Ansi::ToUtf8(ansi) == bytes, "accepted UTF-8 that is not canonical");
  }

  const std::string upper = Ansi::Upper(bytes);
  const std::string lower = Ansi::Lower(bytes);
  Check(upper.size() == bytes.size() && lower.size() == bytes.size(), "case changed a length");
  Check(Ansi::Upper(upper) == upper && Ansi::Lower(lower) == lower, "folding not stable");
  Check(Ansi::Upper(lower) == Ansi::Upper(upper), "capitals depend on the input's case");
  const std::string upperAscii = Ansi::UpperAscii(bytes);
  const std::string lowerAscii = Ansi::LowerAscii(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const auto u = Ansi::UpperChar(c);
    Check(u == static_cast<unsigned char>(upper[i]), "Upper and UpperChar disagree");
    if (u != c) {
      Check(Ansi::LowerChar(u) == c, "a capital does not fold back to its small letter");
    }
    Check(Ansi::FromUnicode(Ansi::ToUnicode(c)) == c, "code point round trip");
    const bool ascii = c < 0x80;
    Check(ascii || (upperAscii[i] == bytes[i] && lowerAscii[i] == bytes[i]),
          "ASCII folding touched another byte");
    const auto capital = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    Check(capital == static_cast<unsigned char>(upperAscii[i]), "ASCII capitals");
  }
  return 0;
}
