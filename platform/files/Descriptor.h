#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The descriptor work RawFile, UpdateFile and TextReader share, and the look-ups of names the
// layer's other operations share. Private to platform/files.

/// Opens the (resolved) lab path with flags | O_CLOEXEC (createMode & umask where the flags
/// create), retrying an interrupted open. Only a regular file is ever opened, so that a FIFO
/// cannot hang the program nor a device feed it without end: the open itself never waits
/// (O_NONBLOCK, cleared once the file is known to be regular), and anything else fails with
/// EISDIR for a directory and ENXIO for every other kind (FIFO, device, socket), as a write-only
/// open of a FIFO without a reader already does. Counted as one Open for FileFaults. -1 on
/// failure, errno kept.
int OpenResolved(std::string_view labPath, int flags, unsigned createMode = 0666);

/// Reads up to size bytes of fd into buffer (read(2)), counted as one Read for FileFaults and
/// retried while interrupted: the bytes read, 0 at the end of the file, -1 on failure (errno
/// kept).
long ReadSome(int fd, char* buffer, size_t size);
/// The same from offset in the file (pread(2)), the file's position left alone.
long ReadSomeAt(int fd, char* buffer, size_t size, long long offset);

/// Closes fd when it is one (>= 0) without reporting; errno is left as it was.
void CloseQuietly(int fd);

/// Closes fd and reports it, counted as one Close for FileFaults: false when the close failed
/// (errno kept) or fd was not open (EBADF). The descriptor is released either way.
bool CloseReported(int fd);

/// Whether something is at the path as given (not resolved), as lstat tells (a link is not
/// followed), counted as one Stat for FileFaults: nothing when the look-up failed for another
/// reason than the name's absence (errno kept), so that no caller takes a directory it cannot
/// read for a free name.
std::optional<bool> NameTaken(const std::string& path);

/// The status of the file at the (resolved) lab path, links followed (stat), counted as one
/// Stat for FileFaults besides the resolution's own look-ups: nothing on failure, errno kept
/// (ENOENT or ENOTDIR: nothing is there).
std::optional<struct stat> StatusAt(std::string_view labPath);

/// Whether errno, after a failed look-up, says only that the name is not there.
bool NameIsMissing(int error);
