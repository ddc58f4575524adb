/*
 * Judges the data files a run left behind by comparing them with a journal of what the user did.
 * FatesOf replays the journal into one fate per bag: the lines it may stand as, and whether it may
 * be present or absent. CrashProblems holds BASE.DAT and BAG.DAT against those fates and returns a
 * sentence for each mismatch, so an empty list means none was found. Bag numbers count per site,
 * and the fates belong to the one site passed in as siteCode.
 */
#include "tests/reliability/CrashJudge.h"

#include <optional>
#include <utility>

#include "capture/UsedBagNumbers.h"
#include "refdata/EntryLine.h"
#include "refdata/NameWidth.h"
#include "tests/reliability/LabFiles.h"

namespace {

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

std::string Listed(const std::set<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "\"" : " or \"") + line + "\"";
  return text;
}

}  // namespace

// A step is journalled at its start and again when it is done, and a run can end in between. So
// the first word widens what is allowed and the second narrows it: after "correct" both the old
// and the new line pass, after "corrected" just the new one. The records must therefore come in
// the order they were written.
std::map<long, BagFate> FatesOf(const std::vector<JournalRecord>& journal) {
  std::map<long, BagFate> fates;
  for (const JournalRecord& record : journal) {
    if (record.word == "confirm") {
      // Replaces the whole fate, so a bag number confirmed again after a removal starts afresh.
      fates[record.bag] = BagFate{{record.text}, true, true, {}};
    } else if (record.word == "saved") {
      fates[record.bag].mayBeAbsent = false;
    } else if (record.word == "correct") {
      fates[record.bag].lines.insert(record.text);
      fates[record.bag].correcting = record.text;
    } else if (record.word == "corrected") {
      fates[record.bag].lines = {fates[record.bag].correcting};
    } else if (record.word == "remove") {
      fates[record.bag].mayBeAbsent = true;
    } else if (record.word == "removed") {
      fates[record.bag].mayBePresent = false;
    }
  }
  return fates;
}

std::vector<std::string> CrashProblems(const std::map<long, BagFate>& fates,
                                       const std::string& startBase, const std::string& basePath,
                                       const std::string& bagPath, const std::string& siteCode) {
  std::vector<std::string> problems;
  const std::optional<std::string> base = ReadFileBytes(basePath);
  const std::optional<std::string> bagFile = ReadFileBytes(bagPath);
  if (!base) problems.push_back("BASE.DAT is gone");
  if (!bagFile) problems.push_back("BAG.DAT is gone");
  std::optional<UsedBagNumbers> sites = UsedBagNumbers::ForBagFile(bagPath, kDefaultNameWidth);
  // The checks below need all three, so without them the problems found so far are returned alone.
  if (!base || !bagFile || !sites) {
    if (bagFile && !sites) problems.push_back("BAG.DAT's sites cannot be read");
    return problems;
  }

  const DatabaseTail tail = SplitAfter(*base, startBase);
  if (!tail.keepsStart)
    problems.push_back("BASE.DAT no longer begins with its bytes before the run");
  if (!tail.partial.empty())
    problems.push_back("BASE.DAT ends in a cut line: \"" + tail.partial + "\"");

  // Every entry of the file, by site and bag number: the rule is the program's own (the site
  // whose code is the longest prefix of the space code).
  std::map<std::pair<std::string, long>, std::vector<std::string>> bySiteAndBag;
  std::map<std::string, long> highest;
  for (size_t at = 0; at < base->size();) {
    size_t end = base->find('\n', at);
    // A last line without a line feed runs to the end of the file; the next start then lies past
    // the size and ends the loop.
    if (end == std::string::npos) end = base->size();
    const std::string line = WithoutLineEnd(base->substr(at, end - at));
    at = end + 1;
    const std::optional<EntryLine> entry = ParseEntryLine(line);
    if (!entry) continue;
    const int site = sites->SiteOf(entry->spaceCode);
    // A space that belongs to no site has no counter to be held against, so its entry stays out of
    // both maps.
    if (site < 0) continue;
    const std::string& code = sites->Sites()[static_cast<size_t>(site)].code;
    bySiteAndBag[{code, entry->bagNumber}].push_back(line);
    highest[code] = std::max(highest[code], static_cast<long>(entry->bagNumber));
  }
  for (const auto& [key, lines] : bySiteAndBag) {
    if (lines.size() > 1)
      problems.push_back("site " + key.first + " holds bag " + std::to_string(key.second) + " " +
                         std::to_string(lines.size()) + " times");
  }

  for (const auto& [bag, fate] : fates) {
    const auto found = bySiteAndBag.find({siteCode, bag});
    // Stands in for a bag without entries, so that the reference below has a vector to bind to
    // either way, without a copy.
    const std::vector<std::string> none;
    const std::vector<std::string>& lines = found == bySiteAndBag.end() ? none : found->second;
    const std::string what = "bag " + std::to_string(bag);
    if (lines.empty() && !fate.mayBeAbsent) {
      problems.push_back(what + ", confirmed and saved, is not in BASE.DAT");
    } else if (!lines.empty() && !fate.mayBePresent) {
      problems.push_back(what + ", removed, is still in BASE.DAT");
    }
    for (const std::string& line : lines) {
      if (fate.lines.count(line) == 0)
        problems.push_back(what + " stands as \"" + line +
                           "\", not as the user last saw it: " + Listed(fate.lines));
    }
  }
  // A line this run added that no one confirmed: a bag whose entry nobody labelled.
  for (const std::string& line : tail.lines) {
    const std::optional<EntryLine> entry = ParseEntryLine(line);
    if (!entry) {
      problems.push_back("BASE.DAT holds a line that is no entry: \"" + WithoutLineEnd(line) +
                         "\"");
    } else if (fates.count(entry->bagNumber) == 0) {
      problems.push_back("BASE.DAT holds bag " + std::to_string(entry->bagNumber) +
                         ", which no one confirmed");
    }
  }

  for (const SiteKey& site : sites->Sites()) {
    const std::optional<long> counter = SiteBagNumber(*bagFile, site.code);
    // A site without entries counts as 0, so its counter has to be at least 1. Otherwise the
    // counter must lie above the highest number in use: with bag 17 in BASE.DAT, a counter of 17
    // is a problem and 18 is not.
    const long used = highest.count(site.code) ? highest.at(site.code) : 0;
    if (!counter) {
      problems.push_back("BAG.DAT has no counter for site " + site.code);
    } else if (*counter <= used) {
      problems.push_back("BAG.DAT's counter for site " + site.code + " is " +
                         std::to_string(*counter) + ", yet BASE.DAT uses bag " +
                         std::to_string(used) + " there");
    }
  }
  return problems;
}
