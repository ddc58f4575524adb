#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/LineJoiner.h"
#include "platform/files/TextReader.h"

/// Where the first Ctrl-Z of a file stood, and what lies after it.
struct CtrlZMark {
  /// The line that holds it and its column there (carriage returns not counted).
  std::int64_t line = 0;
  std::uint64_t column = 0;
  /// Bytes after it, and the lines among them that hold something besides blanks, tabs,
  /// carriage returns and Ctrl-Z (the rest of the Ctrl-Z's own line counts as a line).
  std::uint64_t bytesAfter = 0;
  std::int64_t linesWithDataAfter = 0;
};

/// Once reader's data have ended at a Ctrl-Z (joiner having joined its lines): the mark, with
/// the bytes after it read and measured; nothing when the data ended otherwise.
std::optional<CtrlZMark> MeasureCtrlZ(TextReader& reader, const LineJoiner& joiner);

/// Reads a file line by line as its lines stand there (carriage returns dropped), through the
/// program's text reader, with memory independent of the file's and the lines' length. The
/// first Ctrl-Z ends the data, as the program's copy and text reads treat it; what lies after
/// it is measured, not returned. A read error ends the data too (see ReadFailed). Move-only.
class PhysicalLineReader {
 public:
  /// Opens the file (a lab path: `\` accepted, names matched without regard to case).
  explicit PhysicalLineReader(std::string_view labPath);

  /// True when the file could be opened; otherwise OpenError holds the errno.
  bool IsOpen() const { return reader_.IsOpen(); }
  int OpenError() const { return reader_.OpenError(); }
  /// The file's size in bytes when opened (0 when unknown).
  std::uint64_t FileSize() const { return fileSize_; }
  /// Bytes taken from the file so far.
  std::uint64_t BytesRead() const { return reader_.BytesRead(); }

  /// The next line; false when the data has ended.
  bool Next(FileLine& line);
  /// True when a read failed before the end of the file.
  bool ReadFailed() const { return reader_.ReadFailed(); }
  /// The first Ctrl-Z, once Next has returned false because of it.
  const std::optional<CtrlZMark>& CtrlZ() const { return ctrlZ_; }

  /// How many characters of each line are kept for its text.
  static constexpr std::size_t kKept = 4096;

 private:
  TextReader reader_;
  LineJoiner joiner_{kKept};
  std::uint64_t fileSize_ = 0;
  bool ended_ = false;
  std::optional<CtrlZMark> ctrlZ_;
};
