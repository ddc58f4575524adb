#include "platform/files/TextReader.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/Descriptor.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <utility>

namespace {

constexpr size_t kBlockSize = size_t{64} * 1024;
constexpr size_t kMaxLine = TextReader::kLineSize - 1;
constexpr char kCtrlZ = 26;

#ifdef __SSE2__
// Every byte a line copy looks for (line feed, Ctrl-Z, carriage return, NUL) is a control
// character. Most 16-byte chunks hold none, and one test (byte <= 31 unsigned) passes them;
// only a chunk with one is looked at further.
bool HasControl(__m128i chunk) {
  const __m128i lastControl = _mm_set1_epi8(31);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk)) != 0;
}

// The positions in chunk of the given byte, one bit each.
unsigned Hits(__m128i chunk, char byte) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte))));
}
#endif

// Copies bytes from src to dst up to the first line feed, Ctrl-Z or (when DropCr) carriage
// return among the first n, and returns that stop (not copied), or nullptr after copying all n;
// nul becomes true when a NUL byte was among those copied. Scanning and copying in one pass,
// 16 bytes a step on x86-64 (LineScan::Wide), keeps reading near the speed of a raw read.
template <bool DropCr>
const char* CopyToStop(char* dst, const char* src, size_t n, bool& nul, LineScan scan) {
  const char* p = src;
  const char* end = src + n;
#ifdef __SSE2__
  for (; scan == LineScan::Wide && end - p >= 16; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (p - src)), chunk);
    if (!HasControl(chunk)) continue;
    const unsigned nuls = Hits(chunk, '\0');
    unsigned mask = Hits(chunk, '\n') | Hits(chunk, kCtrlZ);
    if constexpr (DropCr) mask |= Hits(chunk, '\r');
    if (mask != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
      nul |= (nuls & ((1u << at) - 1)) != 0;
      return p + at;
    }
    nul |= nuls != 0;
  }
#else
  static_cast<void>(scan);  // without SSE2 every line is scanned byte by byte
#endif
  for (; p < end; ++p) {
    if (*p == '\n' || *p == kCtrlZ || (DropCr && *p == '\r')) {
      return p;
    }
    nul |= *p == '\0';
    dst[p - src] = *p;
  }
  return nullptr;
}

}  // namespace

TextReader::TextReader(std::string_view labPath, CarriageReturns crs)
    : fd_(OpenResolved(labPath, O_RDONLY)), keepCrs_(crs == CarriageReturns::Keep) {
  if (fd_ < 0) {
    openError_ = errno;
    ended_ = true;
    return;
  }
  open_ = true;
  block_.reset(new char[kBlockSize]);
  blockSize_ = kBlockSize;
}

TextReader TextReader::FromBytes(std::string bytes, CarriageReturns crs, LineScan scan) {
  TextReader reader;
  reader.open_ = true;
  reader.keepCrs_ = crs == CarriageReturns::Keep;
  reader.scan_ = scan;
  reader.blockSize_ = bytes.size();
  reader.blockLen_ = bytes.size();
  reader.block_.reset(new char[bytes.size()]);
  std::memcpy(reader.block_.get(), bytes.data(), bytes.size());
  return reader;
}

TextReader::~TextReader() { CloseFd(); }

TextReader::TextReader(TextReader&& other) noexcept { MoveFrom(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    CloseFd();
    MoveFrom(other);
  }
  return *this;
}

// Takes over other's file and place in it; other is left ended, owning nothing.
void TextReader::MoveFrom(TextReader& other) noexcept {
  fd_ = std::exchange(other.fd_, -1);
  open_ = std::exchange(other.open_, false);
  openError_ = std::exchange(other.openError_, 0);
  keepCrs_ = other.keepCrs_;
  scan_ = other.scan_;
  ended_ = std::exchange(other.ended_, true);
  endedAtCtrlZ_ = std::exchange(other.endedAtCtrlZ_, false);
  readFailed_ = std::exchange(other.readFailed_, false);
  block_ = std::move(other.block_);
  blockSize_ = std::exchange(other.blockSize_, 0);
  blockLen_ = std::exchange(other.blockLen_, 0);
  blockPos_ = std::exchange(other.blockPos_, 0);
  lineLength_ = std::exchange(other.lineLength_, 0);
  lineBytes_ = std::exchange(other.lineBytes_, 0);
  blockStart_ = std::exchange(other.blockStart_, 0);
  lineOffset_ = std::exchange(other.lineOffset_, 0);
  lineNumber_ = std::exchange(other.lineNumber_, 0);
  continuation_ = std::exchange(other.continuation_, false);
  lineOpen_ = std::exchange(other.lineOpen_, false);
  std::memcpy(line_, other.line_, sizeof line_);
}

void TextReader::CloseFd() { CloseQuietly(std::exchange(fd_, -1)); }

bool TextReader::IsOpen() const { return open_; }

// Fills the block from the file; false when no byte could be had (end, error, memory reader).
bool TextReader::Refill() {
  if (fd_ < 0) {
    return false;
  }
  const long n = ReadSome(fd_, block_.get(), blockSize_);
  if (n <= 0) {
    readFailed_ = n < 0;
    CloseFd();
    return false;
  }
  blockStart_ += blockLen_;
  blockLen_ = static_cast<size_t>(n);
  blockPos_ = 0;
  return true;
}

// Copies the next line into line_ by every rule.
char* TextReader::ReadLine() {
  if (ended_) {
    return nullptr;
  }
  size_t stored = 0;
  bool nul = false;
  const uint64_t offset = blockStart_ + blockPos_;
  while (stored < kMaxLine) {
    if (blockPos_ == blockLen_ && !Refill()) {
      ended_ = true;
      break;
    }
    const char* src = block_.get() + blockPos_;
    const size_t span = std::min(blockLen_ - blockPos_, kMaxLine - stored);
    // The copy may write bytes past the stop, but never past line_ + stored + span, and the
    // bytes past the stop are overwritten or cut off by the terminating NUL.
    const char* stop = keepCrs_ ? CopyToStop<false>(line_ + stored, src, span, nul, scan_)
                                : CopyToStop<true>(line_ + stored, src, span, nul, scan_);
    if (stop == nullptr) {
      stored += span;
      blockPos_ += span;
      continue;
    }
    const size_t run = static_cast<size_t>(stop - src);
    stored += run;
    blockPos_ += run + 1;
    if (*stop == kCtrlZ) {  // the data end here: only ReadPastEnd looks further
      ended_ = true;
      endedAtCtrlZ_ = true;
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
  EndLine(stored, nul, offset);
  return line_;
}

// Terminates the line of stored characters in line_ and notes where it stands.
void TextReader::EndLine(size_t stored, bool nul, uint64_t offset) {
  line_[stored] = '\0';
  lineBytes_ = stored;
  lineLength_ = nul ? std::strlen(line_) : stored;
  lineOffset_ = offset;
  continuation_ = lineOpen_;
  if (!continuation_) ++lineNumber_;
  lineOpen_ = line_[stored - 1] != '\n';
}

std::string_view TextReader::ReadPastEnd() {
  if (!endedAtCtrlZ_ || (blockPos_ == blockLen_ && !Refill())) {
    return {};
  }
  const std::string_view rest(block_.get() + blockPos_, blockLen_ - blockPos_);
  blockPos_ = blockLen_;
  return rest;
}
