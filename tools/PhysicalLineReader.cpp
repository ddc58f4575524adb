/*
 * Hands out joined lines until the text reader's data end, then reads on past a closing Ctrl-Z to
 * measure what it cut off. The measuring uses up those bytes, so ended_ keeps it to a single run.
 */
#include "tools/PhysicalLineReader.h"

#include <string>

#include "platform/files/FileOps.h"

namespace {

constexpr char kCtrlZ = 26;

bool IsFiller(char c) { return c == ' ' || c == '\t' || c == '\r' || c == kCtrlZ; }

}  // namespace

std::optional<CtrlZMark> MeasureCtrlZ(TextReader& reader, const LineJoiner& joiner) {
  if (!reader.EndedAtCtrlZ()) return std::nullopt;
  const DataEndPosition end = joiner.End();
  CtrlZMark mark{end.line, end.column, 0, 0};
  bool lineHasData = false;
  // lineHasData lives across blocks, since a line may span two. After the Ctrl-Z, "x\n \ny" gives
  // 5 bytes and 2 lines with data.
  for (std::string_view rest = reader.ReadPastEnd(); !rest.empty(); rest = reader.ReadPastEnd()) {
    mark.bytesAfter += rest.size();
    for (const char c : rest) {
      if (c == '\n') {
        if (lineHasData) ++mark.linesWithDataAfter;
        lineHasData = false;
      } else if (!IsFiller(c)) {
        lineHasData = true;
      }
    }
  }
  // Counts a last line that no line feed closes.
  if (lineHasData) ++mark.linesWithDataAfter;
  return mark;
}

PhysicalLineReader::PhysicalLineReader(std::string_view labPath) : reader_(labPath) {
  if (reader_.IsOpen()) fileSize_ = FileSizeAt(labPath);
}

bool PhysicalLineReader::Next(FileLine& line) {
  if (ended_) return false;
  if (joiner_.ReadFrom(reader_)) {
    line = joiner_.Line();
    return true;
  }
  ended_ = true;
  ctrlZ_ = MeasureCtrlZ(reader_, joiner_);
  return false;
}
