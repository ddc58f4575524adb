/*
 * Keeps an in-memory account of the lines a run has put after its base data, from which byte
 * offsets and the expected tail are worked out. The caller writes AppendText's bytes first and
 * calls Added with the same lines only once they are written; otherwise the offsets no longer
 * match the copy.
 */
#include "capture/RunEntries.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void RunEntries::Start(const DataPrint& base) {
  base_ = base;
  separator_.clear();
  entries_.clear();
}

std::string RunEntries::AppendText(std::string_view lines) const {
  std::string text;
  if (!lines.empty() && separator_.empty() && !base_.endsWithLineFeed) text = kLineEnd;
  text.append(lines);
  return text;
}

void RunEntries::Added(std::string_view lines, std::string_view recoveredFrom) {
  if (lines.empty()) return;
  // Set once and kept until Start, even if all lines are removed later, so Tail and RunStart go on
  // counting these two bytes.
  if (separator_.empty() && !base_.endsWithLineFeed) separator_ = kLineEnd;
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t end = lines.find('\n', at);
    // Each piece keeps its line feed; a last piece without one becomes an entry too.
    const std::size_t next = end == std::string_view::npos ? lines.size() : end + 1;
    entries_.push_back(Entry{std::string(lines.substr(at, next - at)), std::string(recoveredFrom)});
    at = next;
  }
}

std::int64_t RunEntries::RunStart() const {
  return base_.length + static_cast<std::int64_t>(separator_.size());
}

// Adds up line lengths from RunStart: with base length 100 and a separator, lines of 30 and 28
// bytes begin at 102 and 132. An offset inside a line, or a different text there, finds nothing.
std::optional<std::size_t> RunEntries::Find(std::int64_t offset, std::string_view line) const {
  std::int64_t at = RunStart();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (at == offset) {
      if (entries_[i].line == line) return i;
      return std::nullopt;
    }
    at += static_cast<std::int64_t>(entries_[i].line.size());
  }
  return std::nullopt;
}

void RunEntries::Replace(std::size_t index, std::string_view line) {
  if (index >= entries_.size()) return;
  if (line.empty()) {
    // Later lines move down one index and their offsets shrink, so values found earlier no longer
    // hold.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  // Only the text changes: a recovered line stays recovered and out of SavedLines.
  entries_[index].line = std::string(line);
}

bool RunEntries::Holds(std::string_view line) const {
  for (const Entry& entry : entries_) {
    if (entry.line == line) return true;
  }
  return false;
}

std::string RunEntries::Lines() const {
  std::string lines;
  for (const Entry& entry : entries_) lines += entry.line;
  return lines;
}

std::string RunEntries::Tail() const { return separator_ + Lines(); }

std::string RunEntries::SavedLines() const {
  std::string lines;
  for (const Entry& entry : entries_) {
    if (entry.recoveredFrom.empty()) lines += entry.line;
  }
  return lines;
}

bool RunEntries::HasSavedLines() const {
  for (const Entry& entry : entries_) {
    if (entry.recoveredFrom.empty()) return true;
  }
  return false;
}
