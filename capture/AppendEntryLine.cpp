/*
 * Appends the caller's bytes as given, adding no line end, with one open and close per call.
 */
#include "capture/AppendEntryLine.h"

#include "platform/files/RawFile.h"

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
