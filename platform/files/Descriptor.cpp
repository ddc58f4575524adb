#include "platform/files/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"

namespace {

// Keeps fd when it is a regular file, with O_NONBLOCK taken off again (it was there only so the
// open would not wait); else closes it and gives -1 with errno EISDIR or ENXIO.
int KeepRegularFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int OpenResolved(std::string_view labPath, int flags, unsigned createMode) {
  if (FileFaults::Inject(FileOp::Open)) {
    return -1;
  }
  // Unresolved, no name is sure, not even the one as written: a create could make a second
  // spelling of a file that is there.
  const std::optional<std::string> path = TryResolvePath(labPath);
  if (!path) return -1;
  int fd;
  do {
    fd = ::open(path->c_str(), flags | O_CLOEXEC | O_NONBLOCK, createMode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -1 : KeepRegularFile(fd);
}

long ReadSome(int fd, char* buffer, size_t size) {
  if (FileFaults::Inject(FileOp::Read)) {
    return -1;
  }
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

long ReadSomeAt(int fd, char* buffer, size_t size, long long offset) {
  if (FileFaults::Inject(FileOp::Read)) {
    return -1;
  }
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

void CloseQuietly(int fd) {
  if (fd >= 0) {
    // close may overwrite errno, which can still hold the failure the caller is about to report.
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
}

bool CloseReported(int fd) {
  // The descriptor is released even when a failure is injected, so nothing leaks.
  if (FileFaults::Inject(FileOp::Close)) {
    // CloseQuietly keeps the errno Inject has just set, so the caller sees the planned error.
    CloseQuietly(fd);
    return false;
  }
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  // Linux releases the descriptor even when close reports an error; never retry it.
  return ::close(fd) == 0;
}

bool NameIsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

std::optional<bool> NameTaken(const std::string& path) {
  if (FileFaults::Inject(FileOp::Stat)) return std::nullopt;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (NameIsMissing(errno)) return false;
  return std::nullopt;
}

std::optional<struct stat> StatusAt(std::string_view labPath) {
  const std::optional<std::string> path = TryResolvePath(labPath);
  if (!path) return std::nullopt;
  if (FileFaults::Inject(FileOp::Stat)) return std::nullopt;
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) return std::nullopt;
  return info;
}
