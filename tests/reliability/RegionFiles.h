#pragma once

#include <map>
#include <optional>
#include <string>

/// What one region's directory holds after a run: its real files and every working or
/// recovery copy (delme.*), by name.
struct RegionFiles {
  std::optional<std::string> base, bag, baseOld, bagOld;
  std::map<std::string, std::string> copies;

  /// Reads directory (ending in '/') for the region whose file names begin with prefix.
  static RegionFiles Read(const std::string& directory, const std::string& prefix);
  /// Whether the real files are as in other (the working and recovery copies aside).
  bool SameRealFiles(const RegionFiles& other) const;
  /// Whether every working or recovery copy is a copy of the real file it was made from, as
  /// the real file stands now: one with nothing in it that the real files lack.
  bool CopiesHoldNothingNew() const;
};
