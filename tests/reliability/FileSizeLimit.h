#pragma once

#include <sys/resource.h>

#include <csignal>

/// While it lives, no file of this process may grow past a given size, as on a full disk: a
/// write that would take a file past it writes what fits and then fails (EFBIG). The signal the
/// system sends for it is ignored meanwhile, so the program sees the failed write, as it would
/// see ENOSPC. The earlier limit and signal handling come back when it goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  /// Whether the limit is in force.
  bool Set() const { return InForce; }

 private:
  rlimit Before{};
  struct sigaction SignalBefore {};
  bool InForce = false;
};
