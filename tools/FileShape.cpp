#include "tools/FileShape.h"

#include <string>

#include "tools/Progress.h"

FileShape ScanFile(std::string_view labPath, std::ostream& progressOut) {
  FileShape shape;
  PhysicalLineReader reader(labPath);
  shape.opened = reader.IsOpen();
  shape.openError = reader.OpenError();
  if (!shape.opened) return shape;
  Progress progress(progressOut, "reading " + std::string(labPath), reader.FileSize(),
                    Progress::ForStandardError(reader.FileSize()));
  std::int64_t pieces = 0;
  PhysicalLine line;
  while (reader.Next(line)) {
    const std::uint64_t taken = line.length + (line.ended ? 1 : 0);
    const auto linePieces = static_cast<std::int64_t>((taken + kTextReadSize - 1) / kTextReadSize);
    if (linePieces > 1) shape.longLines.push_back(LongLine{line.number, line.length, linePieces, pieces});
    pieces += linePieces;
    if (line.firstNul >= 0) {
      if (shape.nulLines.size() < FileShape::kListedNuls) shape.nulLines.push_back(NulLine{line.number, line.firstNul});
      ++shape.nulLineCount;
    }
    progress.Update(reader.BytesRead());
  }
  shape.readFailed = reader.ReadFailed();
  shape.ctrlZ = reader.CtrlZ();
  return shape;
}
