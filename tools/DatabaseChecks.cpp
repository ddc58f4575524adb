/*
 * Reads a database once, line by line, and turns what is wrong into findings. Run first sees that
 * the file can be opened, then CheckLines sorts out blank lines and lines that are not entries and
 * hands each entry to CheckReferences and CheckBag. These share a Tally, which limits how many
 * faults of a kind are listed and remembers bag numbers, so that ReportTally can add what is known
 * only after the last line. When reading fails, the findings made from the lines are dropped and
 * the tally is not reported.
 */
#include "tools/DatabaseChecks.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "tools/FileShape.h"
#include "tools/ListedProblems.h"
#include "tools/MessageText.h"

// What the entries tell, gathered in one pass.
struct DatabaseChecks::Tally {
  // The faults listed only on their first lines.
  enum Kind { kBlank, kNotEntry, kTaxon, kBone, kSpace, kContext, kBagTwice, kKinds };
  // A site's entries at or above its next bag number.
  struct Over {
    std::int64_t entries = 0;
    std::int64_t firstLine = 0;
    std::int64_t highestLine = 0;
    std::int32_t highest = 0;
  };

  // Counts a fault of kind at line: true while it is among the first listed.
  bool Listed(Kind kind, std::int64_t line) {
    // Kept for unlisted faults too, since ReportTally puts its closing count on the last line of
    // the kind. Each call counts a fault, so callers ask only once they have found one.
    lastLine[kind] = line;
    return ++count[kind] <= kListedProblems;
  }

  std::int64_t count[kKinds] = {};
  std::int64_t lastLine[kKinds] = {};
  // By site (its index in SiteChecks::Counters).
  std::map<std::size_t, Over> over;
  // The line of each site and bag number.
  std::unordered_map<std::uint64_t, std::int64_t> bagLines;
};

void DatabaseChecks::Run() {
  if (IsDirectoryAt(findings_.Path())) {
    findings_.Fault(0,
                    "is a directory, where the file belongs: the program cannot make its "
                    "working copies and shows \"Unable to open files for region\"");
    return;
  }
  PhysicalLineReader reader(findings_.Path());
  if (!reader.IsOpen()) {
    findings_.Fault(0, std::string("cannot be opened (") + std::strerror(reader.OpenError()) +
                           "): the program cannot make its working copies and shows \"Unable "
                           "to open files for region\"" +
                           region_.SeparatorHint());
    return;
  }
  spacesTrusted_ = references_.spaces.Trusted();
  // Marks where the findings from the lines begin, so that a failed read can take back just those.
  const std::size_t first = findings_.Mark();
  Tally tally;
  CheckLines(reader, tally);
  // A file that cannot be read through is reported as such, its entries not.
  if (reader.ReadFailed()) findings_.DropFrom(first);
  const std::size_t entryFindings = findings_.Mark();
  // The reader can tell how many lines follow the Ctrl-Z only once it has read them, so this waits
  // for CheckLines. A Ctrl-Z with no data after it gives no finding.
  if (const auto& mark = reader.CtrlZ(); mark && mark->linesWithDataAfter > 0) {
    findings_.Fault(mark->line, "a Ctrl-Z in column " + std::to_string(mark->column) +
                                    " ends the data: the program's working copy stops here, so " +
                                    Counted(mark->linesWithDataAfter, "line") +
                                    " after it would be lost when the work is next put in place");
  }
  if (reader.ReadFailed()) {
    findings_.Fault(0, "reading the file failed before its end");
    return;
  }
  // The Ctrl-Z goes before the entries' findings on its line.
  findings_.PutAhead(entryFindings);
  ReportTally(tally);
}

void DatabaseChecks::CheckLines(PhysicalLineReader& reader, Tally& tally) {
  FileLine line;
  std::string problem;
  while (reader.Next(line)) {
    // Blank lines and lines that are not entries are counted here too, before the loop leaves
    // them. The stored text is kept because AddEntry needs the one AddLine returned, not the
    // reader's.
    const std::string* text =
        baseLines_ == nullptr ? nullptr : baseLines_->AddLine(std::string(line.text));
    if (!line.ended && line.length > 0) {
      findings_.Fault(line.number,
                      "the last line has no line end: the next entry saved runs "
                      "into it, and the two read as one line that is not an entry");
    }
    // Only a line's first characters are kept; one longer than that is no entry anyway.
    const bool whole = line.length == line.text.size();
    // An empty line passes this test as well. Without whole, an overlong line that merely begins
    // with blanks would be called blank.
    if (whole && line.text.find_first_not_of(" \t") == std::string_view::npos) {
      if (tally.Listed(Tally::kBlank, line.number)) {
        findings_.Fault(line.number, "a blank line among the entries");
      }
      continue;
    }
    const std::optional<EntryLine> entry =
        whole ? ParseEntryLine(line.text, &problem) : std::nullopt;
    if (!entry) {
      if (!whole) problem = "it is far longer than an entry";
      if (tally.Listed(Tally::kNotEntry, line.number)) {
        findings_.Fault(line.number, "the line is not an entry: " + problem);
      }
      continue;
    }
    if (text != nullptr) {
      // Entries whose site is not found stay out of the bag look-up, though their lines are
      // counted.
      const std::int64_t site = references_.sites.SiteOf(entry->spaceCode);
      if (site >= 0) baseLines_->AddEntry(site, entry->bagNumber, line.number, *text);
    }
    CheckReferences(*entry, line.number, tally);
    CheckBag(*entry, line.number, tally);
  }
}

void DatabaseChecks::CheckReferences(const EntryLine& entry, std::int64_t line, Tally& tally) {
  // Listed stands last because it counts: asked earlier, it would count entries whose taxon is
  // held. When taxa is null nothing is checked or counted.
  if (references_.taxa != nullptr && references_.taxa->count(entry.taxonNumber) == 0 &&
      tally.Listed(Tally::kTaxon, line)) {
    findings_.Fault(line, "the entry names taxon " + std::to_string(entry.taxonNumber) +
                              ", which " + references_.taxaPath + " does not hold");
  }
  if (references_.bones != nullptr && references_.bones->count(entry.boneNumber) == 0 &&
      tally.Listed(Tally::kBone, line)) {
    findings_.Fault(line, "the entry names bone " + std::to_string(entry.boneNumber) + ", which " +
                              references_.bonesPath + " does not hold");
  }
  if (!spacesTrusted_) return;
  const SpaceChecks& spaces = references_.spaces;
  const std::string code(entry.spaceCode);
  // The context is looked up only when the space is held, so an entry with an unknown space gives
  // one finding, not two.
  if (!spaces.HoldsSpace(code, entry.spaceNumber)) {
    if (!tally.Listed(Tally::kSpace, line)) return;
    findings_.Fault(line, "the entry names space " + std::to_string(entry.spaceNumber) + " " +
                              Quoted(code) + ", which " + spaces.Path() + " does not hold");
  } else if (!spaces.HoldsLayer(code, entry.layerNumber) && tally.Listed(Tally::kContext, line)) {
    findings_.Fault(line, "the entry names context " + std::to_string(entry.layerNumber) +
                              " of space " + Quoted(code) + ", which " + spaces.Path() +
                              " does not hold");
  }
}

// The entry's site is the one the program counts its bag number in use at.
void DatabaseChecks::CheckBag(const EntryLine& entry, std::int64_t line, Tally& tally) {
  SiteChecks& sites = references_.sites;
  if (sites.Counters().empty()) return;
  const std::int64_t found = sites.SiteOf(entry.spaceCode);
  if (found < 0) return;
  const auto siteIndex = static_cast<std::size_t>(found);
  const SiteCounter& site = sites.Counters()[siteIndex];
  const auto [first, fresh] = tally.bagLines.emplace(SiteBagKey(found, entry.bagNumber), line);
  if (!fresh && tally.Listed(Tally::kBagTwice, line)) {
    findings_.Fault(line, "bag number " + std::to_string(entry.bagNumber) + " of site " +
                              Quoted(site.code) + " is also on line " +
                              std::to_string(first->second) + ": two entries for one bag");
  }
  // A next number of zero or less gives nothing to compare with. With a next number of 120, bag
  // 119 passes and bag 120 is already over.
  if (site.bagNumber <= 0 || entry.bagNumber < site.bagNumber) return;
  Tally::Over& over = tally.over[siteIndex];
  if (over.entries++ == 0) over.firstLine = line;
  // Only a greater number moves the line, so among equal highest numbers the earliest line is
  // reported.
  if (over.entries == 1 || entry.bagNumber > over.highest) {
    over.highest = entry.bagNumber;
    over.highestLine = line;
  }
}

void DatabaseChecks::ReportTally(const Tally& tally) {
  for (int kind = 0; kind < Tally::kKinds; ++kind) {
    // Zero or negative when all faults of the kind were listed. With a limit of 5, eight faults
    // leave 3 to count here.
    const std::int64_t more = tally.count[kind] - kListedProblems;
    if (more > 0) findings_.Fault(tally.lastLine[kind], MoreLikeThese(more));
  }
  const SiteChecks& sites = references_.sites;
  for (const auto& [siteIndex, over] : tally.over) {
    const SiteCounter& site = sites.Counters()[siteIndex];
    std::string text = "bag number " + std::to_string(over.highest) + " of site " +
                       Quoted(site.code) + " is at or above the site's next bag number, " +
                       std::to_string(site.bagNumber) + " on line " + std::to_string(site.line) +
                       " of " + sites.Path() + ": the program would give it again";
    if (over.entries > 1) {
      text += " (" + std::to_string(over.entries) +
              " entries of this site are at or above it, the first on line " +
              std::to_string(over.firstLine) + ")";
    }
    findings_.Fault(over.highestLine, text);
  }
}
