#pragma once

// The program's shared state as a run starts it, for tests that must not
// see what an earlier test left there (folders, count, edited card, last
// volume, the poster window's saved place).

#include "platform/shared_state.h"

namespace test {

inline void ResetSharedState() { Shared = SharedState{}; }

}  // namespace test
