#pragma once

// A full disk for one write: the file size limit stops a write half-way as a
// full disk does (EFBIG instead of SIGXFSZ), which the program reports as
// "Disque plein".

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "cards/file/op_film.h"

namespace test {

// What becomes of SIGXFSZ, which the kernel sends with EFBIG: ignored here,
// or left to the program, whose application object ignores it itself.
enum class SizeSignal { Ignore, Program };

// Lowers the limit for the life of the object, in this process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes, SizeSignal sizeSignal = SizeSignal::Ignore) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    if (sizeSignal == SizeSignal::Ignore) {
      previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
      restoreHandler_ = true;
    }
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    if (restoreHandler_) {
      std::signal(SIGXFSZ, previousHandler_);
    }
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
  bool restoreHandler_ = false;
};

// Runs `body` in a child under the limit, so that nothing the body leaves
// behind (open files, the lowered limit) reaches the test, and returns
// the child's exit code: the body's own result (keep it below 10),
// ThrownCode(c) for an escaping InOutError of code c, 250 for any other
// exception, KilledCode(s) when signal s ended it, -1 when it could not
// start. A child of a Qt program must not touch the parent's windows.
constexpr int ThrownCode(int code) { return code <= 200 ? 10 + code : 249; }
constexpr int KilledCode(int signal) { return 1000 + signal; }
constexpr bool Killed(int code) { return code >= KilledCode(0); }

inline int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body,
                             SizeSignal sizeSignal = SizeSignal::Ignore) {
  const pid_t pid = fork();
  if (pid == 0) {
    int rc = 250;
    try {
      const FileSizeLimit lowered(limit, sizeSignal);
      rc = body();
    } catch (const Op_Film::InOutError& e) {
      rc = ThrownCode(e.code());
    } catch (...) {
    }
    _exit(rc);
  }
  if (pid < 0) {
    return -1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    return -1;
  }
  if (WIFSIGNALED(status)) {
    return KilledCode(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test
