// Windows-1252 conversions and the two case rules: round trips, lengths
// kept, and folding that is stable and pairs letters both ways; and the
// storable rule, whose two forms agree on what has no storable form.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cards/text/ansi.h"
#include "cards/text/storable.h"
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
  // The input as outside text: each form reports the same characters
  // without a storable form; with none, both give the same card text,
  // never longer than the text; card text given back stays as it is.
  const Ansi::Storable whole = Ansi::ToStorable(std::string_view(bytes));
  if (whole.validUtf8) {
    std::u32string text;
    for (size_t i = 0; i < bytes.size();) {
      char32_t cp = 0;
      Check(Ansi::DecodeUtf8(bytes, i, cp), "valid UTF-8 that does not decode");
      text += cp;
    }
    const Ansi::Storable kept = Ansi::ToStorableDropping(std::u32string_view(text));
    Check(kept.unstorable == whole.unstorable, "the two forms drop different characters");
    Check(kept.bytes.size() <= text.size(), "storable text longer than its text");
    if (whole.ok()) {
      Check(kept.bytes == whole.bytes && kept.replaced == whole.replaced,
            "the forms disagree on storable text");
    }
    std::u32string card;
    for (const char c : kept.bytes) {
      card += Ansi::ToUnicode(static_cast<unsigned char>(c));
    }
    const Ansi::Storable again = Ansi::ToStorableDropping(std::u32string_view(card));
    Check(again.ok() && again.bytes == kept.bytes && again.replaced.empty(),
          "card text changed by the storable rule");
  }
  return 0;
}
