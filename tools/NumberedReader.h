#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files/TextReader.h"
#include "tools/FileShape.h"

/// The program's own text reader over a file, which also tells on which line of the file each
/// line it hands out stands (a long line the reader takes in pieces is one line of the file).
/// A line source for the walks of the reading rules.
class NumberedReader {
public:
  /// Opens the file; shape is the file's ScanFile, which must outlive the reader.
  NumberedReader(std::string_view labPath, const FileShape& shape);

  bool IsOpen() const { return reader_.IsOpen(); }
  /// The next line as TextReader gives it; nullptr at the end of the data.
  char* ReadLine();
  /// The file's line (from 1) of the line last handed out; 0 before the first.
  std::int64_t LineNumber() const { return lineNumber_; }
  /// True when the line last handed out is a later piece of a long line.
  bool IsContinuation() const { return continuation_; }

private:
  TextReader reader_;
  const FileShape& shape_;
  std::int64_t piecesRead_ = 0;
  std::size_t nextLong_ = 0;
  std::int64_t extraPieces_ = 0;  // pieces beyond the first of the long lines passed
  std::int64_t lineNumber_ = 0;
  bool continuation_ = false;
};
