/*
 * Wraps one file descriptor, with -1 standing for not open, and gives the working copies their
 * file operations on it. Open turns a mode into open flags, the reads go through the shared
 * descriptor helpers, and writes and flushes pass the fault seam before touching the descriptor.
 * Failures come back as false, nothing or a negative count, mostly with the reason in errno.
 */
#include "platform/files/RawFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"

namespace {

// Without O_CREAT a missing file fails the open; only CreateTruncate empties a file that exists.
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
    case RawFile::Mode::CreateNewPrivate:
      // O_EXCL makes the check for the name and the creation one step, so two programs cannot both
      // succeed.
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

}  // namespace

RawFile RawFile::Open(std::string_view labPath, Mode mode) {
  // The permission bits matter only to the modes that can create a file.
  return RawFile(OpenResolved(labPath, Flags(mode), mode == Mode::CreateNewPrivate ? 0600 : 0666));
}

RawFile::~RawFile() { CloseQuietly(fd_); }

// The source is left at -1, so one descriptor never has two owners.
RawFile::RawFile(RawFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RawFile& RawFile::operator=(RawFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool RawFile::IsOpen() const { return fd_ >= 0; }

namespace {

FileId IdOf(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileId> RawFile::Identity() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return IdOf(info);
}

namespace {

// The status of the open file fd; nothing when it is not open (EBADF) or cannot be had.
std::optional<struct stat> StatusOf(int fd) {
  struct stat info {};
  if (fd < 0) {
    errno = EBADF;
    return std::nullopt;
  }
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return info;
}

}  // namespace

std::optional<std::uint64_t> RawFile::Size() const {
  const std::optional<struct stat> info = StatusOf(fd_);
  if (!info) return std::nullopt;
  return static_cast<std::uint64_t>(info->st_size);
}

std::optional<FileAccess> RawFile::Access() const {
  const std::optional<struct stat> info = StatusOf(fd_);
  if (!info) return std::nullopt;
  // The mask drops the file type bits: 0100644 becomes 0644.
  return FileAccess{info->st_mode & 07777, static_cast<unsigned>(info->st_gid)};
}

bool RawFile::TakeAccess(const FileAccess& access) {
  // The present group is read first so that a group already right needs no fchown, which could be
  // refused.
  const std::optional<FileAccess> now = Access();
  if (!now) return false;
  // The group first: a change of group may clear the set-group-id bit that the mode then sets.
  if (now->group != access.group && ::fchown(fd_, static_cast<uid_t>(-1), access.group) != 0 &&
      errno != EPERM) {
    return false;
  }
  // The mode is set even when the group was refused.
  return ::fchmod(fd_, access.mode) == 0 || errno == EPERM;
}

std::optional<FileId> FileIdAt(std::string_view labPath) {
  const std::optional<struct stat> info = StatusAt(labPath);
  if (!info) return std::nullopt;
  return IdOf(*info);
}

long RawFile::Read(char* buffer, size_t size) { return ReadSome(fd_, buffer, size); }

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
  // A short write moves on by what was taken: of 10 bytes with 4 written, the next call offers 6.
  // On failure the earlier part stays in the file.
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

// fd_ is given up before the close, so even after a failed close the destructor cannot close a
// number that may since belong to another file.
bool RawFile::Close() { return CloseReported(std::exchange(fd_, -1)); }

bool ReadWholeFile(std::string_view labPath, std::string& bytes) {
  RawFile file = RawFile::Open(labPath, RawFile::Mode::Read);
  if (!file.IsOpen()) return false;
  const std::optional<std::uint64_t> size = file.Size();
  if (!size) return false;
  constexpr std::uint64_t kBlock = std::uint64_t{64} * 1024;
  // What bytes held before is kept; the file goes in behind it.
  const size_t start = bytes.size();
  bytes.resize(start + *size);
  std::uint64_t got = 0;
  while (got < *size) {
    // A file of 150000 bytes is asked for as 65536, 65536 and 18928.
    const long n = file.Read(bytes.data() + start + got, std::min(kBlock, *size - got));
    if (n <= 0) {
      // Cuts off the part that resize filled but no read reached; after an error the bytes already
      // read stay.
      bytes.resize(start + got);
      return n == 0;  // a file cut short as it was read ends where it was cut
    }
    got += static_cast<std::uint64_t>(n);
  }
  return true;
}
