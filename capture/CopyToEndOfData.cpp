#include "capture/CopyToEndOfData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/files/RawFile.h"

namespace {

constexpr size_t kChunk = 4096;
// The reads land one after another in this buffer, which is written out when full: one write
// for sixteen reads keeps a large copy near the speed of a plain cp.
constexpr size_t kPending = 16 * kChunk;
constexpr char kCtrlZ = 26;

// The destination, made new: its name was cleared before, so whatever lies there now is another
// program's, never to be written through. Given the source's access before any byte goes in, so
// that renamed over the region's file it leaves the lab's users the access they had.
std::optional<RawFile> CreateDestination(std::string_view destination, const RawFile& in) {
  const std::optional<FileAccess> access = in.IsOpen() ? in.Access() : std::nullopt;
  RawFile out = RawFile::Open(destination,
                              access ? RawFile::Mode::CreateNewPrivate : RawFile::Mode::CreateNew);
  if (!out.IsOpen()) return std::nullopt;
  if (access && !out.TakeAccess(*access)) return std::nullopt;  // it stays, empty
  return out;
}

// Copies in to out up to the first Ctrl-Z, and no further than the size the source had when it
// was opened, so that a source that grows as it is read cannot make the copy grow without end.
bool CopyData(RawFile& in, RawFile& out) {
  const std::optional<std::uint64_t> size = in.Size();
  if (!size) return false;
  std::uint64_t left = *size;
  std::unique_ptr<char[]> buffer(new char[kPending]);
  size_t pending = 0;
  while (left > 0) {
    char* chunk = buffer.get() + pending;
    const long n = in.Read(chunk, static_cast<size_t>(std::min<std::uint64_t>(kChunk, left)));
    if (n < 0) {
      if (pending > 0) {
        out.WriteAll(buffer.get(), pending);  // the destination keeps what was read so far
      }
      return false;
    }
    if (n == 0) {
      break;
    }
    left -= static_cast<std::uint64_t>(n);
    const void* end = std::memchr(chunk, kCtrlZ, static_cast<size_t>(n));
    pending +=
        end ? static_cast<size_t>(static_cast<const char*>(end) - chunk) : static_cast<size_t>(n);
    if (end != nullptr) {
      break;
    }
    if (pending + kChunk > kPending) {
      if (!out.WriteAll(buffer.get(), pending)) {
        return false;
      }
      pending = 0;
    }
  }
  return pending == 0 || out.WriteAll(buffer.get(), pending);
}

}  // namespace

int CopyToEndOfData(std::string_view source, std::string_view destination) {
  RawFile in = RawFile::Open(source, RawFile::Mode::Read);
  std::optional<RawFile> out = CreateDestination(destination, in);
  if (!out || !in.IsOpen() || !CopyData(in, *out)) {
    return -1;  // a destination made stays, holding what was copied
  }
  // Only the destination's close matters; the source, only read, is closed on the way out.
  return out->Close() ? 0 : -1;
}
