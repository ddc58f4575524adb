#include "capture/CopyToEndOfData.h"

#include "platform/files/RawFile.h"

#include <cstring>

namespace {

constexpr size_t kChunk = 4096;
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
  char buffer[kChunk];
  while (true) {
    const long n = in.Read(buffer, sizeof buffer);
    if (n < 0) {
      return -1;  // the destination keeps what was written so far
    }
    if (n == 0) {
      break;
    }
    const void* end = std::memchr(buffer, kCtrlZ, static_cast<size_t>(n));
    const size_t keep = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer)
                            : static_cast<size_t>(n);
    if (keep > 0 && !out.WriteAll(buffer, keep)) {
      return -1;
    }
    if (end != nullptr) {
      break;
    }
  }
  // Only the destination's close matters; the source, only read, is closed on the way out.
  return out.Close() ? 0 : -1;
}
