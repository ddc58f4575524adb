/*
 * Appends one line through a single open file, giving up at the first step that fails.
 */
#include "capture/AppendEntryLine.h"

#include <cerrno>

bool AppendEntryLine(std::string_view path, std::string_view line, std::optional<FileId> expected) {
  RawFile file = RawFile::Open(path, RawFile::Mode::AppendExisting);
  if (!file.IsOpen()) {
    return false;
  }
  // Without expected the check is skipped; a mismatch returns before any write.
  if (expected && file.Identity() != expected) {
    errno = ESTALE;
    return false;
  }
  if (!file.WriteAll(line.data(), line.size())) {
    return false;
  }
  return file.Close();
}
