#include "platform/files/TextReader.h"

#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kMaxLine = TextReader::kLineSize - 1;
constexpr char kCtrlZ = 26;

// Copies n bytes from src to dst leaving out every carriage return; returns the bytes stored.
size_t CopyWithoutCr(char* dst, const char* src, size_t n) {
  size_t stored = 0;
  while (n > 0) {
    const void* cr = std::memchr(src, '\r', n);
    const size_t run = cr ? static_cast<size_t>(static_cast<const char*>(cr) - src) : n;
    std::memcpy(dst + stored, src, run);
    stored += run;
    if (cr == nullptr) {
      break;
    }
    src += run + 1;
    n -= run + 1;
  }
  return stored;
}

}  // namespace

TextReader::TextReader(std::string_view labPath) {
  if (FileFaults::Inject(FileOp::Open)) {
    ended_ = true;
    return;
  }
  const std::string path = ResolvePath(labPath);
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    ended_ = true;
    return;
  }
  open_ = true;
  block_.reset(new char[kBlockSize]);
  blockSize_ = kBlockSize;
}

TextReader TextReader::FromBytes(std::string bytes) {
  TextReader reader;
  reader.open_ = true;
  reader.blockSize_ = bytes.size();
  reader.blockLen_ = bytes.size();
  reader.block_.reset(new char[bytes.size() + 1]);
  std::memcpy(reader.block_.get(), bytes.data(), bytes.size());
  return reader;
}

TextReader::~TextReader() {
  CloseFd();
}

TextReader::TextReader(TextReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      open_(std::exchange(other.open_, false)),
      ended_(std::exchange(other.ended_, true)),
      block_(std::move(other.block_)),
      blockSize_(std::exchange(other.blockSize_, 0)),
      blockLen_(std::exchange(other.blockLen_, 0)),
      blockPos_(std::exchange(other.blockPos_, 0)) {
  std::memcpy(line_, other.line_, sizeof line_);
}

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    CloseFd();
    fd_ = std::exchange(other.fd_, -1);
    open_ = std::exchange(other.open_, false);
    ended_ = std::exchange(other.ended_, true);
    block_ = std::move(other.block_);
    blockSize_ = std::exchange(other.blockSize_, 0);
    blockLen_ = std::exchange(other.blockLen_, 0);
    blockPos_ = std::exchange(other.blockPos_, 0);
    std::memcpy(line_, other.line_, sizeof line_);
  }
  return *this;
}

void TextReader::CloseFd() {
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
    fd_ = -1;
  }
}

bool TextReader::IsOpen() const {
  return open_;
}

// Fills the block from the file; false when no byte could be had (end, error, memory reader).
bool TextReader::Refill() {
  if (fd_ < 0) {
    return false;
  }
  if (FileFaults::Inject(FileOp::Read)) {
    CloseFd();
    return false;
  }
  ssize_t n;
  do {
    n = ::read(fd_, block_.get(), blockSize_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    CloseFd();
    return false;
  }
  blockLen_ = static_cast<size_t>(n);
  blockPos_ = 0;
  return true;
}

char* TextReader::ReadLine() {
  if (ended_) {
    return nullptr;
  }
  size_t stored = 0;
  while (stored < kMaxLine) {
    if (blockPos_ == blockLen_ && !Refill()) {
      ended_ = true;
      break;
    }
    const char* src = block_.get() + blockPos_;
    size_t span = std::min(blockLen_ - blockPos_, kMaxLine - stored);
    // Carriage returns do not count toward the line's length, so a span may hold more bytes
    // than it stores; the loop simply comes round again for the rest.
    bool lineEnds = false;
    if (const void* lf = std::memchr(src, '\n', span)) {
      span = static_cast<size_t>(static_cast<const char*>(lf) - src) + 1;
      lineEnds = true;
    }
    if (const void* z = std::memchr(src, kCtrlZ, span)) {
      span = static_cast<size_t>(static_cast<const char*>(z) - src);
      stored += CopyWithoutCr(line_ + stored, src, span);
      ended_ = true;
      break;
    }
    stored += CopyWithoutCr(line_ + stored, src, span);
    blockPos_ += span;
    if (lineEnds) {
      break;
    }
  }
  if (stored == 0) {
    ended_ = true;
    return nullptr;
  }
  line_[stored] = '\0';
  return line_;
}
