#include "capture/EntryIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files/FileOps.h"
#include "platform/files/RawFile.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr std::size_t kBlock = 1 << 16;

/// Calls onBlock(bytes, n, offset) for each block of the file up to its first Ctrl-Z; false
/// when a read failed.
template <class OnBlock>
bool ForEachDataBlock(RawFile& file, OnBlock onBlock) {
  std::unique_ptr<char[]> block(new char[kBlock]);
  std::int64_t offset = 0;
  for (;;) {
    const long n = file.Read(block.get(), kBlock);
    if (n < 0) return false;
    if (n == 0) return true;
    const char* end = static_cast<const char*>(std::memchr(block.get(), kCtrlZ, n));
    const long kept = end ? end - block.get() : n;
    onBlock(block.get(), kept, offset);
    offset += kept;
    if (end) return true;
  }
}

}  // namespace

std::optional<EntryIndex> EntryIndex::Build(std::string_view path, std::int64_t runStart) {
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  EntryIndex index;
  index.runStart_ = runStart;
  std::int64_t end = 0;
  const bool read = ForEachDataBlock(file, [&](const char* bytes, long n, std::int64_t offset) {
    for (const char* p = bytes;
         (p = static_cast<const char*>(std::memchr(p, '\n', bytes + n - p)));) {
      ++p;
      index.starts_.push_back(offset + (p - bytes));
    }
    end = offset + n;
  });
  if (!read || !file.Close()) return std::nullopt;
  if (index.starts_.back() != end) index.starts_.push_back(end);  // a last line without its end
  // A line that began before runStart belongs to the region's database, even when it runs on
  // past it (a database whose last line lacked its line end).
  const auto first = std::lower_bound(index.starts_.begin(), index.starts_.end() - 1, runStart);
  index.firstOfRun_ = static_cast<std::size_t>(first - index.starts_.begin());
  return index;
}

std::optional<std::vector<std::string>> EntryIndex::ReadLines(std::string_view path,
                                                              std::size_t first,
                                                              std::size_t count) const {
  std::vector<std::string> lines;
  if (first >= Count()) return lines;
  count = std::min(count, Count() - first);
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  const std::int64_t from = starts_[first];
  std::string bytes(static_cast<std::size_t>(starts_[first + count] - from), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const long n =
        file.ReadAt(from + static_cast<std::int64_t>(got), bytes.data() + got, bytes.size() - got);
    if (n <= 0) return std::nullopt;  // a copy shorter than its index has changed under it
    got += static_cast<std::size_t>(n);
  }
  if (!file.Close()) return std::nullopt;
  for (std::size_t i = first; i < first + count; ++i) {
    lines.push_back(bytes.substr(static_cast<std::size_t>(starts_[i] - from),
                                 static_cast<std::size_t>(Length(i))));
  }
  return lines;
}

std::optional<std::int64_t> DataLength(std::string_view path) {
  if (!FileExists(path)) return 0;
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  std::int64_t length = 0;
  if (!ForEachDataBlock(file, [&](const char*, long n, std::int64_t) { length += n; })) {
    return std::nullopt;
  }
  return length;
}
