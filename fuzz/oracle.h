#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// An oracle that fails aborts, so libFuzzer keeps the input as a finding.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "oracle failed: %s\n", what);
    std::abort();
  }
}

// An oracle with a name, which OMBRELUNE_FUZZ_SKIP ("controls,zip64") turns
// off while the fix of a known finding is on its way: the target keeps
// looking for everything else.
inline bool Skipped(const char* name) {
  const char* skip = std::getenv("OMBRELUNE_FUZZ_SKIP");
  if (skip == nullptr) {
    return false;
  }
  const std::string list = "," + std::string(skip) + ",";
  return list.find("," + std::string(name) + ",") != std::string::npos;
}

inline void Check(bool ok, const char* name, const char* what) {
  if (!ok && !Skipped(name)) {
    std::fprintf(stderr, "oracle failed [%s]: %s\n", name, what);
    std::abort();
  }
}
