#include "capture/EntryLine.h"

#include "platform/files/RawFile.h"

#include <cstdio>

std::string FormatEntryLine(const Entry& entry) {
  // 7 code characters and six numbers of at most 20 characters each, with their blanks.
  char line[7 + 6 * 21 + 3];
  const int n = std::snprintf(line, sizeof line, "%.7s %5d %5d %5d %5d %5d %5ld\r\n",
                              entry.spaceCode.c_str(), static_cast<int>(entry.spaceNo),
                              static_cast<int>(entry.layerNo), static_cast<int>(entry.boneNo),
                              static_cast<int>(entry.bonesCount), static_cast<int>(entry.fishNo),
                              entry.bagNumber);
  if (n < 0) {
    return std::string();
  }
  return std::string(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n)
                                                                 : sizeof line - 1);
}

bool AppendEntryLine(std::string_view path, std::string_view line) {
  RawFile file = RawFile::Open(path, RawFile::Mode::AppendExisting);
  if (!file.IsOpen()) {
    return false;
  }
  if (!file.WriteAll(line.data(), line.size())) {
    return false;
  }
  return file.Close();
}
