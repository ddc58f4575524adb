/*
 * Runs the checks of one region in the order they depend on each other and joins their findings
 * into one list. The catalogue, space and site checks come first because the check of BASE.DAT
 * takes their results; the recovery copies come last because they are compared with the lines kept
 * from BASE.DAT. Each file gathers its findings in its own FileFindings, so a check may add to an
 * earlier file without upsetting the order of the list.
 */
#include "tools/RegionCheck.h"

#include <optional>
#include <string>
#include <utility>

#include "refdata/RegionFile.h"
#include "tools/CatalogueChecks.h"
#include "tools/CopyChecks.h"
#include "tools/DatabaseChecks.h"
#include "tools/LockNote.h"
#include "tools/SiteChecks.h"
#include "tools/SpaceChecks.h"

namespace {

void Append(std::vector<Finding>& findings, FileFindings& file) {
  for (Finding& finding : file.TakeByLine()) findings.push_back(std::move(finding));
}

// Whether the columns after the names are checked: only with a width that places them. A width
// that is not positive, unless the caller already reported it, is a finding of the region.
WidthColumns ColumnsToCheck(const RegionFiles& region, WidthColumns columns, FileFindings& whole) {
  if (columns == WidthColumns::Skip) return columns;
  if (region.NameWidth() > 0) return WidthColumns::Check;
  whole.Fault(0, "NameWidth is " + std::to_string(region.NameWidth()) +
                     ": every name read from the reference files is empty (the columns after "
                     "the names are not checked)");
  return WidthColumns::Skip;
}

}  // namespace

std::vector<Finding> RegionCheck::Run() {
  FileFindings whole("");
  const WidthColumns columns = ColumnsToCheck(region_, columns_, whole);
  const auto findingsOf = [&](RegionFile file) {
    return FileFindings(region_.Path(FileName(file)));
  };
  FileFindings taxa = findingsOf(RegionFile::Taxa), bones = findingsOf(RegionFile::Bones),
               families = findingsOf(RegionFile::Families),
               methods = findingsOf(RegionFile::Methods), spaces = findingsOf(RegionFile::Spaces),
               sites = findingsOf(RegionFile::Sites);

  CatalogueChecks catalogue({taxa, bones, families, methods}, region_, progressOut_, columns);
  catalogue.Run();
  SpaceChecks spaceChecks(spaces, region_, progressOut_);
  spaceChecks.Run();
  SiteChecks siteChecks(sites, region_, progressOut_, columns);
  siteChecks.Run();
  // Needs both runs above, so it cannot be part of spaceChecks.Run(). The findings still go to
  // spaces.
  if (siteChecks.Read()) spaceChecks.CheckSiteCodes(siteChecks.Codes());

  // BASE.DAT's lines are kept for the copies only when there are copies.
  FileFindings lock(LockPath(region_));
  const std::vector<RecoveryCopy> copies = RecoveryCopies(lock.Path());
  FileFindings base(region_.Path("BASE.DAT"));
  std::optional<DatabaseLines> baseLines;
  // baseLines holds a value exactly when copies is not empty, which is what makes *baseLines valid
  // in the loop over the copies. database.Run() has to come before that loop.
  if (!copies.empty()) baseLines.emplace();
  DatabaseChecks database(base, region_,
                          {catalogue.TrustedTaxa(), taxa.Path(), catalogue.TrustedBones(),
                           bones.Path(), spaceChecks, siteChecks},
                          baseLines ? &*baseLines : nullptr);
  database.Run();
  CheckLock(lock);

  std::vector<Finding> findings;
  // The order of this list is the order of the findings by file that the header promises.
  for (FileFindings* file :
       {&whole, &taxa, &bones, &families, &methods, &spaces, &sites, &base, &lock}) {
    Append(findings, *file);
  }
  for (const RecoveryCopy& copy : copies) {
    FileFindings copyFindings(copy.path);
    CheckRecoveryCopy(copyFindings, copy.kind, *baseLines, base.Path(), siteChecks);
    Append(findings, copyFindings);
  }
  return findings;
}
