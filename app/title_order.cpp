#include "app/title_order.h"

#include <unicode/ucol.h>

#include <QCollatorSortKey>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>

#include "cards/text/ansi.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

QLocale TitleLocale() {
  // The C locale would collate by code point (small letters after every
  // capital, accented ones last), so a user without a locale gets the order
  // of the program's own language instead.
  QLocale locale = UserLocale();
  if (locale.language() == QLocale::C) {
    locale = QLocale(QLocale::French, QLocale::France);
  }
  return locale;
}

// Into a reused buffer: no allocation per title.
void ToUtf16(const std::string& ansi, std::u16string& out) {
  const std::size_t n = std::min(ansi.size(), static_cast<std::size_t>(Text::kShownChars));
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<char16_t>(Ansi::ToUnicode(static_cast<unsigned char>(ansi[i])));
  }
}

struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// Set as QCollator sets its ICU collator for TitleCollator(), so that the
// keys made here order as its keys do.
Collator OpenIcuCollator() {
  const QByteArray name = TitleLocale().bcp47Name().replace('-', '_').toLatin1();
  UErrorCode status = U_ZERO_ERROR;
  Collator collator(ucol_open(name.constData(), &status));
  if (U_FAILURE(status)) {
    return nullptr;
  }
  const QCollator reference = TitleCollator();
  ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  ucol_setAttribute(
      collator.get(), UCOL_STRENGTH,
      reference.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY,
      &status);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION,
                    reference.numericMode() ? UCOL_ON : UCOL_OFF, &status);
  ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING,
                    reference.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
  if (U_FAILURE(status)) {
    return nullptr;
  }
  return collator;
}

std::vector<std::size_t> StableOrder(std::size_t n, auto less) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

// Without ICU: one QCollatorSortKey per title.
std::vector<std::size_t> QtOrder(const std::vector<std::string>& titles) {
  const QCollator collator = TitleCollator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(titles.size());
  for (const std::string& title : titles) {
    keys.push_back(collator.sortKey(TitleText(title)));
  }
  return StableOrder(titles.size(), [&keys](std::size_t a, std::size_t b) {
    return keys[a].compare(keys[b]) < 0;
  });
}

}  // namespace

QCollator TitleCollator() {
  QCollator collator(TitleLocale());
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

QString TitleText(const std::string& ansi) { return Text::FromAnsiShown(ansi); }

std::vector<std::size_t> TitleOrder(const std::vector<std::string>& titles) {
  const Collator collator = OpenIcuCollator();
  if (!collator) {
    return QtOrder(titles);
  }
  // Every key in one buffer: a key object per title cost two allocations
  // each, which set the peak memory of a large catalogue's load.
  std::vector<std::uint8_t> keys;
  std::vector<std::size_t> offsets;
  offsets.reserve(titles.size() + 1);
  std::size_t estimate = 0;
  for (const std::string& title : titles) {
    estimate += std::min(title.size(), static_cast<std::size_t>(Text::kShownChars)) * 2 + 4;
  }
  keys.reserve(estimate);
  std::u16string text;
  for (const std::string& title : titles) {
    ToUtf16(title, text);
    const std::size_t at = keys.size();
    offsets.push_back(at);
    const auto length = static_cast<int32_t>(text.size());
    const std::size_t room = 16 + text.size() * 2;
    keys.resize(at + room);
    int32_t size = ucol_getSortKey(collator.get(), reinterpret_cast<const UChar*>(text.data()),
                                   length, keys.data() + at, static_cast<int32_t>(room));
    if (static_cast<std::size_t>(size) > room) {
      keys.resize(at + static_cast<std::size_t>(size));
      size = ucol_getSortKey(collator.get(), reinterpret_cast<const UChar*>(text.data()), length,
                             keys.data() + at, size);
    }
    keys.resize(at + static_cast<std::size_t>(size));
  }
  offsets.push_back(keys.size());

  // As QCollatorSortKey compares: bytes, then the shorter first.
  const auto less = [&keys, &offsets](std::size_t a, std::size_t b) {
    const std::size_t size_a = offsets[a + 1] - offsets[a];
    const std::size_t size_b = offsets[b + 1] - offsets[b];
    const int c =
        std::memcmp(keys.data() + offsets[a], keys.data() + offsets[b], std::min(size_a, size_b));
    return c < 0 || (c == 0 && size_a < size_b);
  };
  return StableOrder(titles.size(), less);
}
