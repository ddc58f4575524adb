#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/UsedBagNumbers.h"

/// A saved entry as its store gives it back, for the review: which entry it is, the state the
/// window shows, and its line.
struct StoredEntry {
  /// The store's own reference: the line's offset in the working database copy (files), the
  /// entry's id (server).
  std::int64_t ref = 0;
  /// The version the window saw: a correction or removal is written only while the entry is
  /// still at it (files: always 0, the line itself is compared).
  std::int64_t version = 0;
  /// The line as the program writes it, CR LF included.
  std::string line;
};

/// How a run ends.
enum class RunEnd {
  Keep,  // "Save changes to the data base?" Yes: the run's entries join the region's
  Drop,  // No: they leave the region's entries; their bag numbers are never given again
};

/// Where a region's entries and its sites' bag counters are kept, named for what the workflow
/// asks of it: the region's files through working copies (one program at a time), or a
/// database server (many at once). Every operation that fails returns its failure after the
/// one message it gave the workflow's user; a store asks the user only where it says so.
///
/// A save is three calls: TakeBagNumber before the user confirms the number, then AddEntry
/// and AdvanceCounter after the confirmation, or ReturnBagNumber after a refusal.
class EntryStore {
public:
  virtual ~EntryStore() = default;

  /// Makes the run on the region: true when entries may be saved. May ask whether to take a
  /// region another program holds.
  virtual bool OpenRun() = 0;
  /// Offers back the entries of a run of the region that never ended ("Recover entries?"),
  /// each run once; false only on a failure that ends the run.
  virtual bool OfferBack() = 0;
  /// The highest bag number used per site, over every entry and every number held back
  /// (a dropped run's, a void number); nothing after the failure's message.
  virtual std::optional<UsedBagNumbers> NumbersInUse() = 0;

  /// The bag number the next entry at the site (its BAG.DAT line, as current) gets: the files
  /// compose the counter's line and write nothing; the server takes the number. Nothing after
  /// the failure's message.
  virtual std::optional<std::int32_t> TakeBagNumber(std::string_view siteLine) = 0;
  /// The user refused the number TakeBagNumber gave: it goes back when nothing was taken after
  /// it, else it stays unused and is never given again.
  virtual void ReturnBagNumber(std::int32_t bagNumber) = 0;
  /// Adds the entry's line (as FormatEntryLine wrote it) with the number taken. saveKey names
  /// this save, so that a save tried again after its answer was lost is stored once.
  virtual bool AddEntry(std::string_view line, std::string_view saveKey) = 0;
  /// The site's counter stands after the number the added entry took.
  virtual bool AdvanceCounter() = 0;

  /// This run's entries, in the region's order.
  virtual std::optional<std::vector<StoredEntry>> RunEntries() = 0;
  /// Writes newLine in place of entry, while the entry is still as entry says; false after
  /// the message, the entry as it was.
  virtual bool CorrectEntry(const StoredEntry& entry, std::string_view newLine) = 0;
  /// Takes this run's newest entry back, as CorrectEntry checks it.
  virtual bool RemoveEntry(const StoredEntry& entry) = 0;

  /// Ends the run: its entries kept or dropped. False after the failure's message; the
  /// entries are then kept where the next start offers them back.
  virtual bool EndRun(RunEnd end) = 0;
};
