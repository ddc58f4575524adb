/*
 * Wraps one file descriptor for reading, writing, flushing and closing. Open turns a mode into
 * open flags, and a negative fd_ means that nothing is held, which IsOpen, WriteAll and Sync test.
 * Moves and Close leave -1 behind, so that no descriptor is closed twice. ReadWholeFile is built
 * on these calls.
 */
#include "platform/files/RawFile.h"

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

int Flags(RawFile::Mode mode) {
  switch (mode) {
    case RawFile::Mode::Read:
      return O_RDONLY;
    case RawFile::Mode::Update:
      return O_RDWR;
    case RawFile::Mode::Append:
      return O_WRONLY | O_APPEND | O_CREAT;
    case RawFile::Mode::AppendExisting:
      return O_WRONLY | O_APPEND;
    case RawFile::Mode::CreateTruncate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case RawFile::Mode::CreateNew:
      // O_EXCL makes the existence check and the creation one step, so two programs cannot both
      // succeed.
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

RawFile RawFile::Open(std::string_view labPath, Mode mode) {
  return RawFile(OpenResolved(labPath, Flags(mode)));
}

RawFile::~RawFile() {
  CloseQuietly(fd_);
}

RawFile::RawFile(RawFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RawFile& RawFile::operator=(RawFile&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool RawFile::IsOpen() const {
  return fd_ >= 0;
}

long RawFile::Read(char* buffer, size_t size) {
  return ReadSome(fd_, buffer, size);
}

long RawFile::ReadAt(long long pos, char* buffer, size_t size) {
  return ReadSomeAt(fd_, buffer, size, pos);
}

bool RawFile::WriteAll(const char* bytes, size_t n) {
  if (FileFaults::Inject(FileOp::Write)) {
    return false;
  }
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  while (n > 0) {
    const ssize_t written = ::write(fd_, bytes, n);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      errno = EIO;  // a write that takes nothing would loop for ever
      return false;
    }
    // After a write that took 4 of 10 bytes, the next starts at the fifth with n at 6.
    bytes += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

bool RawFile::Sync() {
  if (FileFaults::Inject(FileOp::Flush)) {
    return false;
  }
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return ::fsync(fd_) == 0;
}

bool RawFile::Close() {
  // fd_ becomes -1 before the close is tried, so the destructor finds nothing to close even when
  // this fails.
  return CloseReported(std::exchange(fd_, -1));
}

bool ReadWholeFile(std::string_view labPath, std::string& bytes) {
  RawFile file = RawFile::Open(labPath, RawFile::Mode::Read);
  if (!file.IsOpen()) return false;
  std::string block(64 * 1024, '\0');
  for (;;) {
    const long n = file.Read(block.data(), block.size());
    // Blocks read before the error stay in bytes.
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(block.data(), static_cast<size_t>(n));
  }
}
