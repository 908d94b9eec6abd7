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

template <typename Index>
std::vector<Index> StableOrder(std::size_t n, auto less) {
  std::vector<Index> order(n);
  std::iota(order.begin(), order.end(), Index{0});
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

// The sort keys of many titles, each whole in one block of a few hundred
// KiB after its length: nothing is sized on a guess of their length (which
// a load of 100,000 titles overshot by 2 MB), nor copied as it grows.
class SortKeys {
 public:
  explicit SortKeys(std::size_t count) { where_.reserve(count); }

  // Room for the next key, of at most `size` bytes.
  std::uint8_t* Room(std::size_t size) {
    const std::size_t need = sizeof(std::uint32_t) + size;
    if (blocks_.empty() || used_ + need > blockSize_) {
      blockSize_ = std::max(kBlock, need);
      blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(blockSize_));
      used_ = 0;
    }
    return blocks_.back().get() + used_ + sizeof(std::uint32_t);
  }
  // Takes the first `size` bytes of the last Room() as the next key.
  void Keep(std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(blocks_.back().get() + used_, &length, sizeof length);
    where_.push_back((std::uint64_t{blocks_.size() - 1} << 32) | used_);
    used_ += sizeof length + size;
  }

  // As QCollatorSortKey compares: bytes, then the shorter first.
  bool Less(std::size_t a, std::size_t b) const {
    std::uint32_t size_a = 0;
    std::uint32_t size_b = 0;
    const std::uint8_t* key_a = Key(a, size_a);
    const std::uint8_t* key_b = Key(b, size_b);
    const int c = std::memcmp(key_a, key_b, std::min(size_a, size_b));
    return c < 0 || (c == 0 && size_a < size_b);
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{256} * 1024;

  const std::uint8_t* Key(std::size_t i, std::uint32_t& size) const {
    const std::uint8_t* at = blocks_[where_[i] >> 32].get() + (where_[i] & 0xFFFFFFFFU);
    std::memcpy(&size, at, sizeof size);
    return at + sizeof size;
  }

  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t blockSize_ = 0;
  std::size_t used_ = 0;              // in the last block
  std::vector<std::uint64_t> where_;  // block << 32 | place of each key's length
};

// Without ICU: one QCollatorSortKey per title.
std::vector<std::size_t> QtOrder(const std::vector<std::string>& titles) {
  const QCollator collator = TitleCollator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(titles.size());
  for (const std::string& title : titles) {
    keys.push_back(collator.sortKey(TitleText(title)));
  }
  return StableOrder<std::size_t>(titles.size(), [&keys](std::size_t a, std::size_t b) {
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
  if (!collator || titles.size() > UINT32_MAX) {
    return QtOrder(titles);
  }
  // Sorted as 32-bit indices, widened once the keys are gone: the sort is
  // the peak memory of a large catalogue's load.
  std::vector<std::uint32_t> sorted;
  {
    SortKeys keys(titles.size());
    std::u16string text;
    for (const std::string& title : titles) {
      ToUtf16(title, text);
      const auto length = static_cast<int32_t>(text.size());
      const std::size_t room = 16 + text.size() * 2;
      int32_t size = ucol_getSortKey(collator.get(), reinterpret_cast<const UChar*>(text.data()),
                                     length, keys.Room(room), static_cast<int32_t>(room));
      if (static_cast<std::size_t>(size) > room) {
        size = ucol_getSortKey(collator.get(), reinterpret_cast<const UChar*>(text.data()), length,
                               keys.Room(static_cast<std::size_t>(size)), size);
      }
      keys.Keep(static_cast<std::size_t>(size));
    }
    sorted = StableOrder<std::uint32_t>(
        titles.size(), [&keys](std::uint32_t a, std::uint32_t b) { return keys.Less(a, b); });
  }
  return {sorted.begin(), sorted.end()};
}
