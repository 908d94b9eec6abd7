#pragma once

// A writer killed at random moments: the child runs in a forked process and
// is killed with SIGKILL after a random pause, again and again; after each
// kill the test looks at what it left. Failures are GoogleTest's.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>

namespace test {

struct KillPlan {
  unsigned seed = 0;
  long maxPauseMicroseconds = 0;
  int maxKills = 0;
  // Kills made however long they take, so that a slow machine (sanitizers,
  // two cores under load) still makes enough to mean anything; the budget
  // only bounds the ones after them.
  int minKills = 0;
  std::chrono::seconds budget{0};
  // The child writes one byte to the descriptor it is given once its setup
  // is done; the pause starts then, so that kills fall in its changes.
  bool waitUntilReady = false;
};

// `child(readyFd)` never returns (an exception exits with 3); `inspect(kill)`
// checks the folder after each kill, with ASSERT_* or EXPECT_*. Stops at the
// first failure. Returns the number of kills: `minKills` at least, unless a
// check failed.
inline int KillAtRandom(const KillPlan& plan, const std::function<void(int)>& child,
                        const std::function<void(int)>& inspect) {
  std::mt19937 random(plan.seed);
  std::uniform_int_distribution<long> pauseOf(0, plan.maxPauseMicroseconds);
  const auto deadline = std::chrono::steady_clock::now() + plan.budget;
  int kills = 0;
  for (; kills < plan.maxKills &&
         (kills < plan.minKills || std::chrono::steady_clock::now() < deadline);
       ++kills) {
    int ready[2];
    if (pipe(ready) != 0) {
      ADD_FAILURE() << "no pipe";
      break;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "no fork";
      break;
    }
    if (pid == 0) {
      close(ready[0]);
      try {
        child(ready[1]);
      } catch (...) {
        _exit(3);
      }
      _exit(5);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = !plan.waitUntilReady || read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started) {
      const timespec pause{0, pauseOf(random) * 1000};
      nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
      ADD_FAILURE() << "the child was lost";
      break;
    }
    if (!started) {
      ADD_FAILURE() << "the child stopped before it was ready: " << status;
      break;
    }
    if (!WIFSIGNALED(status)) {
      ADD_FAILURE() << "the child stopped by itself: " << status;
      break;
    }
    inspect(kills);
    if (::testing::Test::HasFailure()) {
      break;
    }
  }
  return kills;
}

}  // namespace test
