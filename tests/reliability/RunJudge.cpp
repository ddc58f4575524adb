#include "tests/reliability/RunJudge.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "tests/reliability/LabFiles.h"

namespace {

// Comparing only the prefix also takes in numbered names such as delme.dat.1.
bool IsDatabaseCopy(const std::string& name) { return name.compare(0, 9, "delme.dat") == 0; }

// For delme.dat this accepts delme.dat itself and delme.dat.2, but neither "delme.dat." nor
// delme.dat.x.
bool IsRecoveryNameOf(const std::string& name, const std::string& original) {
  if (name == original) return true;
  if (name.compare(0, original.size() + 1, original + ".") != 0) return false;
  const std::string number = name.substr(original.size() + 1);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

// The highest bag number of the site's entries in bytes; 0 for none.
long HighestIn(const std::string& bytes, const std::string& siteCode) {
  long highest = 0;
  for (const std::string& line : SplitAfter(bytes, "").lines) {
    if (line.compare(0, siteCode.size(), siteCode) == 0)
      highest = std::max(highest, EntryBagNumber(line));
  }
  return highest;
}

// The highest bag number of the site's entries in BASE.DAT; 0 for none.
long HighestInBase(const RegionFiles& files, const std::string& siteCode) {
  return files.base ? HighestIn(*files.base, siteCode) : 0;
}

// The highest bag number of the site in use: in BASE.DAT, and on the bags of every database
// copy a start keeps aside, whether it is taken back or not.
long HighestInUse(const RegionFiles& files, const std::string& siteCode) {
  long highest = HighestInBase(files, siteCode);
  for (const auto& [name, bytes] : files.copies) {
    if (IsDatabaseCopy(name) && name.find(".done") == std::string::npos)
      highest = std::max(highest, HighestIn(bytes, siteCode));
  }
  return highest;
}

// A database copy that holds nothing beyond BASE.DAT is a run's that saved nothing: a start
// removes it, and its bag copy, without a question.
bool HeldNothing(const RegionFiles& files, const std::string& name) {
  const std::string partner = IsDatabaseCopy(name) ? name : "delme.dat" + name.substr(9);
  const auto copy = files.copies.find(partner);
  return copy != files.copies.end() && files.base &&
         (copy->second == *files.base || copy->second == *files.base + "\r\n");
}

// The notice a start owes when BASE.DAT or a copy kept aside holds entries of the site at or
// past BAG.DAT's counter (the entries put in place, the counter not; or offered back and left);
// empty when none is due.
std::string InUseNotice(const RegionFiles& files, const std::string& siteCode) {
  if (!files.base || !files.bag) return std::string();
  const std::optional<long> next = SiteBagNumber(*files.bag, siteCode);
  if (!next) return std::string();
  const long highest = HighestInUse(files, siteCode);
  if (highest < *next) return std::string();
  return "Bag numbers up to " + std::to_string(highest) + " are already used for site " + siteCode +
         ".\nThe next bag will be " + std::to_string(highest + 1) + ".";
}

}  // namespace

RunJudge::RunJudge(RegionFiles start, RegionFiles faultFree, std::string siteCode, long firstBag,
                   EntryLineOf entryLine)
    : Start(std::move(start)),
      FaultFree(std::move(faultFree)),
      SiteCode(std::move(siteCode)),
      FirstBag(firstBag),
      EntryLine(entryLine) {}

std::vector<std::string> RunJudge::Problems(const Worker& worker, const RegionFiles& files,
                                            bool unchangedElsewhere) const {
  std::vector<std::string> problems;
  auto fail = [&problems](std::string what) { problems.push_back(std::move(what)); };

  for (const std::string& surprise : worker.Surprises()) {
    // A chooser nobody planned for (the failure rule cancels it) may only follow a failure.
    if (surprise.find("unexpected dialog") == std::string::npos || !worker.SawFailure())
      fail("surprise: " + surprise);
  }
  if (worker.FormOpen()) fail("the form is still open after Exit");

  // Keyed by bag number so that each entry line found later can be traced to its confirmation; for
  // a repeated number the first one is kept.
  std::map<long, const Worker::Confirmation*> confirmed;
  std::vector<const Worker::Confirmation*> accepted;  // confirmed, nothing bad said about them
  for (const Worker::Confirmation& c : worker.Confirmations()) {
    if (c.site != SiteCode) fail("a bag was confirmed at site " + c.site);
    if (!confirmed.emplace(c.bag, &c).second)
      fail("bag " + std::to_string(c.bag) + " was offered for labelling twice");
    // A confirmation followed by a failure stays in confirmed: its line may turn up in a file, but
    // need not.
    if (!c.failureFollowed) accepted.push_back(&c);
  }

  // Leftover copies are allowed here as long as they match the real files. Any other difference
  // from the run without faults is acceptable only if the user saw a failure.
  const bool asWithoutFaults =
      files.SameRealFiles(FaultFree) && files.CopiesHoldNothingNew() && unchangedElsewhere;
  if (!asWithoutFaults && !worker.SawFailure())
    fail("the work is not where a run without faults puts it, and no failure was shown");

  // Each real file: exactly as it was, or exactly the new one with its backup.
  std::string newBase = Start.base.value_or("");
  // Lines are appended in the order of confirmation, since the comparison below is byte for byte.
  for (const Worker::Confirmation* c : accepted) newBase += EntryLine(*c);
  // Each accepted bag moves the counter by one: from 12, three accepted bags give 15.
  const std::string newBag = WithSiteBagNumber(Start.bag.value_or(""), SiteCode,
                                               FirstBag + static_cast<long>(accepted.size()));
  // A missing file fails here too, unless it was already missing at the start.
  if (files.base != Start.base && files.base != newBase)
    fail("BASE.DAT holds neither its old bytes nor the new ones: " +
         files.base.value_or("<missing>"));
  if (files.bag != Start.bag && files.bag != newBag)
    fail("BAG.DAT holds neither its old bytes nor the new ones: " +
         files.bag.value_or("<missing>"));
  if (files.base != Start.base && files.baseOld != Start.base)
    fail("BASE.DAT was replaced but BASE.OLD is not its previous generation");
  if (files.bag != Start.bag && files.bagOld != Start.bag)
    fail("BAG.DAT was replaced but BAG.OLD is not its previous generation");
  // A backup may exist although the real file did not change, but then it must be the starting
  // file or the backup that was there before.
  if (files.baseOld && files.baseOld != Start.base && files.baseOld != Start.baseOld)
    fail("BASE.OLD holds something else: " + *files.baseOld);
  if (files.bagOld && files.bagOld != Start.bag && files.bagOld != Start.bagOld)
    fail("BAG.OLD holds something else: " + *files.bagOld);

  // Entry lines wherever they are.
  std::set<long> written;
  auto readEntries = [&](const std::string& name, const std::string& bytes) {
    // Every database file must begin with the starting BASE.DAT; only what follows is read as
    // entries of this run.
    const DatabaseTail tail = SplitAfter(bytes, Start.base.value_or(""));
    if (!tail.keepsStart) {
      fail(name + " lost the entries it started with");
      return;
    }
    std::set<long> inThisFile;
    for (const std::string& line : tail.lines) {
      const long bag = EntryBagNumber(line);
      const auto c = confirmed.find(bag);
      // The whole line is compared, so a right bag number with any other wrong field is reported
      // as well.
      if (c == confirmed.end() || line != EntryLine(*c->second))
        fail(name + " holds a line nobody confirmed: " + line);
      // Duplicates are counted per file, because the same entry may rightly stand in both BASE.DAT
      // and a copy.
      if (!inThisFile.insert(bag).second)
        fail(name + " holds bag " + std::to_string(bag) + " twice");
      written.insert(bag);
    }
    // A cut line is tolerated in a working copy, where a failed write can leave one, but not in
    // the real file.
    if (!tail.partial.empty() && name == "BASE.DAT") fail("BASE.DAT ends in a cut line");
  };
  if (files.base) {
    readEntries("BASE.DAT", *files.base);
  } else {
    fail("BASE.DAT is gone");
  }
  for (const auto& [name, bytes] : files.copies) {
    if (IsDatabaseCopy(name)) readEntries(name, bytes);
  }
  for (const Worker::Confirmation* c : accepted) {
    if (written.count(c->bag) == 0)
      fail("the entry for bag " + std::to_string(c->bag) +
           " was confirmed and saved, and is nowhere");
  }

  // No number handed out past an entry that was written nowhere.
  auto checkAdvance = [&](const std::string& where, long next) {
    // With FirstBag 12 and next 15, bags 12, 13 and 14 must each have been written somewhere; a
    // counter still at 12 needs none.
    for (long bag = FirstBag; bag < next; ++bag) {
      if (written.count(bag) == 0)
        fail(where + " gives " + std::to_string(next) + " but bag " + std::to_string(bag) +
             " was written nowhere");
    }
  };
  auto checkBagFile = [&](const std::string& name, const std::string& bytes) {
    const std::optional<long> next = SiteBagNumber(bytes, SiteCode);
    // The starting file is rebuilt with the number found, so any other changed byte shows up;
    // whether the number itself is justified is left to checkAdvance.
    if (!next || bytes != WithSiteBagNumber(Start.bag.value_or(""), SiteCode, *next)) {
      fail(name + " is not the bag file with only the site's number changed: " + bytes);
      return;
    }
    checkAdvance(name, *next);
  };
  if (files.bag) {
    checkBagFile("BAG.DAT", *files.bag);
  } else {
    fail("BAG.DAT is gone");
  }
  for (const auto& [name, bytes] : files.copies) {
    if (!IsDatabaseCopy(name)) checkBagFile(name, bytes);
  }
  // The form's number is held to the same rule as the files, after every confirmation, including
  // those followed by a failure.
  for (const Worker::Confirmation& c : worker.Confirmations()) {
    checkAdvance("the form after bag " + std::to_string(c.bag),
                 std::strtol(c.bagShownAfter.c_str(), nullptr, 10));
  }
  return problems;
}

std::vector<std::string> RunJudge::RestartProblems(const Worker& restart, const RegionFiles& before,
                                                   const RegionFiles& after,
                                                   const std::string& siteCode) {
  std::vector<std::string> problems;
  // Besides the notice, the one box a restart may show: the offer of entries a failed run left
  // in its copies. The restart does not take them (the seam answers for it), so the copies
  // must still be there.
  const std::string offer = "Recover entries?";
  const std::string notice = InUseNotice(before, siteCode);
  bool noticed = false;
  auto isNotice = [&](const std::string& caption, const std::string& text) {
    return !notice.empty() && caption == "Bag numbers in use" && text == notice;
  };
  for (const Worker::Action& action : restart.Actions()) {
    for (const UiScript::Event& event : action.events) {
      if (event.Caption == offer) continue;
      if (action.what == "start" && !noticed && isNotice(event.Caption, event.Text)) {
        noticed = true;
        continue;
      }
      problems.push_back("the restart's " + action.what + " showed \"" + event.Caption +
                         "\": " + event.Text);
    }
    for (const std::string& report : action.unforeseen) {
      if (report.find("\"" + offer + "\"") != std::string::npos) continue;
      // The notice has no planned answer: a worker reads it and presses OK.
      if (noticed && report.find("\"Bag numbers in use\": \"" + notice + "\"") != std::string::npos)
        continue;
      problems.push_back("the restart's " + action.what + ": " + report);
    }
  }
  if (!notice.empty() && !noticed) problems.push_back("the restart did not say: " + notice);
  for (const auto& [name, bytes] : before.copies) {
    bool kept = false;
    for (const auto& [laterName, laterBytes] : after.copies) {
      kept = kept || (IsRecoveryNameOf(laterName, name) && laterBytes == bytes);
    }
    if (!kept && !HeldNothing(before, name))
      problems.push_back("the copy " + name + " left by the run is gone after the restart");
  }
  return problems;
}

std::vector<std::string> RunJudge::OfferProblems(Worker& restart, const RegionFiles& before,
                                                 const std::string& siteCode) {
  if (!restart.FormOpen()) return {"the restart's form did not open"};
  const TDlgClient& form = restart.Form();
  const long offered = form.Workflow().CurSite().BagNumber();
  const long highest = HighestInUse(before, siteCode);
  std::vector<std::string> problems;
  // After a change of region the restart opens the other region, whose files the run left alone.
  if (form.SiteCode.GetText() != siteCode) return problems;
  if (offered <= highest)
    problems.push_back("the restart offers bag " + std::to_string(offered) + " but bag " +
                       std::to_string(highest) + " of site " + siteCode);
  if (form.BagText.GetText() != std::to_string(offered))
    problems.push_back("the restart shows bag " + form.BagText.GetText() + " for " +
                       std::to_string(offered));
  return problems;
}
