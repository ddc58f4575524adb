/*
 * Rewrites one entry line of a working copy by editing the file's bytes in memory and replacing it
 * whole, and cuts the exact space code out of a line.
 */
#include "capture/EntryRewrite.h"

#include <string>

#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "platform/files/ReplaceWhole.h"

RewriteResult ReplaceLine(std::string_view path, std::int64_t offset, std::string_view oldLine,
                          std::string_view newLine) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return RewriteResult::Failed;
  const std::size_t at = static_cast<std::size_t>(offset);
  // The range is tested first because compare throws past the end; a file ending inside the old
  // line compares unequal.
  if (offset < 0 || at > bytes.size() || bytes.compare(at, oldLine.size(), oldLine) != 0) {
    return RewriteResult::Changed;
  }
  bytes.replace(at, oldLine.size(), newLine);
  return ReplaceWhole(ResolvePath(path), bytes) ? RewriteResult::Done : RewriteResult::Failed;
}

std::string WrittenSpaceCode(std::string_view line, const EntryLine& entry) {
  EntryLine numbers = entry;
  numbers.spaceCode = {};
  // Formatting with an empty code yields just the numbers' part, to match against the line's end.
  const std::string tail = FormatEntryLine(numbers);
  if (line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail &&
      line.size() - tail.size() <= EntryLine::kCodeSize) {
    return std::string(line.substr(0, line.size() - tail.size()));
  }
  return std::string(entry.spaceCode);
}
