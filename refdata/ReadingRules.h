#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "refdata/Item.h"
#include "refdata/TextUtils.h"

// The framing every reference file shares: a header line (ignored), a count line, then the
// record lines, bounded by the count in one of two ways. The walks work over any line source
// with `char* ReadLine()` that returns nullptr at the end of the data (the text reader, or the
// binary update file of the bag advance). They open and close nothing: the caller owns the
// source, so the file is closed however the walk ends.

/// What a handler tells the walk after each line.
enum class Walk { Continue, Stop };

/// How the count bounds the walk. A: at most count lines, none when count <= 0.
/// B: count lines, or every line to the end of the data when count is negative.
enum class ReadingRule { A, B };

/// How a walk ended.
enum class WalkEnd { CountDone, Stopped, DataEnded };

/// Reads and ignores the header line, then reads the count line and returns its ReadNumber
/// (0 when the data ends before it).
template <class Source>
std::int32_t ReadRecordCount(Source& source) {
  if (source.ReadLine() == nullptr) return 0;
  const char* countLine = source.ReadLine();
  return countLine == nullptr ? 0 : ReadNumber(countLine);
}

/// Hands each line, as read (line end included, writable), to handle(char*) -> Walk, for as
/// many lines as rule and count allow. Ends at once when the data ends; no line is handed twice.
template <class Source, class Handle>
WalkEnd WalkLines(Source& source, ReadingRule rule, std::int32_t count, Handle&& handle) {
  if (rule == ReadingRule::A && count < 0) return WalkEnd::CountDone;
  // A negative count is never decreased: it just never reaches 0.
  for (std::int32_t left = count; left != 0;) {
    if (left > 0) --left;
    char* line = source.ReadLine();
    if (line == nullptr) return WalkEnd::DataEnded;
    if (handle(line) == Walk::Stop) return WalkEnd::Stopped;
  }
  return WalkEnd::CountDone;
}

/// As WalkLines, but each line is cut in place at its line feed, read with nameWidth into one
/// reused Record (Record::Parse: a copy, its tabs expanded) and handed as
/// handle(const Record&) -> Walk. For the catalogue records, whose fields are all read from the
/// line.
template <class Record, class Source, class Handle>
WalkEnd WalkItems(Source& source, ReadingRule rule, std::int32_t count, std::int32_t nameWidth,
                  Handle&& handle) {
  Record record;
  return WalkLines(source, rule, count, [&](char* line) {
    // The line up to its first line feed or NUL.
    const std::size_t size = std::strcspn(line, "\n");
    line[size] = '\0';
    record.Parse(std::string_view(line, size), nameWidth);
    return handle(std::as_const(record));
  });
}
