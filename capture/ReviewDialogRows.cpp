/*
 * Maps row numbers, newest first, onto two sources: this run's entries, held whole in memory, and
 * the earlier ones, of which one page at a time is kept. Read must come first and again after each
 * change, since it sets the counts that the row arithmetic rests on. Drawing and searching share
 * the page, so each may replace what the other read.
 */
#include "capture/ReviewDialogRows.h"

#include <algorithm>
#include <utility>

#include "refdata/EntryLine.h"

namespace {

// Lines read around a row drawn; a search reads on in longer strides.
constexpr std::size_t kPageLines = 64;
constexpr std::size_t kSearchLines = 1024;

}  // namespace

bool ReviewRows::Read() {
  // An empty page matches no row, so the next earlier line is fetched afresh. The run's entries
  // and the count are replaced only once both reads have succeeded.
  page_.clear();
  std::optional<std::vector<StoredEntry>> run = entries_.RunEntries();
  if (!run) return false;
  const std::optional<std::int64_t> earlier = entries_.EarlierCount();
  if (!earlier) return false;
  run_ = std::move(*run);
  earlierCount_ = *earlier;
  return true;
}

int ReviewRows::Count(Earlier earlier) const {
  if (earlier == Earlier::Hidden) return RunCount();
  return static_cast<int>(std::min<std::int64_t>(RunCount() + earlierCount_, 0x7fffffff));
}

const StoredEntry* ReviewRows::RunEntry(int row) const {
  if (!IsThisRun(row)) return nullptr;
  // The vector has the newest last: of 3 entries, row 0 is index 2.
  return &run_[run_.size() - 1 - static_cast<std::size_t>(row)];
}

bool ReviewRows::ReadPage(std::int64_t skip, std::size_t count) {
  std::optional<std::vector<std::string>> page = entries_.EarlierEntries(skip, count);
  if (!page) return false;
  pageFirst_ = skip;
  page_ = std::move(*page);
  return true;
}

std::optional<std::string> ReviewRows::Line(int row) {
  if (const StoredEntry* entry = RunEntry(row)) return entry->line;
  if (row < 0 || row >= Count(Earlier::Shown)) return std::nullopt;
  const std::int64_t skip = row - RunCount();
  const std::int64_t paged = static_cast<std::int64_t>(page_.size());
  // The page is centred on the row, so scrolling either way finds lines at hand. With 3 run
  // entries, row 103 is skip 100: the page starts at 68 and the line is at index 32.
  if (skip < pageFirst_ || skip >= pageFirst_ + paged) {
    const std::int64_t half = static_cast<std::int64_t>(kPageLines / 2);
    if (!ReadPage(std::max<std::int64_t>(skip - half, 0), kPageLines)) return std::nullopt;
  }
  const std::size_t at = static_cast<std::size_t>(skip - pageFirst_);
  if (at >= page_.size()) return std::nullopt;  // fewer lines than counted: the rest is blank
  return page_[at];
}

int ReviewRows::FindBag(std::int32_t bag, Earlier earlier) {
  const auto isBag = [bag](std::string_view line) {
    const std::optional<EntryLine> entry = ParseEntryLine(line);
    return entry && entry->bagNumber == bag;
  };
  for (int row = 0; row < RunCount(); ++row) {
    if (isBag(RunEntry(row)->line)) return row;
  }
  if (earlier == Earlier::Hidden) return -1;
  // Page after page in order, each one read once.
  for (std::int64_t skip = 0; skip < earlierCount_;) {
    // An empty page ends the search, as skip would no longer advance.
    if (!ReadPage(skip, kSearchLines) || page_.empty()) return -1;
    for (std::size_t i = 0; i < page_.size(); ++i) {
      // With 3 run entries, index 10 of the page at skip 1024 is row 1037.
      if (isBag(page_[i])) return RunCount() + static_cast<int>(skip) + static_cast<int>(i);
    }
    skip += static_cast<std::int64_t>(page_.size());
  }
  return -1;
}

bool ReviewRows::Correct(int row, std::string_view newLine) {
  const StoredEntry* entry = RunEntry(row);
  if (!entry) return false;
  return entries_.CorrectEntry(*entry, newLine);
}

bool ReviewRows::RemoveNewest() {
  const StoredEntry* entry = RunEntry(0);
  if (!entry) return false;
  return entries_.RemoveEntry(*entry);
}
