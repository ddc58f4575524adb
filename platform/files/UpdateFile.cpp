/*
 * Reads a file line by line through a block buffer and writes to it at given offsets through the
 * same descriptor. position_ is the file offset of the next byte a line will take, so a refill
 * reads there once the block is used up. WriteAt drops the block but leaves position_ alone, so
 * reading goes on where it stood, now with the bytes as written.
 */
#include "platform/files/UpdateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"

namespace {

constexpr size_t kBlockSize = size_t{64} * 1024;
constexpr size_t kMaxLine = UpdateFile::kLineSize - 1;

}  // namespace

UpdateFile::UpdateFile(std::string_view labPath) : fd_(OpenResolved(labPath, O_RDWR)) {
  if (fd_ >= 0) {
    block_.reset(new char[kBlockSize]);
    line_.reserve(kLineSize);
  }
}

UpdateFile::~UpdateFile() { CloseQuietly(fd_); }

UpdateFile::UpdateFile(UpdateFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      readFailed_(other.readFailed_),
      block_(std::move(other.block_)),
      blockLen_(std::exchange(other.blockLen_, 0)),
      blockPos_(std::exchange(other.blockPos_, 0)),
      lineStart_(other.lineStart_),
      position_(other.position_),
      line_(std::move(other.line_)) {}

UpdateFile& UpdateFile::operator=(UpdateFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    readFailed_ = other.readFailed_;
    block_ = std::move(other.block_);
    blockLen_ = std::exchange(other.blockLen_, 0);
    blockPos_ = std::exchange(other.blockPos_, 0);
    lineStart_ = other.lineStart_;
    position_ = other.position_;
    line_ = std::move(other.line_);
  }
  return *this;
}

bool UpdateFile::IsOpen() const { return fd_ >= 0; }

bool UpdateFile::ReadFailed() const { return readFailed_; }

long UpdateFile::LineStart() const { return lineStart_; }

long UpdateFile::Position() const { return position_; }

// Reads the next block at the reading position; false at the end of the file or on error.
bool UpdateFile::Refill() {
  // The block is allocated only when the open succeeded, so the descriptor is tested before the
  // block is used. A failed read is final, while the end of the file is looked for again on each
  // call.
  if (fd_ < 0 || readFailed_) {
    return false;
  }
  const long n = ReadSomeAt(fd_, block_.get(), kBlockSize, position_);
  if (n < 0) {
    readFailed_ = true;
    return false;
  }
  blockLen_ = static_cast<size_t>(n);
  blockPos_ = 0;
  return n > 0;
}

char* UpdateFile::ReadLine() {
  line_.clear();
  size_t chars = 0;  // carriage returns not counted, as the text reader drops them
  lineStart_ = position_;
  bool lineEnds = false;
  // A line of 1200 letters and a line feed comes as 999 characters, then 202, the second starting
  // at offset 999. For "ab\r\n" the count is 3 but position_ moves by 4, since offsets must count
  // the carriage returns.
  while (!lineEnds && chars < kMaxLine) {
    if (blockPos_ == blockLen_ && !Refill()) {
      break;
    }
    const char* src = block_.get() + blockPos_;
    const size_t held = blockLen_ - blockPos_;
    size_t taken = 0;
    while (taken < held && chars < kMaxLine && !lineEnds) {
      const char c = src[taken++];
      if (c != '\r') ++chars;
      lineEnds = c == '\n';
    }
    line_.append(src, taken);
    blockPos_ += taken;
    position_ += static_cast<long>(taken);
  }
  // Empty only when no byte was left to take; a last line without a line feed is still given.
  if (line_.empty()) {
    return nullptr;
  }
  return line_.data();
}

bool UpdateFile::WriteAt(long pos, const char* bytes, size_t n) {
  if (FileFaults::Inject(FileOp::Write)) {
    return false;
  }
  if (fd_ < 0 || pos < 0) {
    errno = fd_ < 0 ? EBADF : EINVAL;
    return false;
  }
  // The block may hold the old bytes; drop it so the next read sees the file as written.
  blockLen_ = 0;
  blockPos_ = 0;
  size_t done = 0;
  // pwrite may take fewer bytes than asked, so the rest is written from where it stopped. A
  // failure midway leaves the earlier bytes in the file.
  while (done < n) {
    const ssize_t written = ::pwrite(fd_, bytes + done, n - done, pos + static_cast<long>(done));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

// fd_ becomes -1 before the close, so the destructor cannot close a number that may since belong
// to another file.
bool UpdateFile::Close() { return CloseReported(std::exchange(fd_, -1)); }
