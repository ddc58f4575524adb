/*
 * Finds the recovery copies beside a region's lock file and works out what each holds beyond the
 * working database. DatabaseLines is filled from that database: AddLine stores a line's text, and
 * AddEntry takes the stored text it returned. CheckRecoveryCopy then strikes a copy's lines off
 * against the counts and looks up the bag numbers of the entries left over. The database must be
 * complete before a copy is compared with it, and both must take their site indexes from the same
 * site list, since the index is part of the key.
 */
#include "tools/CopyChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "refdata/EntryLine.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/TextUtils.h"
#include "tools/ListedProblems.h"
#include "tools/MessageText.h"
#include "tools/PhysicalLineReader.h"

namespace {

constexpr std::string_view kCopyPrefix = "delme.dat.";
constexpr std::string_view kDroppedSuffix = ".dropped";

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds A to Z alone, whatever the locale, so DELME.DAT.3 is found as well.
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsDroppedCopyName(std::string_view name) {
  return name.size() > kDroppedSuffix.size() &&
         EqualIgnoringCase(name.substr(name.size() - kDroppedSuffix.size()), kDroppedSuffix);
}

bool IsRecoveryCopyName(std::string_view name) {
  // With the suffix off, one test serves both kinds: "delme.dat.12.dropped" becomes
  // "delme.dat.12", and then "12" has to be all digits.
  if (IsDroppedCopyName(name)) name.remove_suffix(kDroppedSuffix.size());
  // A bare "delme.dat." has to fail here, because all_of is true for an empty range.
  if (name.size() <= kCopyPrefix.size() ||
      !EqualIgnoringCase(name.substr(0, kCopyPrefix.size()), kCopyPrefix)) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kCopyPrefix.size()), name.end(),
                     IsDecimalDigit);
}

// The number of a copy's name, for listing the copies in order.
std::uint64_t CopyNumber(const std::string& name) {
  // Needs a name that IsRecoveryCopyName accepted, as it skips the prefix unseen. The conversion
  // stops at the dot of ".dropped", and a number too large for the type becomes its largest value,
  // so such copies sort last.
  return std::strtoull(name.c_str() + kCopyPrefix.size(), nullptr, 10);
}

// A dropped run is never offered back, but the program counts its bag numbers as in use.
std::string WhatTheCopyIs(CopyKind kind, std::int64_t entries, const std::string& basePath) {
  const std::string what = kind == CopyKind::Dropped ? "a dropped run, kept aside by the program"
                                                     : "a recovery copy of the working database";
  if (entries == 0) return what + "; every entry it holds is in " + basePath;
  std::string text = what + ", holding " + Counted(entries, "entry") + " that " + basePath +
                     " lacks, the first here";
  if (kind != CopyKind::Dropped) return text;
  return text + (entries == 1
                     ? ": its bag number is not given again; see the guide to take it back"
                     : ": their bag numbers are not given again; see the guide to take them back");
}

}  // namespace

std::vector<RecoveryCopy> RecoveryCopies(const std::string& lockPath) {
  const std::filesystem::path directory = std::filesystem::path(lockPath).parent_path();
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code forms a directory that cannot be read ends the loop instead of throwing,
  // and the names found until then are used.
  for (std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error), end;
       !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (IsRecoveryCopyName(name)) names.push_back(std::move(name));
  }
  // Comparing numbers puts copy 2 before copy 10, which the order of the text would turn round.
  // For equal numbers false sorts before true, so the recovery copy comes before the dropped run.
  const auto order = [](const std::string& name) {
    return std::make_pair(CopyNumber(name), IsDroppedCopyName(name));
  };
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
  // For a lock path without a directory the names stay bare, since a leading "/" would point at
  // the root.
  const std::string prefix = directory.empty() ? std::string() : directory.string() + "/";
  std::vector<RecoveryCopy> copies;
  copies.reserve(names.size());
  for (const std::string& name : names) {
    copies.push_back(
        {prefix + name, IsDroppedCopyName(name) ? CopyKind::Dropped : CopyKind::Recovery});
  }
  return copies;
}

// Equal lines share one stored key, so they get the same pointer, which AddEntry relies on.
// Growing the map does not move its keys, so the pointer stays good while more lines are added.
const std::string* DatabaseLines::AddLine(std::string text) {
  const auto stored = counts_.try_emplace(std::move(text), 0).first;
  ++stored->second;
  return &stored->first;
}

void DatabaseLines::AddEntry(std::int64_t site, std::int32_t bagNumber, std::int64_t line,
                             const std::string& text) {
  const auto [found, inserted] =
      bags_.emplace(SiteBagKey(site, bagNumber), FirstEntries{line, &text});
  // Texts are stored once, so other bytes are another text.
  FirstEntries& first = found->second;
  if (!inserted && first.otherLine == 0 && first.text != &text) first.otherLine = line;
}

std::int64_t DatabaseLines::OtherEntryLine(std::int64_t site, std::int32_t bagNumber,
                                           const std::string& text) const {
  const auto found = bags_.find(SiteBagKey(site, bagNumber));
  if (found == bags_.end()) return 0;
  const FirstEntries& first = found->second;
  return *first.text != text ? first.line : first.otherLine;
}

// The lines are counted as a multiset, so a copy made from an older BASE.DAT counts right too;
// the CR LF put after a BASE.DAT without its last line end only ends that line, and an empty
// line is no entry.
void CheckRecoveryCopy(FileFindings& findings, CopyKind kind, const DatabaseLines& base,
                       const std::string& basePath, SiteChecks& sites) {
  PhysicalLineReader copy(findings.Path());
  if (!copy.IsOpen()) {
    findings.Fault(0, std::string("cannot be opened (") + std::strerror(copy.OpenError()) +
                          "): the program leaves it where it is and never offers its entries "
                          "back");
    return;
  }
  // A copy of the counts, since each match uses one up: a line twice in the database and three
  // times here leaves one beyond it. The database's own counts stay whole for the next copy.
  std::unordered_map<std::string, std::int64_t> unmatched = base.Counts();
  FileLine line;
  std::int64_t beyond = 0;
  std::int64_t firstBeyond = 0;
  std::int64_t given = 0;
  std::int64_t lastGiven = 0;
  while (copy.Next(line)) {
    const std::string text(line.text);
    const auto found = unmatched.find(text);
    if (found != unmatched.end() && found->second > 0) {
      --found->second;
      continue;
    }
    const std::optional<EntryLine> entry = ParseEntryLine(line.text, nullptr);
    if (!entry) continue;
    if (beyond++ == 0) firstBeyond = line.number;
    const std::int64_t site = sites.SiteOf(entry->spaceCode);
    // A space code that belongs to no site has no bag count to clash in, so it is still counted as
    // beyond but not looked up.
    const std::int64_t other = site < 0 ? 0 : base.OtherEntryLine(site, entry->bagNumber, text);
    if (other == 0) continue;
    lastGiven = line.number;
    // The count goes on past the limit so that the closing note can say how many more there are.
    if (++given > kListedProblems) continue;
    findings.Note(line.number,
                  "bag number " + std::to_string(entry->bagNumber) + " of site " +
                      Quoted(SiteMatchCode(sites.Codes()[static_cast<std::size_t>(site)])) +
                      " is given to another entry on line " + std::to_string(other) + " of " +
                      basePath + ": added back, this one would make two entries for one bag");
  }
  if (given > kListedProblems) findings.Note(lastGiven, MoreLikeThese(given - kListedProblems));
  // What the copy is goes before what its lines hold; at the first entry beyond BASE.DAT, or
  // on the file as a whole when there is none.
  findings.Note(firstBeyond, WhatTheCopyIs(kind, beyond, basePath));
  // The number of entries beyond the database is known only after the loop, so this note is added
  // last and then moved.
  findings.PutAhead(findings.Mark() - 1);
}
