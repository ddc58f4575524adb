/*
 * Lowers the process's soft file size limit for the object's lifetime, and undoes limit and signal
 * handling only if both were set.
 */
#include "tests/reliability/FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (::getrlimit(RLIMIT_FSIZE, &Before) != 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Comes before the limit, because SIGXFSZ by default ends the process.
  if (::sigaction(SIGXFSZ, &ignore, &SignalBefore) != 0) return;
  rlimit limit = Before;
  // The hard limit stays, so the destructor can raise the soft one again.
  limit.rlim_cur = bytes;
  InForce = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  if (!InForce) ::sigaction(SIGXFSZ, &SignalBefore, nullptr);
}

FileSizeLimit::~FileSizeLimit() {
  if (!InForce) return;
  ::setrlimit(RLIMIT_FSIZE, &Before);
  ::sigaction(SIGXFSZ, &SignalBefore, nullptr);
}
