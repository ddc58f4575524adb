#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/Findings.h"
#include "tools/SiteChecks.h"

// The copies of a working database the program leaves beside a region's lock: recovery copies
// of a working copy it moved aside (delme.dat.N) and runs the user dropped at their end
// (delme.dat.N.dropped), each compared with BASE.DAT.

/// What a copy is.
enum class CopyKind { Recovery, Dropped };

/// One copy beside the lock.
struct RecoveryCopy {
  std::string path;
  CopyKind kind = CopyKind::Recovery;
};

/// The copies beside the lock at lockPath (delme.dat.N, N decimal, or delme.dat.N.dropped, in
/// any case; a copy whose entries were added back carries .done after it and is not one), by
/// their number, a dropped run after the recovery copy of the same number.
std::vector<RecoveryCopy> RecoveryCopies(const std::string& lockPath);

/// BASE.DAT's lines as the copies are compared with them, gathered as the database is checked:
/// each line's text (without its line end) with how often it stands there, and its entries by
/// site and bag number.
class DatabaseLines {
 public:
  /// Counts a line; returns its text as stored, the same for every line of the same text.
  const std::string* AddLine(std::string text);
  /// Notes an entry at site (an index of SiteChecks::Codes) with its bag number, its line and
  /// its text as AddLine stored it.
  void AddEntry(std::int64_t site, std::int32_t bagNumber, std::int64_t line,
                const std::string& text);
  /// The line of the first entry at site and bag number that is another one than text (other
  /// bytes); 0 when there is none.
  std::int64_t OtherEntryLine(std::int64_t site, std::int32_t bagNumber,
                              const std::string& text) const;
  /// Each line's text with how often it stands there.
  const std::unordered_map<std::string, std::int64_t>& Counts() const { return counts_; }

 private:
  // The first entry at a site and bag number (its text a key of counts_), and the first after
  // it with other bytes (0 for none).
  struct FirstEntries {
    std::int64_t line;
    const std::string* text;
    std::int64_t otherLine = 0;
  };

  std::unordered_map<std::string, std::int64_t> counts_;
  std::unordered_map<std::uint64_t, FirstEntries> bags_;
};

/// Checks one copy against BASE.DAT (at basePath, its lines in base): the entries the copy
/// holds that BASE.DAT lacks, and among them those whose bag number BASE.DAT gives to another
/// entry of the site (sites.SiteOf): added back, each would make two entries for one bag.
/// Notes go to findings, whose path is the copy's.
void CheckRecoveryCopy(FileFindings& findings, CopyKind kind, const DatabaseLines& base,
                       const std::string& basePath, SiteChecks& sites);
