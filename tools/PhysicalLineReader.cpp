#include "tools/PhysicalLineReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/Path.h"

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr char kCtrlZ = 26;

bool IsFiller(char c) { return c == ' ' || c == '\t' || c == '\r' || c == kCtrlZ; }

}  // namespace

PhysicalLineReader::PhysicalLineReader(std::string_view labPath)
    : file_(RawFile::Open(labPath, RawFile::Mode::Read)) {
  if (!file_.IsOpen()) {
    openError_ = errno;
    ended_ = true;
    return;
  }
  struct stat st;
  if (::stat(ResolvePath(labPath).c_str(), &st) == 0 && st.st_size > 0) {
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
  }
  block_.reset(new char[kBlockSize]);
  kept_.reset(new char[kKept]);
}

bool PhysicalLineReader::Refill() {
  const long n = file_.Read(block_.get(), kBlockSize);
  if (n <= 0) {
    readFailed_ = n < 0;
    return false;
  }
  blockLen_ = static_cast<std::size_t>(n);
  blockPos_ = 0;
  bytesRead_ += static_cast<std::uint64_t>(n);
  const void* z = std::memchr(block_.get(), kCtrlZ, blockLen_);
  ctrlZInBlock_ = z != nullptr;
  dataEnd_ = ctrlZInBlock_ ? static_cast<std::size_t>(static_cast<const char*>(z) - block_.get()) : blockLen_;
  nulInBlock_ = std::memchr(block_.get(), '\0', dataEnd_) != nullptr;
  return true;
}

// Adds n bytes (no line feed among them) to the line: carriage returns dropped, the first NUL
// noted, at most kKept characters kept.
void PhysicalLineReader::Take(const char* bytes, std::size_t n, PhysicalLine& line, std::size_t& kept) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '\r') continue;
    if (c == '\0' && line.firstNul < 0) line.firstNul = static_cast<std::int64_t>(line.length);
    if (kept < kKept) kept_[kept++] = c;
    ++line.length;
  }
}

bool PhysicalLineReader::Next(PhysicalLine& line) {
  if (ended_) return false;
  line = PhysicalLine();
  line.number = lineNumber_ + 1;
  std::size_t kept = 0;
  bool direct = false;  // the text is a view into the block, not a copy
  for (;;) {
    if (blockPos_ == dataEnd_) {
      if (ctrlZInBlock_ && blockPos_ < blockLen_) {
        ctrlZ_ = CtrlZMark{line.number, line.length, 0, 0};
        ++blockPos_;
        MeasureAfterCtrlZ();
        ended_ = true;
        break;
      }
      if (!Refill()) {
        ended_ = true;
        break;
      }
      continue;
    }
    const char* start = block_.get() + blockPos_;
    const std::size_t available = dataEnd_ - blockPos_;
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t run = feed != nullptr ? static_cast<std::size_t>(feed - start) : available;
    blockPos_ += run;
    // The usual line, whole in one block and ending in at most one carriage return, is not copied.
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', run));
    const bool plain = feed != nullptr && line.length == 0 && kept == 0 && !nulInBlock_ &&
                       (cr == nullptr || cr == start + run - 1);
    if (plain) {
      line.length = run - (cr != nullptr ? 1 : 0);
      line.text = std::string_view(start, std::min<std::size_t>(line.length, kKept));
      direct = true;
    } else {
      Take(start, run, line, kept);
    }
    if (feed != nullptr) {
      ++blockPos_;
      line.ended = true;
      break;
    }
  }
  // Nothing taken but carriage returns is no line, as in the program's text reads.
  if (!line.ended && line.length == 0) return false;
  lineNumber_ = line.number;
  if (!direct) line.text = std::string_view(kept_.get(), kept);
  return true;
}

void PhysicalLineReader::MeasureAfterCtrlZ() {
  bool lineHasData = false;
  for (;;) {
    if (blockPos_ == blockLen_ && !Refill()) break;
    const char c = block_[blockPos_++];
    ++ctrlZ_->bytesAfter;
    if (c == '\n') {
      if (lineHasData) ++ctrlZ_->linesWithDataAfter;
      lineHasData = false;
    } else if (!IsFiller(c)) {
      lineHasData = true;
    }
  }
  if (lineHasData) ++ctrlZ_->linesWithDataAfter;
}
