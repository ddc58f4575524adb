#pragma once

#include <string_view>

// The descriptor work RawFile, UpdateFile and TextReader share. Private to platform/files.

/// Opens the (resolved) lab path with flags | O_CLOEXEC (mode 0666 & umask where the flags
/// create), retrying an interrupted open. Counted as one Open for FileFaults. -1 on failure,
/// errno kept.
int OpenResolved(std::string_view labPath, int flags);

/// Closes fd when it is one (>= 0) without reporting; errno is left as it was.
void CloseQuietly(int fd);

/// Closes fd and reports it, counted as one Close for FileFaults: false when the close failed
/// (errno kept) or fd was not open (EBADF). The descriptor is released either way.
bool CloseReported(int fd);
