#include "platform/files/TextReader.h"

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <utility>

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kMaxLine = TextReader::kLineSize - 1;
constexpr char kCtrlZ = 26;

// Copies bytes from src to dst up to the first line feed, carriage return or Ctrl-Z among the
// first n, and returns that stop (not copied), or nullptr after copying all n; nul becomes true
// when a NUL byte was among those copied. Scanning and copying in one pass, 16 bytes a step on
// x86-64, keeps reading near the speed of a raw read.
const char* CopyToStop(char* dst, const char* src, size_t n, bool& nul) {
  const char* p = src;
  const char* end = src + n;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  const __m128i zero = _mm_setzero_si128();
  const auto stops = [&](__m128i chunk) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)),
        _mm_cmpeq_epi8(chunk, ctrlZ))));
  };
  for (; end - p >= 16; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (p - src)), chunk);
    const auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero)));
    if (const unsigned mask = stops(chunk)) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
      nul |= (nuls & ((1u << at) - 1)) != 0;
      return p + at;
    }
    nul |= nuls != 0;
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n' || *p == '\r' || *p == kCtrlZ) {
      return p;
    }
    nul |= *p == '\0';
    dst[p - src] = *p;
  }
  return nullptr;
}

}  // namespace

TextReader::TextReader(std::string_view labPath) : fd_(OpenResolved(labPath, O_RDONLY)) {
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
      blockPos_(std::exchange(other.blockPos_, 0)),
      lineLength_(std::exchange(other.lineLength_, 0)) {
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
    lineLength_ = std::exchange(other.lineLength_, 0);
    std::memcpy(line_, other.line_, sizeof line_);
  }
  return *this;
}

void TextReader::CloseFd() {
  CloseQuietly(std::exchange(fd_, -1));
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
  bool nul = false;
  while (stored < kMaxLine) {
    if (blockPos_ == blockLen_ && !Refill()) {
      ended_ = true;
      break;
    }
    const char* src = block_.get() + blockPos_;
    const size_t span = std::min(blockLen_ - blockPos_, kMaxLine - stored);
    // The copy may write bytes past the stop, but never past line_ + stored + span, and the
    // bytes past the stop are overwritten or cut off by the terminating NUL.
    const char* stop = CopyToStop(line_ + stored, src, span, nul);
    if (stop == nullptr) {
      stored += span;
      blockPos_ += span;
      continue;
    }
    const size_t run = static_cast<size_t>(stop - src);
    stored += run;
    blockPos_ += run + 1;
    if (*stop == kCtrlZ) {  // the data end here: nothing after it is ever read
      ended_ = true;
      CloseFd();
      break;
    }
    if (*stop == '\n') {
      line_[stored++] = '\n';
      break;
    }
    // A carriage return is dropped and does not count. The usual CR LF ends the line here;
    // a lone CR (or one whose LF lies in the next block) leaves the rest to the next round.
    if (blockPos_ < blockLen_ && block_[blockPos_] == '\n') {
      ++blockPos_;
      line_[stored++] = '\n';
      break;
    }
  }
  if (stored == 0) {
    ended_ = true;
    return nullptr;
  }
  line_[stored] = '\0';
  lineLength_ = nul ? std::strlen(line_) : stored;
  return line_;
}
