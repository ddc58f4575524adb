#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "refdata/EntryLine.h"
#include "tools/CopyChecks.h"
#include "tools/Findings.h"
#include "tools/PhysicalLineReader.h"
#include "tools/RecordChecks.h"
#include "tools/RegionFiles.h"
#include "tools/SiteChecks.h"
#include "tools/SpaceChecks.h"

/// BASE.DAT, which the program only copies (the copy stops at the first Ctrl-Z) and appends to
/// right after its data: a Ctrl-Z before the end, a last line without its line end, blank lines
/// and lines that are not entries, entries naming what no reference file holds, bags with two
/// entries and bag numbers at or above their site's next one, which the program would give
/// again. A fault that can stand on many lines is listed on the first kListedProblems lines of
/// its kind, then counted. The file is read once, for its entries and for the lines the
/// recovery copies are compared with.
class DatabaseChecks {
 public:
  /// What the entries are checked against. A file's numbers are null when it cannot be
  /// trusted: with a fault of its own its numbers are not what it means to hold, and its own
  /// finding is the one to mend first.
  struct References {
    const FirstLines* taxa;
    const std::string& taxaPath;
    const FirstLines* bones;
    const std::string& bonesPath;
    /// Checked against only when Trusted.
    const SpaceChecks& spaces;
    SiteChecks& sites;
  };

  /// Checks the database at findings' path (region gives the hint of a directory without its
  /// separator); baseLines, when not null, gathers its lines for the recovery copies.
  DatabaseChecks(FileFindings& findings, const RegionFiles& region, References references,
                 DatabaseLines* baseLines)
      : findings_(findings), region_(region), references_(references), baseLines_(baseLines) {}

  /// Checks the file.
  void Run();

 private:
  struct Tally;

  void CheckLines(PhysicalLineReader& reader, Tally& tally);
  void CheckReferences(const EntryLine& entry, std::int64_t line, Tally& tally);
  void CheckBag(const EntryLine& entry, std::int64_t line, Tally& tally);
  void ReportTally(const Tally& tally);

  FileFindings& findings_;
  const RegionFiles& region_;
  const References references_;
  DatabaseLines* const baseLines_;
  bool spacesTrusted_ = false;
};
