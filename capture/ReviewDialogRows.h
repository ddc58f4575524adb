#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/EntryStore.h"

/// The review window's rows, newest first: this run's entries, the only ones that change, then,
/// while the earlier entries are shown, the region's others, read a page at a time. Knows no
/// window: it reads and changes through its ReviewedEntries (files or server alike), and holds
/// this run's entries as they were read, so a change is written over the entry the window
/// showed.
class ReviewRows {
 public:
  /// Whether the rows go on past this run's entries to the region's others.
  enum class Earlier { Hidden, Shown };

  explicit ReviewRows(ReviewedEntries& entries) : entries_(entries) {}

  /// Reads this run's entries and counts the earlier ones again; false after the one message.
  bool Read();

  /// The rows of this run's entries.
  int RunCount() const { return static_cast<int>(run_.size()); }
  /// The rows shown.
  int Count(Earlier earlier) const;
  /// Whether row shows one of this run's entries.
  bool IsThisRun(int row) const { return row >= 0 && row < RunCount(); }
  /// This run's entry at row, as Read found it; null for any other row.
  const StoredEntry* RunEntry(int row) const;
  /// The line at row, line end included; nothing when it cannot be read.
  std::optional<std::string> Line(int row);
  /// The first row, from row 0 on, whose line is an entry of bag; -1 when none is.
  int FindBag(std::int32_t bag, Earlier earlier);

  /// Writes newLine in place of this run's entry at row, over the entry as it was read; false
  /// after the store's message. The rows stand as read until Read, which is due either way: a
  /// refused change then shows the entry as it now stands.
  bool Correct(int row, std::string_view newLine);
  /// Takes this run's newest entry (row 0) back, as Correct checks it.
  bool RemoveNewest();

 private:
  /// The earlier lines around skip (of the newest first), read into the page.
  bool ReadPage(std::int64_t skip, std::size_t count);

  ReviewedEntries& entries_;
  std::vector<StoredEntry> run_;  // in the region's order: the newest last
  std::int64_t earlierCount_ = 0;
  // A page of earlier lines, newest first, the first of them pageFirst_ lines after the newest.
  std::int64_t pageFirst_ = 0;
  std::vector<std::string> page_;
};
