#include "capture/CopyToEndOfData.h"

#include "platform/files/RawFile.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kChunk = 4096;
// The reads land one after another in this buffer, which is written out when full: one write
// for sixteen reads keeps a large copy near the speed of a plain cp.
constexpr size_t kPending = 16 * kChunk;
constexpr char kCtrlZ = 26;

}  // namespace

int CopyToEndOfData(std::string_view source, std::string_view destination) {
  RawFile out = RawFile::Open(destination, RawFile::Mode::CreateTruncate);
  if (!out.IsOpen()) {
    return -1;
  }
  RawFile in = RawFile::Open(source, RawFile::Mode::Read);
  if (!in.IsOpen()) {
    return -1;  // the destination stays, empty
  }
  std::unique_ptr<char[]> buffer(new char[kPending]);
  size_t pending = 0;
  while (true) {
    char* chunk = buffer.get() + pending;
    const long n = in.Read(chunk, kChunk);
    if (n < 0) {
      if (pending > 0) {
        out.WriteAll(buffer.get(), pending);  // the destination keeps what was read so far
      }
      return -1;
    }
    if (n == 0) {
      break;
    }
    const void* end = std::memchr(chunk, kCtrlZ, static_cast<size_t>(n));
    pending += end ? static_cast<size_t>(static_cast<const char*>(end) - chunk)
                   : static_cast<size_t>(n);
    if (end != nullptr) {
      break;
    }
    if (pending + kChunk > kPending) {
      if (!out.WriteAll(buffer.get(), pending)) {
        return -1;
      }
      pending = 0;
    }
  }
  if (pending > 0 && !out.WriteAll(buffer.get(), pending)) {
    return -1;
  }
  // Only the destination's close matters; the source, only read, is closed on the way out.
  return out.Close() ? 0 : -1;
}
