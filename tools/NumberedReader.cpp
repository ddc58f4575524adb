/*
 * Turns a count of pieces into file line numbers by walking the shape's long lines once, in file
 * order, alongside the reads.
 */
#include "tools/NumberedReader.h"

NumberedReader::NumberedReader(std::string_view labPath, const FileShape& shape)
    : reader_(labPath), shape_(shape) {}

char* NumberedReader::ReadLine() {
  char* line = reader_.ReadLine();
  if (line == nullptr) return nullptr;
  const std::int64_t piece = piecesRead_++;
  const auto& longLines = shape_.longLines;
  while (nextLong_ < longLines.size() &&
         piece >= longLines[nextLong_].firstPiece + longLines[nextLong_].pieces) {
    extraPieces_ += longLines[nextLong_].pieces - 1;
    ++nextLong_;
  }
  if (nextLong_ < longLines.size() && piece >= longLines[nextLong_].firstPiece) {
    lineNumber_ = longLines[nextLong_].line;
    continuation_ = piece > longLines[nextLong_].firstPiece;
  } else {
    lineNumber_ = piece + 1 - extraPieces_;
    continuation_ = false;
  }
  return line;
}
