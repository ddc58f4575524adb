/*
 * Disk fixtures for the fuzz targets: setup failures go through Require, a failed read is left to
 * the caller.
 */
#include "tests/fuzz/TempFolder.h"

#include <optional>
#include <utility>

#include "tests/fuzz/FuzzCheck.h"

const TempDir& TempFolder() {
  static const TempDir folder;
  Require(!folder.Path().empty(), "a temporary folder can be made");
  return folder;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  Require(WriteBytes(path, bytes), "the fixture file can be written");
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  std::optional<std::string> read = ReadBytes(path);
  // bytes keeps its old content when the read fails.
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}
