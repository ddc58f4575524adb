#pragma once

#include <string>
#include <vector>

#include "tests/reliability/RegionFiles.h"
#include "tests/reliability/Worker.h"

/// Judges one run of the sample's Pacific region (site OTPT) by what the user was shown and
/// what is left on disk. Every rule is about the lab's data:
/// - a run that did not end with exactly the work of a run without faults showed a failure;
/// - BASE.DAT and BAG.DAT each hold exactly their bytes from the start or exactly the new ones,
///   and a real file that changed has its previous bytes in BASE.OLD or BAG.OLD;
/// - every entry the user confirmed and was told nothing bad about is in BASE.DAT or in a
///   working copy, and every entry line anywhere is one the user confirmed, whole;
/// - no bag number was advanced, in a bag file or on the form, past an entry that was written
///   nowhere.
class RunJudge {
 public:
  /// The line a confirmed bag is saved as, from what the form showed.
  using EntryLineOf = std::string (*)(const Worker::Confirmation& confirmed);
  /// firstBag is the site's next number at the start.
  RunJudge(RegionFiles start, RegionFiles faultFree, std::string siteCode, long firstBag,
           EntryLineOf entryLine);

  /// The rules broken by the run of worker that left files behind (empty when all held).
  /// unchangedElsewhere: the other region's files are as at the start and as without faults.
  std::vector<std::string> Problems(const Worker& worker, const RegionFiles& files,
                                    bool unchangedElsewhere) const;
  /// The rules broken by a restart after that run (faults off): the start asked nothing, and
  /// every copy left before is still there, under its name or moved to a recovery name. Only
  /// when the run left entries of siteCode at or past BAG.DAT's counter, the start says so once
  /// ("Bag numbers in use"), as it must.
  static std::vector<std::string> RestartProblems(const Worker& restart, const RegionFiles& before,
                                                  const RegionFiles& after,
                                                  const std::string& siteCode);

  /// The rules broken by the bag number a restart at siteCode offers first: it must be above
  /// every bag number that BASE.DAT, as the run left it, holds for that site (the form shows it).
  /// A restart at another site (the run changed region) breaks none.
  static std::vector<std::string> OfferProblems(Worker& restart, const RegionFiles& before,
                                                const std::string& siteCode);

 private:
  RegionFiles Start;
  RegionFiles FaultFree;
  std::string SiteCode;
  long FirstBag;
  EntryLineOf EntryLine;
};
