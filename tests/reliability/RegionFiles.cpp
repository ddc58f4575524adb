/*
 * Takes a snapshot of one region's directory and compares it with another snapshot, or its working
 * copies with its own real files.
 */
#include "tests/reliability/RegionFiles.h"

#include "tests/reliability/LabFiles.h"

RegionFiles RegionFiles::Read(const std::string& directory, const std::string& prefix) {
  RegionFiles files;
  files.base = ReadFileBytes(directory + prefix + "BASE.DAT");
  files.bag = ReadFileBytes(directory + prefix + "BAG.DAT");
  files.baseOld = ReadFileBytes(directory + prefix + "BASE.OLD");
  files.bagOld = ReadFileBytes(directory + prefix + "BAG.OLD");
  for (const std::string& name : NamesIn(directory, "delme.")) {
    // The placeholder keeps a directory under a copy's name visible in the map.
    files.copies[name] = ReadFileBytes(directory + name).value_or("<not a file>");
  }
  return files;
}

bool RegionFiles::SameRealFiles(const RegionFiles& other) const {
  // A missing file equals only a missing one, not an empty one.
  return base == other.base && bag == other.bag && baseOld == other.baseOld &&
         bagOld == other.bagOld;
}

bool RegionFiles::CopiesHoldNothingNew() const {
  for (const auto& [name, bytes] : copies) {
    const bool ofBase = name.compare(0, 9, "delme.dat") == 0;
    // A copy whose real file is missing counts as holding something new.
    if (bytes != (ofBase ? base : bag)) return false;
  }
  return true;
}
