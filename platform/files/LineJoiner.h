#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/files/TextReader.h"

/// One line of a file as it stands there (lines end at line feeds), however many reads of the
/// text reader it took.
struct FileLine {
  /// 1 for the first line.
  std::int64_t number = 0;
  /// The line's characters, at most the joiner's kept many, the line feed left out (carriage
  /// returns as the reader gave them). Valid until the reader's next read or the joiner's next
  /// line.
  std::string_view text;
  /// Characters of the whole line, the line feed not counted.
  std::uint64_t length = 0;
  /// True when a line feed ended the line (false for a last line cut short).
  bool ended = false;
  /// Column of the line's first NUL byte; -1 when it has none.
  std::int64_t firstNul = -1;
};

/// Where the data of a file ended: the line, and the column past the last character read.
struct DataEndPosition {
  std::int64_t line = 1;
  std::uint64_t column = 0;
};

/// Joins the lines a TextReader gives (pieces of at most 999 characters) into the lines of
/// the file. A line whole in one read is not copied; a longer one is copied up to kept
/// characters, so memory stays independent of the lines' length unless asked otherwise.
class LineJoiner {
 public:
  /// Every character of every line is kept.
  static constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

  /// Keeps at most kept characters of each line for its text.
  explicit LineJoiner(std::size_t kept);

  /// Reads from reader up to the end of the next line of the file; false, Line() unchanged,
  /// when the data have ended.
  bool ReadFrom(TextReader& reader);
  /// Takes piece, the line reader last gave; true when it completes a line of the file, which
  /// Line() then holds. For a caller that hands the pieces on itself.
  bool Add(const TextReader& reader, const char* piece);
  /// At the end of the data: true when a line without its line feed was left, which Line()
  /// then holds.
  bool Finish();

  /// The line last completed.
  const FileLine& Line() const { return line_; }
  /// Where the data ended, once ReadFrom has returned false or Finish has been called.
  DataEndPosition End() const;

 private:
  std::size_t kept_;
  std::string copy_;      // the kept characters of a line that took more than one read
  bool pending_ = false;  // a line has begun and not yet ended
  FileLine line_;
};
