#include "capture/Recovery.h"

#include "capture/CopyCheck.h"
#include "refdata/EntryLine.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kCopyPrefix = "delme.dat.";
constexpr std::string_view kDroppedSuffix = ".dropped";
constexpr std::string_view kLineEnd = "\r\n";
// Enough to tell the user what is there without a box as long as the list.
constexpr size_t kListedParts = 6;

// The recovery number of a name "delme.dat.N" (any case), or 0 for any other name.
int RecoveryNumber(const std::string& name) {
  if (name.size() <= kCopyPrefix.size() ||
      !SameNameIgnoringCase(std::string_view(name).substr(0, kCopyPrefix.size()), kCopyPrefix))
    return 0;
  const std::string number = name.substr(kCopyPrefix.size());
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
  std::string base;
  std::string bytes;
  if (!ReadToEndOfData(basePath, base) || !ReadToEndOfData(path, bytes)) return false;
  copy = RecoveryCopy{};
  copy.path = path;
  copy.follows = bytes.compare(0, base.size(), base) == 0 && bytes.size() >= base.size();
  if (!copy.follows) return true;
  // Data without a line end is followed by one before the run's first entry: it is no entry.
  size_t first = base.size();
  if (!base.empty() && base.back() != '\n' && bytes.compare(first, kLineEnd.size(), kLineEnd) == 0)
    first += kLineEnd.size();
  copy.holdsNothingMore = bytes.size() == first;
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
