#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/CrashRun.h"

// What a crash may cost and what it may not: an entry the user was told was saved is in
// BASE.DAT once, as the user last saw it; one whose save or change the crash cut may have gone
// either way, but never twice; no bag number is given twice at a site, and no site's counter
// stands at or below a number its entries use.

/// What the user may find of one bag of the site after the crash and a restart.
struct BagFate {
  std::set<std::string> lines;  ///< the lines it may stand as (without line end)
  bool mayBeAbsent = true;      ///< its save, or its removal, may not have been made
  bool mayBePresent = true;     ///< false once its removal was made
  std::string correcting;       ///< the line a correction under way writes
};

/// The fate of each bag the journal of the runs (in order) names.
std::map<long, BagFate> FatesOf(const std::vector<JournalRecord>& journal);

/// The rules the region's files break after the restart: the database at basePath (which
/// began as startBase) and the bag file at bagPath, against the fates of siteCode's bags.
/// Empty when every rule held.
std::vector<std::string> CrashProblems(const std::map<long, BagFate>& fates,
                                       const std::string& startBase, const std::string& basePath,
                                       const std::string& bagPath, const std::string& siteCode);
