#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/files/RawFile.h"

/// One line of a file as it stands on disk (lines end at line feeds).
struct PhysicalLine {
  /// 1 for the first line.
  std::int64_t number = 0;
  /// The line's first characters (at most PhysicalLineReader::kKept), carriage returns dropped,
  /// the line feed left out. Valid until the next read.
  std::string_view text;
  /// Characters of the whole line, carriage returns and the line feed not counted.
  std::uint64_t length = 0;
  /// True when a line feed ended the line (false for a last line cut short).
  bool ended = false;
  /// Column of the line's first NUL byte; -1 when it has none.
  std::int64_t firstNul = -1;
};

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

/// Reads a file line by line as bytes, in blocks, with memory independent of the file's and
/// the lines' length. The first Ctrl-Z ends the data, as the program's copy and text reads
/// treat it; what lies after it is measured, not returned. A read error ends the data too
/// (see ReadFailed). Move-only.
class PhysicalLineReader {
public:
  /// Opens the file (a lab path: `\` accepted, names matched without regard to case).
  explicit PhysicalLineReader(std::string_view labPath);

  /// True when the file could be opened; otherwise OpenError holds the errno.
  bool IsOpen() const { return file_.IsOpen(); }
  int OpenError() const { return openError_; }
  /// The file's size in bytes when opened (0 when unknown).
  std::uint64_t FileSize() const { return fileSize_; }
  /// Bytes taken from the file so far.
  std::uint64_t BytesRead() const { return bytesRead_; }

  /// The next line; false when the data has ended.
  bool Next(PhysicalLine& line);
  /// True when a read failed before the end of the file.
  bool ReadFailed() const { return readFailed_; }
  /// The first Ctrl-Z, once Next has returned false because of it.
  const std::optional<CtrlZMark>& CtrlZ() const { return ctrlZ_; }

  /// How many characters of each line are kept for its text.
  static constexpr std::size_t kKept = 4096;

private:
  bool Refill();
  void Take(const char* bytes, std::size_t n, PhysicalLine& line, std::size_t& kept);
  void MeasureAfterCtrlZ();

  RawFile file_;
  int openError_ = 0;
  std::uint64_t fileSize_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool ended_ = false;
  bool readFailed_ = false;
  std::unique_ptr<char[]> block_;
  std::size_t blockLen_ = 0;
  std::size_t blockPos_ = 0;
  std::size_t dataEnd_ = 0;        // blockLen_, or the position of a Ctrl-Z in the block
  bool ctrlZInBlock_ = false;
  bool nulInBlock_ = false;
  std::unique_ptr<char[]> kept_;
  std::int64_t lineNumber_ = 0;
  std::optional<CtrlZMark> ctrlZ_;
};
