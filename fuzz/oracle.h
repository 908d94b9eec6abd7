#pragma once

#include <cstdio>
#include <cstdlib>

// An oracle that fails aborts, so libFuzzer keeps the input as a finding.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "oracle failed: %s\n", what);
    std::abort();
  }
}
