#pragma once

// A list order for exports in tests: titles by their bytes, equal titles in
// the order they came, so that expected files are known without ICU.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace test {

inline std::vector<std::size_t> ByteOrder(const std::vector<std::string>& titles) {
  std::vector<std::size_t> order(titles.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return titles[a] < titles[b]; });
  return order;
}

}  // namespace test
