#pragma once

#include <ostream>
#include <vector>

#include "tools/Findings.h"
#include "tools/RecordChecks.h"
#include "tools/RegionFiles.h"

/// Reads a region's files the way the program reads them (the same text reads, counts,
/// reading rules and record columns) and lists what will surprise a user, file by file: the
/// catalogue files (CatalogueChecks), EQUIV.DAT (SpaceChecks), BAG.DAT (SiteChecks), BASE.DAT
/// (DatabaseChecks), the region's lock (LockNote) and the copies beside it (CopyChecks). Each
/// file is read once; never writes a file.
class RegionCheck {
 public:
  /// Checks region, with its NameWidth; progress for large files goes to progressOut. With
  /// WidthColumns::Skip, NameWidth is known to be wrong (and reported by the caller).
  RegionCheck(const RegionFiles& region, std::ostream& progressOut,
              WidthColumns columns = WidthColumns::Check)
      : region_(region), progressOut_(progressOut), columns_(columns) {}

  /// Every finding, by file (the region as a whole, FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT,
  /// EQUIV.DAT, BAG.DAT, BASE.DAT, then the lock and the recovery copies by their number) and
  /// line.
  std::vector<Finding> Run();

 private:
  const RegionFiles& region_;
  std::ostream& progressOut_;
  const WidthColumns columns_;
};
