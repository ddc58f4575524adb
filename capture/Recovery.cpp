#include "capture/Recovery.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "capture/CopyCheck.h"
#include "capture/EntryIndex.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "refdata/EntryLine.h"

namespace {

constexpr std::string_view kCopyPrefix = "delme.dat.";
constexpr std::string_view kDroppedSuffix = ".dropped";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEndOfData = 0x1a;
// Enough to tell the user what is there without a box as long as the list.
constexpr size_t kListedParts = 6;

// The recovery number of a name "delme.dat.N" (any case), or 0 for any other name.
int RecoveryNumber(const std::string& name) {
  if (name.size() <= kCopyPrefix.size() ||
      !SameNameIgnoringCase(std::string_view(name).substr(0, kCopyPrefix.size()), kCopyPrefix))
    return 0;
  const std::string number = name.substr(kCopyPrefix.size());
  // Six digits at most keep atoi within int, and the digit test turns away "delme.dat.3.done", so
  // marked copies are not offered again.
  if (number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoi(number.c_str());
}

// The number of a dropped run's copy "delme.dat.N.dropped" (any case), or 0 for any other name.
int DroppedNumber(const std::string& name) {
  if (name.size() <= kDroppedSuffix.size() ||
      !SameNameIgnoringCase(std::string_view(name).substr(name.size() - kDroppedSuffix.size()),
                            kDroppedSuffix))
    return 0;
  return RecoveryNumber(name.substr(0, name.size() - kDroppedSuffix.size()));
}

std::optional<std::vector<std::string>> CopiesNumbered(const std::string& directory,
                                                       int (*numberOf)(const std::string&)) {
  const std::optional<std::vector<std::string>> names =
      DirectoryNames(directory.empty() ? "." : directory);
  if (!names) return std::nullopt;
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& name : *names) {
    if (const int n = numberOf(name); n > 0) found.emplace_back(n, directory + name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& [n, path] : found) paths.push_back(std::move(path));
  return paths;
}

void CountEntries(RecoveryCopy& copy) {
  copy.entries = 0;
  copy.bagNumbers.clear();
  size_t at = 0;
  while (at < copy.lines.size()) {
    const size_t end = copy.lines.find('\n', at);
    ++copy.entries;
    if (const auto entry = ParseEntryLine(std::string_view(copy.lines).substr(at, end + 1 - at)))
      copy.bagNumbers.push_back(entry->bagNumber);
    at = end + 1;
  }
}

// The bytes of the file at path from offset on, up to its end of data (the first Ctrl-Z) and
// no further than its size at the open; false when it cannot be opened or read.
bool ReadDataFrom(const std::string& path, std::int64_t offset, std::string& bytes) {
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return false;
  const std::optional<std::uint64_t> size = file.Size();
  if (!size) return false;
  bytes.clear();
  std::vector<char> buffer(std::size_t{64} * 1024);
  for (std::uint64_t at = static_cast<std::uint64_t>(offset); at < *size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), *size - at));
    const long n = file.ReadAt(static_cast<long long>(at), buffer.data(), want);
    if (n < 0) return false;
    if (n == 0) break;
    const std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t end = piece.find(kEndOfData);
    bytes.append(piece.substr(0, end));
    if (end != std::string_view::npos) break;
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> FindRecoveryCopies(const std::string& directory) {
  return CopiesNumbered(directory, RecoveryNumber);
}

std::optional<std::vector<std::string>> FindDroppedCopies(const std::string& directory) {
  return CopiesNumbered(directory, DroppedNumber);
}

void KeepLines(RecoveryCopy& copy, const std::function<bool(std::string_view)>& keep) {
  std::string kept;
  size_t at = 0;
  while (at < copy.lines.size()) {
    const size_t end = copy.lines.find('\n', at);
    const std::string_view line = std::string_view(copy.lines).substr(at, end + 1 - at);
    if (keep(line)) kept.append(line);
    at = end + 1;
  }
  copy.lines = std::move(kept);
  CountEntries(copy);
}

bool ReadRecoveryCopy(const std::string& path, const std::string& basePath, RecoveryCopy& copy) {
  copy = RecoveryCopy{};
  copy.path = path;
  // Compared as it is read, and only what follows the region's data is kept: a copy of a
  // million entries costs the run's lines, not two files in memory.
  const CopyMatch extends = DatabaseCopyExtends(path, basePath);
  if (extends == CopyMatch::Unreadable) return false;
  if (extends == CopyMatch::Differs) return FileExists(path);  // a vanished copy is no copy
  copy.follows = true;
  const std::optional<std::int64_t> length = DataLength(basePath);
  if (!length) return false;
  // From the data's last byte on, which tells whether a line end was put before the run's
  // first entry: the copy begins with the data.
  std::string bytes;
  if (!ReadDataFrom(path, *length > 0 ? *length - 1 : 0, bytes)) return false;
  size_t first = *length > 0 ? 1 : 0;
  const bool dataEndsWithLineFeed = *length == 0 || (!bytes.empty() && bytes.front() == '\n');
  // Data without a line end is followed by one before the run's first entry: it is no entry.
  if (!dataEndsWithLineFeed && bytes.compare(first, kLineEnd.size(), kLineEnd) == 0)
    first += kLineEnd.size();
  copy.holdsNothingMore = bytes.size() <= first;
  // A line cut by the crash has no line end: adding it would join it to the next entry.
  const size_t lastEnd = bytes.rfind('\n');
  if (lastEnd == std::string::npos || lastEnd + 1 <= first) return true;
  copy.lines = bytes.substr(first, lastEnd + 1 - first);
  CountEntries(copy);
  return true;
}

std::string BagNumberList(std::vector<long> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string list;
  size_t parts = 0;
  // For 17, 18, 19, 23 the first pass runs j to 19 and writes "17-19", the second writes "23".
  for (size_t i = 0; i < numbers.size(); ++parts) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (parts == kListedParts) return list + ", ...";
    if (!list.empty()) list += ", ";
    list += std::to_string(numbers[i]);
    if (j > i) list += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return list;
}

bool MarkRecovered(const std::string& path) { return RenameNoReplace(path, path + ".done"); }
